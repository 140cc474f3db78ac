// The Dolby meter's peer subscriber on a real socket: a fake peer publishes
// each topic, the test records the signals.

#include "codecview/ZmqSubPeer.h"

#include "DolbyStatusBytes.h"
#include "FpMessagingTest.h"
#include "MqNames.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Runs the peer subscriber against a fake publisher on an IPC endpoint and checks which signals
// come out for which message. SetUp turns each signal into a line of text in one list, and
// Exchange sends a message and returns the lines it caused. The table covers one message per row,
// while the tests after it cover sequences, damaged statuses, console output and relayed messages.
// The last test needs no publisher and looks only at the polling.
constexpr const char* kEndpoint = "BarviewLeftPub.ipc";

// Connects the signals before polling starts, so that no message can be handled unrecorded.
class ZmqSubPeerTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(kEndpoint));
        // The lambdas append to the vector in the exchange object, a member that outlives SetUp.
        // With one list for all signals, the order between different signals is kept as well.
        auto& events = mExchange.events;
        QObject::connect(&mSub, &cZmqSubPeer::sigShowApp, [&](bool show) { events.push_back("show " + std::to_string(show)); });
        QObject::connect(&mSub, &cZmqSubPeer::sigSetMeterScale,
                         [&](uint8_t scale) { events.push_back("scale " + std::to_string(scale)); });
        QObject::connect(&mSub, &cZmqSubPeer::sigSendDolbyZoomPair,
                         [&](uint32_t pair) { events.push_back("pair " + std::to_string(pair)); });
        QObject::connect(&mSub, &cZmqSubPeer::sigDolbyStreamType,
                         [&](const char* name) { events.push_back(std::string("source ") + name); });
        QObject::connect(&mSub, &cZmqSubPeer::sigDolbyExit, [&] { events.push_back("exit"); });
        QObject::connect(&mSub, &cZmqSubPeer::sigKespDolbyStatus, [&](DecoderStatus_t* s) {
            // The fields are written into text inside the handler, so the status pointer is not
            // used after the signal returns.
            events.push_back("status " + std::string(s->DecoderState) + " " + s->Codec + " programs " +
                             std::to_string(s->NumPrograms) + " mode " + std::to_string(s->CodecMode) + " config " +
                             std::to_string(s->ProgramConfig) + " acmod " + std::to_string(s->Acmod) + " current " +
                             std::to_string(s->CurrentProgram));
        });
        mSub.SetupAndRunIPC(kEndpoint);
        ASSERT_TRUE(mSub.IsPolling());
        // A subscription takes time to reach the publisher, and ZeroMQ drops what is published
        // before that. Without this wait the first message of a test could be lost.
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    cZmqSubPeer mSub;
    // The marker message and the line it produces. "show 1" has to match the text built by the
    // sigShowApp handler, so the two must be changed together.
    fptest::cMarkedExchange mExchange{mPub, {"Switch", R"({"AppName":"Codecview","Show":true})"}, "show 1",
                                      Ms(cZmqSubPeer::kPollMs)};
};

// The first frame is the topic and the second, if present, its data. An empty event list means
// that the message must cause no signal. The name becomes part of the test name, so it has to be
// unique and made of letters, digits or underscores.
struct PeerCase
{
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> events;
};

class PeerTopics : public ZmqSubPeerTest, public ::testing::WithParamInterface<PeerCase>
{
};

TEST_P(PeerTopics, SignalsOfOneMessage)
{
    EXPECT_EQ(mExchange.Exchange(GetParam().frames), GetParam().events);
}

// Gives the three numbers different values, so that a mix-up between them would show in the event
// text.
cvtest::StatusFields DolbyE()
{
    cvtest::StatusFields f;
    f.programs = 4;
    f.programConfig = 3;
    f.currentProgram = 2;
    return f;
}

