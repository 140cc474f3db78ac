// The data-channel records (each a JSON object between single quotes, read
// back with JSON-GLib), the size-checked frames they are made from, the
// one-second freshness of the latest values, and the connection monitor as a
// state machine ticked by hand.

#include "ConnectionMonitor.h"
#include "DataRecords.h"
#include "MqLoudnessData.h"
#include "ZmqInputs.h"
#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Wait.h"

#include <json-glib/json-glib.h>

#include <gtest/gtest.h>
#include <zmq.h>

#include <cstring>

namespace {

// The record without its quotes, parsed; null when it is no JSON object.
struct Parsed
{
    // The size test comes first because front() and back() need a non-empty string, and because a
    // lone quote would otherwise count as both the opening and the closing one. Missing quotes, a
    // parse failure and a root that is no object all end the same way, with object left null, so a
    // test checks object before it reads a member.
    explicit Parsed(const std::string& record)
    {
        parser = json_parser_new();
        if (record.size() >= 2 && record.front() == '\'' && record.back() == '\'') {
            const std::string json = record.substr(1, record.size() - 2);
            if (json_parser_load_from_data(parser, json.c_str(), json.size(), nullptr) &&
                JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser)))
                object = json_node_get_object(json_parser_get_root(parser));
        }
    }
    // Dropping the parser also frees the tree that object points into, so nothing read through
    // object may outlive the Parsed.
    ~Parsed() { g_object_unref(parser); }
    int64_t Int(const char* name) const { return json_object_get_int_member(object, name); }
    // Copies the text, so the result stays valid after the parser is gone.
    std::string Text(const char* name) const { return json_object_get_string_member(object, name); }

    // Owned, with one reference released in the destructor: a Parsed stays where it was built and
    // is not copied.
    JsonParser* parser;
    // Borrowed from the parser's tree, never released on its own.
    JsonObject* object = nullptr;
};

// In the order of the keys mmt, mt, st, int, lra, prog, mtp, tp. The eight values all differ, so
// two fields swapped in a record show up as a mismatch.
const int16_t kValues[8] = {-231, -232, -233, -234, 45, -236, -150, -160};

TEST(DataRecordsTest, MeterAndLoudnessRecordsCarryTheirValues)
{
    // Sixteen levels are passed but a count of 8 is asked for; the length checks below fail if the
    // second half gets into the record.
    const int16_t peaks[16] = {-100, -200, -300, -400, -500, -600, -700, -800, 1, 2, 3, 4, 5, 6, 7, 8};
    const int16_t aves[16] = {-9900, -9900, 0, 1, 2, 3, 4, 5, 9, 9, 9, 9, 9, 9, 9, 9};
    // The phase word has its top bit set: written as a signed 32-bit number it would come out
    // negative, where the record must read 2147483649.
    Parsed md(records::MeterRecord(peaks, aves, 8, 0x80000001u));
    ASSERT_NE(md.object, nullptr);
    EXPECT_EQ(md.Text("ty"), "md");
    JsonArray* p = json_object_get_array_member(md.object, "p");
    JsonArray* a = json_object_get_array_member(md.object, "a");
    ASSERT_EQ(json_array_get_length(p), 8u);
    ASSERT_EQ(json_array_get_length(a), 8u);
    for (guint i = 0; i < 8; ++i) {
        EXPECT_EQ(json_array_get_int_element(p, i), peaks[i]);
        EXPECT_EQ(json_array_get_int_element(a, i), aves[i]);
    }
    EXPECT_EQ(md.Int("ph"), 0x80000001ll);

    // The cluster id, vs and cm are 3, 1 and 4, all different, so that each can be told from the
    // others in the record.
    Parsed lud(records::ClusterLoudnessRecord(3, kValues, 1, 4));
    ASSERT_NE(lud.object, nullptr);
    EXPECT_EQ(lud.Text("ty"), "lud");
    EXPECT_EQ(lud.Int("clid"), 3);
    const char* keys[8] = {"mmt", "mt", "st", "int", "lra", "prog", "mtp", "tp"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lud.Int(keys[i]), kValues[i]) << keys[i];
    EXPECT_EQ(lud.Int("vs"), 1);
    EXPECT_EQ(lud.Int("cm"), 4);

    // The form without a cluster carries the same values but no clid member at all, rather than
    // one with a filler value.
    Parsed single(records::LoudnessRecord(kValues));
    ASSERT_NE(single.object, nullptr);
    EXPECT_FALSE(json_object_has_member(single.object, "clid"));
    EXPECT_EQ(single.Int("tp"), -160);
}

