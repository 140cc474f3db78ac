/*
 * Publishes topic and JSON frames to a cZmqSubPeer over a local endpoint and checks which Qt
 * signals come out and what is printed. The fixture turns each connected signal into a short text
 * event, so an expected outcome is just a list of strings. A table of messages runs through one
 * parameterised test, while the Switch cases that depend on dual mode or on an earlier message
 * have tests of their own. Both routes go through PeerTest::Exchange, which also captures stdout.
 */
#include "shell/ZmqSubPeer.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace touchdeck;
using fptest::Ms;

namespace {

// Reads exactly 16 entries, so the array must hold that many. Flags of 0 and 1 become the digits
// '0' and '1', in channel order from left to right.
std::string Mutes(const uint8_t* m)
{
    std::string out;
    for (int i = 0; i < 16; ++i)
        out += static_cast<char>('0' + m[i]);
    return out;
}

// A handler writes into mExchange through the captured this pointer. mSub is declared last and so
// destroyed first, which ends its connections while mExchange still exists.
class PeerTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The publisher binds before the subscriber is set up on the same endpoint name. A failed
        // ASSERT here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(mPub.BindIpc(mqnames::kBarviewLeftPub));
        mSub.SetupAndRun(mqnames::kBarviewLeftPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        auto note = [this](const std::string& e) { mExchange.events.push_back(e); };
        auto* s = &mSub;
        // Handlers turn what their pointer arguments refer to into text before returning, so no
        // pointer is kept beyond the signal.
        QObject::connect(s, &cZmqSubPeer::sigShowApp, s, [note](bool b) { note(std::string("show:") + (b ? "1" : "0")); });
        QObject::connect(s, &cZmqSubPeer::sigNewMutePublish, s, [note](uint8_t* m, int a, int b) {
            note("mute:" + Mutes(m) + ":" + std::to_string(a) + ":" + std::to_string(b));
        });
        QObject::connect(s, &cZmqSubPeer::sigSetLoudnessCluster, s, [note](int c) { note("cluster:" + std::to_string(c)); });
        QObject::connect(s, &cZmqSubPeer::sigSendDolbyZoomPair, s, [note](uint32_t p) { note("zoom:" + std::to_string(p)); });
        QObject::connect(s, &cZmqSubPeer::sigKespDolbyStatus, s, [note](DecoderStatus_t* d) {
            note(std::string("decoder:") + d->Codec + ":" + std::to_string(d->CodecMode));
        });
        QObject::connect(s, &cZmqSubPeer::sigSendPeerDolbySpeakerAssignment, s,
                         [note](const char* t, const char* d) { note(std::string("assign:") + t + ":" + d); });
        QObject::connect(s, &cZmqSubPeer::sigUpdateChannelSolo, s, [note](int c, bool b) {
            note("solochannel:" + std::to_string(c) + ":" + (b ? "1" : "0"));
        });
        QObject::connect(s, &cZmqSubPeer::sigUpdateClusterSolo, s, [note](int c, bool b) {
            note("solocluster:" + std::to_string(c) + ":" + (b ? "1" : "0"));
        });
        // Only the first and last gains are recorded, so a row has to put its telling values at
        // indices 0 and 15, as Gains does with -6 and 12.
        QObject::connect(s, &cZmqSubPeer::sigVolumeGainPublish, s, [note](int16_t* g, int a, int b, bool p) {
            note("gain:" + std::to_string(g[0]) + "," + std::to_string(g[15]) + ":" + std::to_string(a) + ":" +
                 std::to_string(b) + ":" + (p ? "1" : "0"));
        });
        // Same form as the gain event: entries 0 and 15, the two range numbers, then the publish
        // flag.
        QObject::connect(s, &cZmqSubPeer::sigSpeakerRoutePub, s, [note](uint8_t* r, int a, int b, bool p) {
            note("route:" + std::to_string(r[0]) + "," + std::to_string(r[15]) + ":" + std::to_string(a) + ":" +
                 std::to_string(b) + ":" + (p ? "1" : "0"));
        });
        // Has to follow the connects, because the marker's event can only be recorded through the
        // cluster solo handler.
        ASSERT_TRUE(mExchange.Settle());
    }

    // Returns the events of one exchange. Printed text goes to out if the caller asks for it and
    // is dropped otherwise.
    std::vector<std::string> Exchange(const std::vector<std::string>& frames, std::string* out = nullptr)
    {
        std::vector<std::string> events;
        const std::string printed = testsupport::StdoutOf([&] { events = mExchange.Exchange(frames); });
        if (out != nullptr)
            *out = printed;
        return events;
    }

    fptest::cFpFakePublisher mPub;
    // The marker message and its event text belong together: cluster 77 with solo true is what the
    // cluster solo handler writes as solocluster:77:1. Change one and the other must follow, and
    // no test should use that cluster for its own message.
    fptest::cMarkedExchange mExchange{mPub, {"SoloCluster", R"({"ClusterId":77,"ClusterSolo":true})"},
                                      "solocluster:77:1", Ms(50)};
    cZmqSubPeer mSub;
};

struct Row
{
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> events;
    // Compared exactly, so a row that leaves this empty demands that nothing is printed.
    std::string out = "";
};

// GoogleTest finds this overload by argument type and shows the row's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// Encodes a full record and then cuts or zero-pads it to the wanted size. DecoderFrame(10) thus
// keeps the first ten bytes of a valid record, so its length is the only thing wrong with it.
std::string DecoderFrame(size_t size)
{
    DecoderStatus_t status = InitialDecoderStatus();
    std::strcpy(status.Codec, "DPlus");
    status.CodecMode = 4;
    uint8_t bytes[kDecoderStatusSize];
    EncodeDecoderStatus(status, bytes);
    // The explicit length keeps zero bytes inside the record, where a plain C-string constructor
    // would stop at the first one.
    std::string frame(reinterpret_cast<const char*>(bytes), kDecoderStatusSize);
    frame.resize(size, '\0');
    return frame;
}

