// Hostile input on every topic Rackd subscribes to, from the peer that
// sends it: no document, empty, "null", "[", 10 000 nested arrays, members
// of the wrong types, a NUL inside the frame, an extra frame, and each
// topic's out-of-range values (cages, pairs, meter sets, levels). After each
// message a ping through the same connection proves it was handled; Rackd
// lives, keeps beating, and refuses each message with one line at most
// (exactly one where it reads the document and the document is no JSON
// object).

#include "RackdProcessFixture.h"

#include "testsupport/SinkRecord.h"

#include <functional>

namespace {

using namespace testsupport;

constexpr int kWarnLevel = 30; // the log sink's level numbers: Warn 30, Error 40, Critical 50

struct Peer_t
{
    const char* name;
    std::function<bool(const std::string& topic, const std::vector<std::string>& frames)> send;
    std::string ping;
};

struct TopicRow
{
    const char* topic;
    int peer;          // index into the peers below
    bool readsDocument; // false: the topic alone is the request
    std::vector<std::string> outOfRange;
};

// The frames after the topic, each a hostile form.
std::vector<std::vector<std::string>> HostileBodies()
{
    return {
        {},
        {""},
        {"null"},
        {"["},
        {std::string(10000, '[') + std::string(10000, ']')},
        {"42"},
        {std::string("{\0\"Value\":1}", 12)},
        {R"({"Value":"x","ValueInPrcnt":[],"Mute":"yes","Pair":{},"SfpCageNo":"1","MeterSet":-5,"Command":true,)"
         R"("ClusterId":"2","Status":"ok","SystemStatus":7,"MuteNA":"true","ScaleType":5,"Start":1})"},
        {"{}", "an extra frame"},
    };
}

// The body is certainly not one JSON object: a row that reads its document
// refuses it.
bool NotAnObject(const std::vector<std::string>& body)
{
    if (body.empty())
        return true;
    const std::string& text = body.front();
    return text.empty() || text[0] != '{' || text.find('\0') != std::string::npos;
}

// The dispatcher's line for one of the peers' pings ("Topic <ping> not
// handled" or "Topic <ping>-<n> not handled"). A ping resent while the first
// was still on its way is answered after the next message went out: its line
// is no refusal of that message.
bool IsPingLine(const std::string& message)
{
    static const std::vector<std::string> pings = harness::cRackdPeers::PingTopics();
    for (const std::string& ping : pings) {
        const std::string head = "Topic " + ping;
        const size_t at = message.find(head);
        if (at == std::string::npos)
            continue;
        const size_t next = at + head.size();
        if (next < message.size() && (message[next] == ' ' || message[next] == '-'))
            return true;
    }
    return false;
}

class RackdHostileInputTest : public cRackdProcessTest
{
protected:
    // Warn and above from the dispatcher's and the levels' own lines, after
    // index `from` of the sink, up to the ping's line; late answers to
    // earlier pings are not counted.
    std::vector<std::string> RefusalsSince(size_t from, const std::string& ping)
    {
        const std::vector<SinkRecord> records = sink.Records();
        std::vector<std::string> refusals;
        for (size_t i = from; i < records.size(); ++i) {
            const SinkRecord& r = records[i];
            if (r.message.find("Topic " + ping + " not handled") != std::string::npos)
                break;
            if (IsPingLine(r.message))
                continue;
            const auto parts = SplitSinkMessage(r.message);
            if (!parts || !parts->hasCallSite || r.level < kWarnLevel)
                continue;
            const std::string& file = parts->file;
            if (file.rfind("JsonParser", 0) == 0 || file == "Volume.cpp" || file == "Balance.cpp")
                refusals.push_back(r.message);
        }
        return refusals;
    }