// Each row gets a new fixture and so a subscriber without history, which the zoom pair row needs
// that expects no earlier pair. ZeroMQ matches subscriptions by prefix, so SwitchOver does reach
// the subscriber and has to be turned away by its full name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerTopics,
    ::testing::Values(
        PeerCase{"SwitchForAnotherProgram", {"Switch", R"({"AppName":"Touchdeck","Show":true})"}, {}},
        PeerCase{"SwitchHidesCodecview", {"Switch", R"({"AppName":"Codecview","Show":false})"}, {"show 0"}},
        // The marker before it named Codecview: a Switch that names no
        // program is for none.
        PeerCase{"SwitchWithoutAppName", {"Switch", R"({"Show":false})"}, {}},
        PeerCase{"MeterScale", {"MeterScale", R"({"Scale":4})"}, {"scale 4"}},
        PeerCase{"ZoomPairWithoutPairBeforeAny", {"DolbyZoomPair", R"({})"}, {}},
        PeerCase{"ZoomPair", {"DolbyZoomPair", R"({"Pair":3})"}, {"pair 3"}},
        PeerCase{"SourceName", {"ParamSourceName", R"({"SourceAppName":"Studio"})"}, {"source Studio"}},
        PeerCase{"DolbyExitWithAnyData", {"DolbyExit", "not json at all"}, {"exit"}},
        PeerCase{"WholeStatus",
             {"DolbyDecoderStatus", cvtest::StatusFrame(DolbyE())},
             {"status Decoding E programs 4 mode 1 config 3 acmod 0 current 2"}},
        PeerCase{"ShortStatusIsRefused", {"DolbyDecoderStatus", cvtest::StatusFrame(DolbyE()).substr(0, 55)}, {}},
        PeerCase{"TopicWithoutData", {"DolbyExit"}, {}},
        PeerCase{"UnhandledTopicUnderASubscribedPrefix", {"SwitchOver", R"({"AppName":"Codecview","Show":true})"}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ZmqSubPeerTest, TheLastPairStaysWhenADocumentHasNone)
{
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({"Pair":2})"}), std::vector<std::string>{"pair 2"});
    // A pair that is not a number sends nothing, not even the earlier pair 2 again.
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({"Pair":"two"})"}), std::vector<std::string>{});
    // Pairs beyond the 16 channels are no pair.
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({"Pair":9})"}), std::vector<std::string>{});
}

TEST_F(ZmqSubPeerTest, StatusTextsWithoutTerminatorAreCutWithinTheirField)
{
    cvtest::StatusFields f = DolbyE();
    f.state = "DecodingDecoding"; // 16 characters: no room for a terminator
    const std::vector<std::string> events =
        mExchange.Exchange({"DolbyDecoderStatus", cvtest::StatusFrame(f)});
    // Ends the test before events[0] is read from an empty list.
    ASSERT_EQ(events.size(), 1u);
    // Of the 16 characters 15 are kept, and the codec follows directly, so reading stopped inside
    // the field. rfind with position 0 only matches at the start of the string.
    EXPECT_EQ(events[0].rfind("status DecodingDecodin E", 0), 0u) << events[0];
}

TEST_F(ZmqSubPeerTest, ProblemsArePrintedOnTheConsole)
{
    std::vector<std::string> events;
    const std::string out = testsupport::StdoutOf([&] {
        // Twenty bytes are too few for a status, so it must be dropped with its size reported.
        // Only the events of this exchange are kept for the check below.
        events = mExchange.Exchange({"DolbyDecoderStatus", std::string(20, '\1')});
        mExchange.Exchange({"SwitchOver", "{}"});
        mExchange.Exchange({"DolbyExit"});
    });
    EXPECT_TRUE(events.empty());
    EXPECT_NE(out.find("ZUZ ERROR : Dolby decoder status of 20 bytes dropped"), std::string::npos) << out;
    EXPECT_NE(out.find("ZEV_ERROR : Dolby Peer Communication - Unhandled topic: SwitchOver\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("ZUZ ERROR : Metadata message returned null elements."), std::string::npos) << out;
}

TEST_F(ZmqSubPeerTest, RelaysNameTheirTopics)
{
    std::vector<std::string> relayed;
    QObject::connect(&mSub, &cZmqSubPeer::sigSendPeerMuteMsg,
                     [&](const char* topic, const char* data) { relayed.push_back(std::string(topic) + " " + data); });
    QObject::connect(&mSub, &cZmqSubPeer::sigSendPeerRecallLastSource,
                     [&](const char* topic, const char* data) { relayed.push_back(std::string(topic) + " " + data); });
    // The relays are called directly and emit at once, with the data unchanged and the topic added
    // by the subscriber.
    mSub.SendPeerMuteSettings("{}");
    mSub.SendPeerRecallLastSource("{\"SourceType\":null}");
    EXPECT_EQ(relayed, (std::vector<std::string>{"FpReqMuteSettings {}", "FpRecallLastSource {\"SourceType\":null}"}));
}

TEST(ZmqSubPeerSetup, PollsEveryFiftyMilliseconds)
{
    cZmqSubPeer sub;
    // A ZeroMQ connect does not wait for its peer, so polling starts although nobody publishes
    // here.
    sub.SetupAndRunTCP("127.0.0.1");
    EXPECT_TRUE(sub.IsPolling());
    EXPECT_EQ(sub.PollPeriodMs(), 50);
}

} // namespace