// Some rows differ in one detail on purpose. The two route rows both send the range 4 to 6, but
// with IsDolbySpkrAssgn true the signal reports 0 to 16, and without that field it reports 4:6.
// The mute row sends a range of 0 to 8, yet its event still shows the full 16 flags.
const Row kRows[] = {
    {"SwitchNamingTheMenu", {"Switch", R"({"AppName":"Touchdeck","Show":false,"SourceAppName":"Barview"})"}, {"show:0"}},
    {"SwitchNamingOthersWithoutDualMode", {"Switch", R"({"AppName":"Barview","Show":true,"SourceAppName":"x"})"}, {}},
    {"MutesBelowTheCountOnly", {"FpReqMuteSettings", R"({"MuteSettings":[1,1,0,1,1,1,1,1,1,1,1,1,1,1,1,1],"StartIndex":0,"EndIndex":8})"},
     {"mute:1101111111111111:0:8"}},
    {"LoudnessCluster", {"FpSetLoudPeerCluster", R"({"ClusterId":3})"}, {"cluster:3"}},
    {"ZoomPair", {"DolbyZoomPair", R"({"Pair":2})"}, {"zoom:2"}},
    {"ZoomPairNoneEmitsNothing", {"DolbyZoomPair", R"({"Pair":999})"}, {}},
    {"DecoderStatusRecord", {"DolbyDecoderStatus", DecoderFrame(56)}, {"decoder:DPlus:4"}},
    {"DecoderStatusOfTenBytesRefused", {"DolbyDecoderStatus", DecoderFrame(10)}, {},
     "ZUZ ERROR : Dolby decoder status of 10 bytes refused (56 needed).\n"},
    {"SpeakerAssignmentPassedOn", {"FpSpeakerAssign", R"({"MeterNumber":2})"}, {R"(assign:FpSpeakerAssign:{"MeterNumber":2})"}},
    {"ChannelSolo", {"SoloChannel", R"({"ChannelId":5,"ChannelSolo":true})"}, {"solochannel:5:1"}},
    {"Gains", {"FpChannelGainDb", R"({"ChannelGain":[-6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,12],"StartIndex":0,"EndIndex":16,"DoPublish":true})"},
     {"gain:-6,12:0:16:1"}},
    {"RoutesForAllChannels",
     {"FpSpeakerRoute", R"({"SpeakerRoutes":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2],"StartIndex":4,"EndIndex":6,"IsDolbySpkrAssgn":true,"DoPublish":true})"},
     {"route:1,2:0:16:1"}},
    {"RoutesRanged",
     {"FpSpeakerRoute", R"({"SpeakerRoutes":[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4],"StartIndex":4,"EndIndex":6,"DoPublish":false})"},
     {"route:3,4:4:6:0"}},
    {"RoutesThatDoNotParse", {"FpSpeakerRoute", R"({"Other":1})"}, {},
     "ZEV_ERROR : Error Parsing Speaker Assignment: \n"},
    {"UnknownTopicPrinted", {"FpSpeakerRouteX", "{}"}, {}, "ZEV_ERROR : Peer Communication - Unhandled topic: FpSpeakerRouteX\n"},
    {"MissingDocument", {"SoloChannel"}, {}, "ZUZ ERROR : Metadata message returned null elements.\n"},
};

// Each row gets a newly built fixture and subscriber, so SwitchNamingOthersWithoutDualMode runs
// without any SetDualMode call before it.
class PeerRows : public PeerTest, public testing::WithParamInterface<Row> {};

TEST_P(PeerRows, MessageToSignal)
{
    std::string out;
    // Exchange fills out, so this comparison must come before the one on the printed text.
    EXPECT_EQ(Exchange(GetParam().frames, &out), GetParam().events);
    EXPECT_EQ(out, GetParam().out);
}

// Row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, PeerRows, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A Switch that names no program is for none, whatever the one before it
// named.
TEST_F(PeerTest, ASwitchWithoutAppNameIsForNoProgram)
{
    mSub.SetDualMode(true);
    // In dual mode each of these names produces one event, which the first check confirms. A name
    // left over from that message could therefore show itself as an event for the nameless Switch
    // that follows.
    for (const char* before : {"Touchdeck", "Codecview", "Barview"}) {
        const std::string named = std::string(R"({"AppName":")") + before + R"(","Show":true})";
        EXPECT_EQ(Exchange({"Switch", named}).size(), 1u) << before;
        EXPECT_TRUE(Exchange({"Switch", R"({"Show":false,"SourceAppName":"x"})"}).empty()) << "after " << before;
    }
}

TEST_F(PeerTest, DualModeHandsTheScreenBetweenTheDolbyMeterAndTheMeterDisplays)
{
    // Needed for the Barview step: without dual mode a Switch naming Barview emits nothing, as the
    // table shows.
    mSub.SetDualMode(true);
    EXPECT_EQ(Exchange({"Switch", R"({"AppName":"Codecview","Show":true,"SourceAppName":"x"})"}),
              (std::vector<std::string>{"show:0"}));
    // Hiding Barview brings the menu back, so the reported value is the opposite of the message's
    // Show field. Showing Metaview afterwards must not cause another event.
    EXPECT_EQ(Exchange({"Switch", R"({"AppName":"Barview","Show":false,"SourceAppName":"x"})"}),
              (std::vector<std::string>{"show:1"}));
    EXPECT_TRUE(Exchange({"Switch", R"({"AppName":"Metaview","Show":true,"SourceAppName":"x"})"}).empty());
}

} // namespace