    // Sends, then pings the same connection with a ping of its own (n) until
    // the ping is answered; returns the sink's size before the send.
    size_t SendAndSettle(const Peer_t& peer, const std::string& topic, const std::vector<std::string>& body,
                         const std::string& ping)
    {
        const size_t before = sink.Count();
        EXPECT_TRUE(peer.send(topic, body));
        const std::string line = "Topic " + ping + " not handled";
        EXPECT_TRUE(ResendUntil([&] { (void)peer.send(ping, {"{}"}); }, [&] { return Logged(line) > 0; }, kTimeout,
                                Millis(200)))
            << topic << "\n" << rackd.Describe();
        return before;
    }
};

TEST_F(RackdHostileInputTest, EveryTopicRefusesHostileDocumentsOnceAndTheProcessLives)
{
    StartRackd({});
    const std::vector<std::string> pings = harness::cRackdPeers::PingTopics();
    auto through = [](harness::cFakePeer& peer) {
        return [&peer](const std::string& t, const std::vector<std::string>& f) { return peer.Publish(t, f); };
    };
    const std::vector<Peer_t> senders = {
        {"supervisor", [&](const std::string& t, const std::vector<std::string>& f) {
             return peers.supervisor.Publish(t, f.empty() ? std::string() : f.front());
         }, pings[0]},
        {"application server", through(peers.appServer), pings[1]},
        {"GPI handler", through(peers.gpiHandler), pings[2]},
        {"front panel", through(peers.frontPanel), pings[3]},
        {"Dolby zoom", through(peers.dolbyZoom), pings[4]},
        {"option card", through(peers.optionCard), pings[5]},
    };
    enum { kSupervisor, kAppServer, kGpi, kFrontPanel, kZoom, kCard };
    const std::vector<TopicRow> rows = {
        {"HbSysStatusEvent", kSupervisor, true, {}},
        {"HbAppCmd", kSupervisor, true, {R"({"Command":-9})", R"({"Command":4294967305})"}},
        {"AppPresetConfiguration", kAppServer, true, {R"({"Clusters":[{"FirstMeter":-2147483648}],"MeterSet":{"99":{}},"SystemClockSource":{}})"}},
        {"AppSpeakerOptions", kAppServer, true, {R"({"DelayMs":-1,"TrebleDb":2147483647,"BassDb":-2147483648,"VolumeReference":200})"}},
        {"AppUnitSettings", kAppServer, true, {R"({"Brightness":4294967295})"}},
        {"AppVolume", kAppServer, true, {R"({"Value":1024,"ValueInPrcnt":0,"Mute":false})", R"({"Value":-1,"ValueInPrcnt":0,"Mute":false})"}},
        {"AppBalance", kAppServer, true, {R"({"Value":5000,"ValueInPrcntForLeft":0})"}},
        {"AppAudioOutputConfiguration", kAppServer, true, {}},
        {"AppAnalogReference", kAppServer, true, {R"({"ReferenceLevel":{"Analog":200,"Digital":-2147483648}})"}},
        {"AppSetLoudnessCluster", kAppServer, true, {R"({"ClusterId":3,"MeterSet":5})", R"({"ClusterId":3,"MeterSet":3})"}},
        {"AppLoudnessCmd", kAppServer, true, {R"({"Command":"Start","MeterSet":4294967295})"}},
        {"AppSetLoudnessConfiguration", kAppServer, true, {}},
        {"AppDolbyZoomPair", kAppServer, true, {R"({"Pair":9})", R"({"Pair":4294967296})"}},
        {"AppSysAudioClockRef", kAppServer, true, {R"({"Type":"AES","Pair":-7,"InputNo":99999})"}},
        {"AppStreamInfo", kAppServer, true, {R"({"Start":true,"ClusterId":99,"MeterSet":-1})"}},
        {"AppVolumeScaleType", kAppServer, true, {R"({"ScaleType":"Scale-2","DimValue":4294967295,"VBassValue":4294967295})"}},
        {"FpChannelGainDb", kAppServer, true, {R"({"ChannelGain":[1000,-1000,99999999999]})"}},
        {"AppSfpIpSettings", kAppServer, true, {R"({"SfpCageNo":0})", R"({"SfpCageNo":5,"IP":"1.2.3.4"})"}},
        {"AppSfpLoadFirmWare", kAppServer, true, {R"({"SfpCageNo":-1,"ElementId":2})", R"({"SfpCageNo":99,"ElementId":99})"}},
        {"AppSfpPTPSettings", kAppServer, false, {}},
        {"AppSfpModuleConfStatus", kAppServer, true, {}},
        {"MXProbeInputDataCmd", kAppServer, false, {}},
        {"AppNAInputSignal", kAppServer, true, {}},
        {"AppProbeIOMatrixStream-1", kAppServer, true, {}},
        {"AppProbeSetLuConf-1", kAppServer, true, {}},
        {"FpReqMuteSettings", kFrontPanel, true, {R"({"MuteSettings":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35]})"}},
        {"FpSwitchVideo", kFrontPanel, true, {}},
        {"FpSpeakerAssign", kFrontPanel, true, {R"({"SpeakerRoutes":[20,21,-1,255,4294967295]})"}},
        {"FpChannelGainDb", kFrontPanel, true, {}},
        {"DolbyZoomPair", kZoom, true, {R"({"Pair":-1})", R"({"Pair":100})"}},
        {"MXOptSDIStatus", kCard, true, {R"({"Slot":7,"Cage":-3,"ConnType":99,"Status":1})", R"({"Status":-1})"}},
        {"GPIVolumeSettings", kGpi, true, {R"({"Value":70000,"ValueInPrcnt":0,"Mute":false})"}},
        {"GPIMuteReq", kGpi, false, {}},
        {"GPIUnmuteReq", kGpi, false, {}},
        {"GPIDimReq", kGpi, false, {}},
        {"GPIUndimReq", kGpi, false, {}},
    };

    size_t messages = 0;
    for (const TopicRow& row : rows) {
        const Peer_t& peer = senders[row.peer];
        std::vector<std::vector<std::string>> bodies = HostileBodies();
        for (const std::string& doc : row.outOfRange)
            bodies.push_back({doc});
        for (const std::vector<std::string>& body : bodies) {
            const std::string shown = body.empty() ? "(no document)" : body.front().substr(0, 60);
            SCOPED_TRACE(std::string(row.topic) + " from the " + peer.name + ": " + shown);
            const std::string ping = peer.ping + "-" + std::to_string(messages);
            const size_t from = SendAndSettle(peer, row.topic, body, ping);
            const std::vector<std::string> refusals = RefusalsSince(from, ping);
            const std::string lines = ::testing::PrintToString(refusals);
            EXPECT_LE(refusals.size(), 1u) << lines;
            if (row.readsDocument && NotAnObject(body)) {
                EXPECT_EQ(refusals.size(), 1u) << lines;
            }
            if (!row.readsDocument) {
                EXPECT_EQ(refusals.size(), 0u) << lines;
            }
            ASSERT_TRUE(rackd.Running()) << rackd.Describe();
            ++messages;
        }
    }
    EXPECT_GT(messages, 300u);
    const size_t beats = peers.supervisor.CountBeats("Rackd");
    EXPECT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") > beats; }, kTimeout))
        << "still beating";
    EXPECT_TRUE(rackd.Running());
}

} // namespace