TEST(DataRecordsTest, StatusAndRelayRecordsParseWhateverTheyCarry)
{
    records::SignalStatus status;
    status.clockSignalStatus = 1;
    // The quotes and the line break must be escaped by the record's writer, or the record would
    // not parse; reading them back unchanged proves the escaping.
    status.signalStatus = "1080p \"50\"\n";
    status.hdr = 2;
    status.bitrate = 512;
    status.width = 1280;
    status.height = 720;
    Parsed stsrc(records::SignalStatusRecord("C7_U1_5_dstream", status));
    ASSERT_NE(stsrc.object, nullptr);
    EXPECT_EQ(stsrc.Text("sid"), "C7_U1_5_dstream");
    JsonObject* m = json_object_get_object_member(stsrc.object, "m");
    EXPECT_EQ(json_object_get_int_member(m, "ClockSignalStatus"), 1);
    EXPECT_STREQ(json_object_get_string_member(m, "SignalStatusStr"), "1080p \"50\"\n");
    EXPECT_EQ(json_object_get_int_member(m, "Hdr"), 2);
    EXPECT_EQ(json_object_get_int_member(m, "OutBitrate"), 512);
    // Width and height go out joined as one text, while the bit rate above stays a number.
    EXPECT_STREQ(json_object_get_string_member(m, "OutResolution"), "1280x720");

    struct Case
    {
        const char* type;
        const char* key;
        // The relayed text as it came in. Valid JSON followed by anything else counts as no JSON:
        // the whole text is then carried as a string, as is an empty one.
        std::string text;
        bool asJson; // the text is carried as JSON, else as a string
    } cases[] = {
        {"luclid", "m", R"({"ClusterId":3})", true},
        {"lusrc", "m", R"({"ClusterId":3})", true},
        {"lucmd", "m", R"({"Command":"Start"})", true},
        {"lucfg", "cfg", R"({"Mode":"Manual"})", true},
        {"dolbySt", "m", R"(["PCM","Dolby"])", true},
        {"luclid", "m", "not json", false},
        {"luclid", "m", "{\"a\":1} trailing", false},
        {"luclid", "m", "", false},
        {"dolbySt", "m", std::string("bad \xff\xfe utf8"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed record(records::RelayRecord(c.type, "C7_U1_5_dstream", c.key, c.text));
        // A text that is no JSON must still give a record that parses, so object is checked for
        // every case before the two ways of carrying it part.
        ASSERT_NE(record.object, nullptr);
        EXPECT_EQ(record.Text("ty"), c.type);
        JsonNode* carried = json_object_get_member(record.object, c.key);
        ASSERT_NE(carried, nullptr);
        if (c.asJson) {
            // Compares the carried node written out again without indentation, which works because
            // the JSON cases contain no optional spaces. The returned text belongs to the caller,
            // hence the g_free.
            gchar* text = json_to_string(carried, FALSE);
            EXPECT_EQ(std::string(text), c.text);
            g_free(text);
        } else {
            ASSERT_EQ(json_node_get_value_type(carried), G_TYPE_STRING);
            // JSON text is UTF-8, so the case with the 0xff byte cannot come back unchanged; for
            // that one only the string type is checked.
            if (c.text.find('\xff') == std::string::npos) {
                EXPECT_EQ(json_node_get_string(carried), c.text);
            }
        }
    }
}

TEST(DataRecordsTest, ErrorRecordsCarryTheServerTextAndADetailString)
{
    // Server text that is itself a JSON object is nested under m as an object, so its members can
    // be read directly; the pipeline's plain message further down stays a string under the same
    // key.
    Parsed fromServer(records::ErrorRecord("C7_U1_1_astream", R"({"command":"error","definition":"x"})", "None"));
    ASSERT_NE(fromServer.object, nullptr);
    EXPECT_STREQ(json_object_get_string_member(json_object_get_object_member(fromServer.object, "m"), "command"),
                 "error");
    EXPECT_EQ(fromServer.Text("dbg"), "None");
    Parsed fromPipeline(records::ErrorRecord("C7_U1_1_astream", "Internal data stream error.", "gst: \"x\""));
    ASSERT_NE(fromPipeline.object, nullptr);
    EXPECT_EQ(fromPipeline.Text("m"), "Internal data stream error.");
    EXPECT_EQ(fromPipeline.Text("dbg"), "gst: \"x\"");
}

TEST(DataRecordsTest, ARecordOverItsLimitIsNotMade)
{
    // The two sizes lie on either side of the relay limit once the record's own members are added.
    // A record too large comes back empty, not cut, since a cut one would no longer parse.
    const std::string small(900, 'a');
    const std::string large(1100, 'a');
    EXPECT_FALSE(records::RelayRecord("lusrc", "sid", "m", small).empty());
    EXPECT_TRUE(records::RelayRecord("lusrc", "sid", "m", large).empty());
    // The limit is held against the finished record with its quotes, not against the relayed text
    // alone.
    EXPECT_LE(records::RelayRecord("lusrc", "sid", "m", small).size(), records::kRelayLimit);
    // Error records have a larger limit: the 1100 characters refused for a relay record pass here,
    // and 2100 do not.
    EXPECT_FALSE(records::ErrorRecord("sid", large, "None").empty());
    EXPECT_TRUE(records::ErrorRecord("sid", std::string(2100, 'a'), "None").empty());
}

TEST(DataRecordsTest, ValidUtf8KeepsCharactersAndMarksTheRest)
{
    // Valid sequences of one, two and three bytes pass unchanged. In the others each refused byte
    // becomes its own question mark, so the length in bytes is kept.
    EXPECT_EQ(records::ValidUtf8("plain"), "plain");
    EXPECT_EQ(records::ValidUtf8("gr\xc3\xbc\xc3\x9f"), "gr\xc3\xbc\xc3\x9f");
    EXPECT_EQ(records::ValidUtf8("\xe2\x82\xac"), "\xe2\x82\xac");
    // The literal is split because a hex escape takes every hex digit that follows it, and b is
    // one.
    EXPECT_EQ(records::ValidUtf8("a\xff" "b"), "a?b");
    EXPECT_EQ(records::ValidUtf8("\xc0\xaf"), "??");         // overlong '/'
    EXPECT_EQ(records::ValidUtf8("\xed\xa0\x80"), "???");    // a surrogate
    EXPECT_EQ(records::ValidUtf8("\xe2\x82"), "??");         // cut short
}

// Builds a multi-frame message, one frame per string with the topic first. Each frame is added
// with its size, so the zero bytes of binary values survive.
MqMessage Message(const std::vector<std::string>& frames)
{
    MqMessage m;
    for (const std::string& f : frames)
        m.Append(f.data(), f.size());
    return m;
}

// Low byte first. The cast to unsigned keeps sign bits out of the shift: -100 is 0xff9c and gives
// the bytes 9c ff.
std::string Le16(int16_t v)
{
    return std::string{static_cast<char>(static_cast<uint16_t>(v) & 0xff), static_cast<char>(static_cast<uint16_t>(v) >> 8)};
}

// Low byte first as well: 5 gives 05 00 00 00.
std::string Le32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
}

// Sixteen levels falling by one, 32 bytes in all: Levels(-100) runs from -100 to -115, so a value
// read back tells which position it came from.
std::string Levels(int16_t first)
{
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += Le16(static_cast<int16_t>(first - i));
    return s;
}

// Each message goes through both decoders. The card's needs six frames (topic, peaks, averages,
// phase, clock lock, valid sources), the board's only the first five. Frames past those needed are
// not looked at, which is why the board's decoder accepts the 8-byte valid word that the card's
// refuses.
TEST(ZmqInputsTest, MeterMessagesNeedEveryFrameAtItsSize)
{
    const std::string peaks = Levels(-100), aves = Levels(-200);
    struct Case
    {
        const char* what;
        std::vector<std::string> frames;
        bool card;
        bool board;
    } cases[] = {
        {"the card's seven frames", {"ProbeMeterData-1", peaks, aves, Le32(5), Le32(1), Le32(3), Le32(4)}, true, true},
        {"six frames", {"ProbeMeterData-1", peaks, aves, Le32(5), Le32(1), Le32(3)}, true, true},
        {"no valid-sources frame", {"ProbeMeterData-1", peaks, aves, Le32(5), Le32(1)}, false, true},
        {"the board's five frames", {"MeterData", peaks, aves, Le32(5), Le32(0)}, false, true},
        {"four frames", {"MeterData", peaks, aves, Le32(5)}, false, false},
        {"short peaks", {"ProbeMeterData-1", peaks.substr(2), aves, Le32(5), Le32(1), Le32(3)}, false, false},
        {"long averages", {"ProbeMeterData-1", peaks, aves + "xx", Le32(5), Le32(1), Le32(3)}, false, false},
        {"a 2-byte phase", {"ProbeMeterData-1", peaks, aves, Le16(5), Le32(1), Le32(3)}, false, false},
        {"a 8-byte valid word", {"ProbeMeterData-1", peaks, aves, Le32(5), Le32(1), Le32(3) + Le32(0)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so that a refused message can be recognised by the level still being
        // the initial one.
        MeterValues card, board;
        EXPECT_EQ(DecodeCardMeterMessage(Message(c.frames), &card), c.card);
        EXPECT_EQ(DecodeBoardMeterMessage(Message(c.frames), &board), c.board);
        if (c.card) {
            EXPECT_EQ(card.peaks[0], -100);
            EXPECT_EQ(card.peaks[15], -115);
            EXPECT_EQ(card.averages[3], -203);
            EXPECT_EQ(card.phase, 5u);
            EXPECT_EQ(card.clockLock, 1u);
            EXPECT_EQ(card.validSources, 3u);
        } else {
            EXPECT_EQ(card.peaks[0], kNoMeterLevel) << "a refused message changes nothing";
        }
    }
}

TEST(ZmqInputsTest, LoudnessMessagesNeedTwoBytesPerValue)
{
    // The topic and eleven values, one more than is read: frames 1 to 10 give -230 to -239.
    std::vector<std::string> eleven{"LoudnessData"};
    for (int i = 0; i < 11; ++i)
        eleven.push_back(Le16(static_cast<int16_t>(-230 - i)));
    int16_t out[10];
    ASSERT_TRUE(MqLoudnessData::ReadValues(Message(eleven), 10, out));
    EXPECT_EQ(out[0], -230);
    EXPECT_EQ(out[9], -239);
    std::vector<std::string> ten(eleven.begin(), eleven.begin() + 10); // topic + 9 values
    EXPECT_FALSE(MqLoudnessData::ReadValues(Message(ten), 10, out));
    std::vector<std::string> wide = eleven;
    // Frame 4 now has four bytes. Reading ten values meets it and fails; reading three stops at
    // frame 3 and succeeds.
    wide[4] = Le32(1);
    EXPECT_FALSE(MqLoudnessData::ReadValues(Message(wide), 10, out));
    EXPECT_TRUE(MqLoudnessData::ReadValues(Message(wide), 3, out)) << "frames after the ones read are not checked";
}

TEST(ZmqInputsTest, AValueIsGoneASecondAfterItsLastRefresh)
{
    // The constructor's value is what Get returns while nothing fresh is held, here before the
    // first Set.
    cFresh<int> value(-990);
    EXPECT_EQ(value.Get(0), -990);
    // Times are in microseconds: set at 1000000, the value holds up to 1999999 and is gone at
    // 2000000, exactly one second on. Last still returns it then, and a later Set makes Get return
    // values again.
    value.Set(5, 1000000);
    EXPECT_EQ(value.Get(1000000), 5);
    EXPECT_EQ(value.Get(1999999), 5);
    EXPECT_EQ(value.Get(2000000), -990);
    EXPECT_EQ(value.Last(), 5);
    value.Set(6, 2500000);
    EXPECT_EQ(value.Get(2600000), 6);
}

using MonitorVerdict = cConnectionMonitor::Verdict;

// The inputs of a stream with nothing wrong; the tests below start from these and change just what
// they are about.
cConnectionMonitor::Inputs Healthy()
{
    cConnectionMonitor::Inputs in;
    in.dataChannelOpen = in.hasConnection = in.webSocketOpen = true;
    return in;
}

// A feed keeps its message between ticks: a large one's storage goes back
// by the next look for a message, even when nothing more comes.
TEST(ZmqInputsTest, ALargeMessagesStorageIsGivenBackByTheNextLook)
{
    const unsigned port = testsupport::FreeTcpPort();
    testsupport::cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind("tcp://127.0.0.1:" + std::to_string(port)));
    cSubscription sub = cSubscription::Tcp("127.0.0.1", port, {"Large"});
    ASSERT_TRUE(sub.Setup(nullptr));
    const std::string large(200 * 1024, 'x'); // within the endpoint's frame limit
    MqMessage message;
    // A ZeroMQ publisher drops what it sends before the subscription has reached it, so one send
    // could be lost; the message is repeated until it arrives.
    ASSERT_TRUE(testsupport::ResendUntil([&] { pub.Send({"Large", large}); }, [&] { return sub.TryReceive(&message); },
                                         testsupport::Millis(5000), testsupport::Millis(20)));
    EXPECT_EQ(message.Frame(1), large);
    // Resends still queued would fill the message again, so the loop goes on until a look finds
    // nothing. That empty look is the one that must give the large storage back.
    while (sub.TryReceive(&message)) { // the resends, then nothing
    }
    EXPECT_LT(message.HeldBytes(), 64u * 1024u);
}

TEST(ConnectionMonitorTest, AnsweredPingsKeepAStreamForEver)
{
    cConnectionMonitor monitor;
    MonitorShared shared;
    // A hundred ticks are well past the limits the other tests reach, so a count that a pong
    // failed to clear would end the stream here.
    for (int tick = 0; tick < 100; ++tick) {
        const auto r = monitor.Tick(Healthy(), shared);
        ASSERT_EQ(r.verdict, MonitorVerdict::Continue) << tick;
        EXPECT_TRUE(r.sendPing);
        EXPECT_TRUE(r.sendStatus);
        monitor.PongSeen();
    }
}

TEST(ConnectionMonitorTest, TheFifthPingAfterTheLastPongEndsTheStream)
{
    cConnectionMonitor monitor;
    MonitorShared shared;
    ASSERT_EQ(monitor.Tick(Healthy(), shared).verdict, MonitorVerdict::Continue);
    monitor.PongSeen(); // answers the first ping
    // The four pings sent here stay unanswered and the stream goes on; the next tick finds four
    // missing, reports that count and still asks for a ping.
    for (int ping = 1; ping <= 4; ++ping)
        ASSERT_EQ(monitor.Tick(Healthy(), shared).verdict, MonitorVerdict::Continue) << ping;
    const auto r = monitor.Tick(Healthy(), shared);
    EXPECT_EQ(r.verdict, MonitorVerdict::PongTimeout);
    EXPECT_EQ(r.count, 4);
    EXPECT_TRUE(r.sendPing);
}

TEST(ConnectionMonitorTest, SixStreamsShareTheDataChannelWait)
{
    std::vector<cConnectionMonitor> monitors(6);
    // One wait count for all six monitors: 20 waits are allowed together, not to each stream.
    MonitorShared shared;
    cConnectionMonitor::Inputs waiting = Healthy();
    waiting.dataChannelOpen = false;
    int tick = 0;
    MonitorVerdict last = MonitorVerdict::Continue;
    // The inner break leaves only the round, so tick is still raised once more before the outer
    // condition stops the loop: ending in the fourth round gives 4. Four full rounds without an
    // end would give 4 too, so the verdict and the wait count are needed to tell them apart.
    for (; tick < 4 && last == MonitorVerdict::Continue; ++tick)
        for (auto& m : monitors) {
            last = m.Tick(waiting, shared).verdict;
            if (last != MonitorVerdict::Continue)
                break;
        }
    // 21 waits in all: the fourth round's third stream ends it.
    EXPECT_EQ(last, MonitorVerdict::DataChannelNeverOpened);
    EXPECT_EQ(shared.dataChannelWaits, 21);
    EXPECT_EQ(tick, 4);
}

TEST(ConnectionMonitorTest, OtherStatesEndOrWaitAsSpecified)
{
    {
        cConnectionMonitor m;
        MonitorShared shared;
        auto in = Healthy();
        // An interruption ends the stream even though every other input is healthy.
        in.interrupted = true;
        EXPECT_EQ(m.Tick(in, shared).verdict, MonitorVerdict::Interrupted);
    }
    {
        cConnectionMonitor m;
        MonitorShared shared;
        // As many waits as are allowed; one more would end the stream if the open channel did not
        // clear the count.
        shared.dataChannelWaits = 20;
        EXPECT_EQ(m.Tick(Healthy(), shared).verdict, MonitorVerdict::Continue);
        EXPECT_EQ(shared.dataChannelWaits, 0) << "an open data channel resets the shared wait";
    }
    {
        cConnectionMonitor m;
        MonitorShared shared;
        auto in = Healthy();
        // Without a connection the first tick ends the stream, and this verdict comes before the
        // one for the closed WebSocket, which would have been given time.
        in.hasConnection = in.webSocketOpen = false;
        EXPECT_EQ(m.Tick(in, shared).verdict, MonitorVerdict::NoConnection);
    }
    {
        cConnectionMonitor m;
        MonitorShared shared;
        auto in = Healthy();
        in.webSocketOpen = false;
        // A connection whose WebSocket is not open is given 40 ticks; the 41st, after the loop,
        // ends the stream.
        for (int i = 1; i <= 40; ++i) {
            const auto r = m.Tick(in, shared);
            ASSERT_EQ(r.verdict, MonitorVerdict::Continue) << i;
            EXPECT_FALSE(r.sendPing) << "no ping on a closed WebSocket";
        }
        EXPECT_EQ(m.Tick(in, shared).verdict, MonitorVerdict::WebSocketNotOpen);
    }
    {
        // A pong before any ping changes nothing: the next tick starts the count.
        cConnectionMonitor m;
        MonitorShared shared;
        m.PongSeen();
        EXPECT_EQ(m.Tick(Healthy(), shared).verdict, MonitorVerdict::Continue);
        // The early pong is not saved up as an answer: the tick has sent the first ping, and no
        // pong counts as missed yet.
        EXPECT_EQ(m.PingState(), 1);
        EXPECT_EQ(m.MissedPongs(), 0);
    }
}

} // namespace
