// The peer subscriber both Dolby programs build on, on real sockets: a fake
// peer publishes, a subscriber with one topic of its own records the
// signals. Each program's policy is checked: the name a "Switch" must carry,
// the TCP port, and the switch trace on Qt's debug output.

#include "DolbyPeerSubscriber.h"

#include "FpMessagingTest.h"
#include "LogRate.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/FreePort.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>
#include <vector>

using fptest::Ms;
using Events = std::vector<std::string>;

namespace {

// A program's subscriber with one topic of its own, "Own", whose hook
// records the data and the size of the frame it came in.
class cOwnTopicPeer : public cDolbyPeerSubscriber
{
public:
    cOwnTopicPeer(const DolbyPeerPolicy& policy, Events& events) : cDolbyPeerSubscriber(policy, nullptr), mEvents(events) {}

protected:
    std::vector<const char*> ProgramTopics() const override { return {"Own"}; }
    bool ParseProgramTopic(const std::string& topic, const char* data) override
    {
        if (topic != "Own")
            return false;
        mEvents.push_back("own " + std::string(data) + " " + std::to_string(DataSize()));
        return true;
    }

private:
    Events& mEvents;
};

struct PeerProgram
{
    DolbyPeerPolicy policy;
    const char* otherName; // a program a "Switch" may name instead
};

class DolbyPeerSubscriberTest : public fptest::cFpMessagingTest, public ::testing::WithParamInterface<PeerProgram>
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        cLogRates::DeleteInstance(); // every gate afresh: traces are gated
        ASSERT_TRUE(mPub.BindIpc(mqnames::kBarviewLeftPub));
        auto& e = mExchange.events;
        QObject::connect(&mSub, &cDolbyPeerSubscriber::sigShowApp, [&](bool show) { e.push_back(show ? "show" : "hide"); });
        QObject::connect(&mSub, &cDolbyPeerSubscriber::sigSetMeterScale,
                         [&](uint8_t scale) { e.push_back("scale " + std::to_string(scale)); });
        QObject::connect(&mSub, &cDolbyPeerSubscriber::sigSendDolbyZoomPair,
                         [&](uint32_t pair) { e.push_back("pair " + std::to_string(pair)); });
        mSub.SetupAndRunIPC(mqnames::kBarviewLeftPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        ASSERT_TRUE(mExchange.Settle());
    }

    std::string SwitchTo(const char* name, bool show) const
    {
        return std::string(R"({"AppName":")") + name + R"(","Show":)" + (show ? "true" : "false") + "}";
    }

    fptest::cFpFakePublisher mPub;
    fptest::cMarkedExchange mExchange{mPub, {"MeterScale", R"({"Scale":6})"}, "scale 6",
                                      Ms(cDolbyPeerSubscriber::kPollMs)};
    cOwnTopicPeer mSub{GetParam().policy, mExchange.events};
};

TEST_P(DolbyPeerSubscriberTest, SwitchShowsOrHidesOnlyTheProgramItNames)
{
    const char* own = GetParam().policy.programName;
    EXPECT_EQ(mExchange.Exchange({"Switch", SwitchTo(own, true)}), Events{"show"});
    EXPECT_EQ(mExchange.Exchange({"Switch", SwitchTo(own, false)}), Events{"hide"});
    EXPECT_EQ(mExchange.Exchange({"Switch", SwitchTo(GetParam().otherName, true)}), Events{});
    EXPECT_EQ(mExchange.Exchange({"Switch", R"({"Show":true})"}), Events{});
}

TEST_P(DolbyPeerSubscriberTest, ScaleAndZoomPairWithTheLastPairKept)
{
    EXPECT_EQ(mExchange.Exchange({"MeterScale", R"({"Scale":2})"}), Events{"scale 2"});
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({})"}), Events{});
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({"Pair":3})"}), Events{"pair 3"});
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", R"({"Pair":"three"})"}), Events{});
    EXPECT_EQ(mExchange.Exchange({"DolbyZoomPair", "not json"}), Events{});
}

TEST_P(DolbyPeerSubscriberTest, TheProgramsTopicReachesItsHookWithTheFrameSize)
{
    EXPECT_EQ(mExchange.Exchange({"Own", "abc"}), Events{"own abc 3"});
}

TEST_P(DolbyPeerSubscriberTest, UnknownTopicsAndMissingDataAreReported)
{
    Events events;
    std::string out = testsupport::StdoutOf([&] { events = mExchange.Exchange({"SwitchOver", "{}"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZEV_ERROR : Dolby Peer Communication - Unhandled topic: SwitchOver\n");
    out = testsupport::StdoutOf([&] { events = mExchange.Exchange({"Switch"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Metadata message returned null elements.\n");
}

// A peer's topic that the "Switch" subscription lets through and that goes
// on with terminal escapes, far past what a console line shows, many times:
// the console gets one line at first (then one per interval), the escapes
// made visible, the topic cut.
TEST_P(DolbyPeerSubscriberTest, AHostileTopicReachesTheConsoleVisibleBoundedAndOnce)
{
    const std::string topic = "Switch\x1B[2J\x1B]0;owned\x07" + std::string(4096, 'x');
    Events events;
    const std::string out = testsupport::StdoutOf([&] {
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(mPub.Publish(topic, "{}"));
        events = mExchange.Exchange({"MeterScale", R"({"Scale":2})"});
    });
    EXPECT_EQ(events, Events{"scale 2"});
    EXPECT_EQ(out.find('\x1B'), std::string::npos) << "a peer's escape reached the console raw";
    EXPECT_EQ(out.rfind("ZEV_ERROR : Dolby Peer Communication - Unhandled topic: "
                        "Switch\\x1B[2J\\x1B]0;owned\\x07xxx",
                        0),
              0u)
        << out;
    EXPECT_EQ(out.find("Unhandled topic", out.find("Unhandled topic") + 1), std::string::npos)
        << "more than one line:\n"
        << out;
    EXPECT_LT(out.size(), 512u) << "the topic was not cut";
}

// Qt's debug lines of the test, taken by the message handler below.
std::string gDebugLines;

void KeepDebugLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        gDebugLines += text.toStdString() + "\n";
}

TEST_P(DolbyPeerSubscriberTest, TheSwitchIsTracedOnlyWhereThePolicySaysSo)
{
    gDebugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepDebugLine);
    mExchange.Exchange({"Switch", SwitchTo(GetParam().policy.programName, true)});
    qInstallMessageHandler(previous);
    const std::string expected = std::string("Got Parse ZMT MESSAGE to show \nShowing App :  ") +
                                 GetParam().policy.programName + "\n";
    EXPECT_EQ(gDebugLines, GetParam().policy.traceSwitch ? expected : std::string()) << gDebugLines;
}

// A "Switch" that names none of the unit's programs (no "AppName", an empty
// one, a name of no program, thousands of characters of one) shows nothing
// and is refused; a peer can send switches without end, refused or taken,
// so each kind of trace goes out once per rate-gate interval, and a name
// is never shown past what a console line shows.
TEST_P(DolbyPeerSubscriberTest, SwitchesAreRefusedUnlessTheyNameAProgramAndTheirTraceIsGated)
{
    gDebugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepDebugLine);
    const std::string longName(2000, 'N');
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(mPub.Publish("Switch", R"({"Show":true})"));
        ASSERT_TRUE(mPub.Publish("Switch", R"({"AppName":"","Show":true})"));
        ASSERT_TRUE(mPub.Publish("Switch", SwitchTo("Nobody", true)));
        ASSERT_TRUE(mPub.Publish("Switch", SwitchTo(longName.c_str(), true)));
        ASSERT_TRUE(mPub.Publish("Switch", SwitchTo(GetParam().otherName, true)));
    }
    const Events events = mExchange.Exchange({"Switch", SwitchTo("Nobody", false)});
    qInstallMessageHandler(previous);
    EXPECT_EQ(events, Events{});
    const std::string expected = std::string("Got Parse ZMT MESSAGE to show \n") +
                                 "Got Parse ZMT MESSAGE to show \nShowing App :  " + GetParam().otherName + "\n";
    EXPECT_EQ(gDebugLines, GetParam().policy.traceSwitch ? expected : "") << gDebugLines;
}

TEST_P(DolbyPeerSubscriberTest, RelaysCarryTheRequestTopics)
{
    Events relayed;
    auto record = [&](const char* topic, const char* data) { relayed.push_back(std::string(topic) + " " + data); };
    QObject::connect(&mSub, &cDolbyPeerSubscriber::sigSendPeerMuteMsg, record);
    QObject::connect(&mSub, &cDolbyPeerSubscriber::sigSendPeerRecallLastSource, record);
    mSub.SendPeerMuteSettings("{}");
    mSub.SendPeerRecallLastSource(R"({"SourceType":null})");
    EXPECT_EQ(relayed, (Events{"FpReqMuteSettings {}", R"(FpRecallLastSource {"SourceType":null})"}));
}

// The two programs' policies as their main windows use them.
INSTANTIATE_TEST_SUITE_P(Programs, DolbyPeerSubscriberTest,
                         ::testing::Values(PeerProgram{{"Codecview", 6002, false}, "Metaview"},
                                           PeerProgram{{"Metaview", 6003, true}, "Codecview"}),
                         [](const auto& row) { return std::string(row.param.policy.programName); });

// Over TCP the subscriber connects to the port its policy names.
TEST(DolbyPeerSubscriberTcp, ConnectsToThePolicysPort)
{
    const unsigned port = testsupport::FreeTcpPort();
    ASSERT_NE(port, 0u);
    Events events;
    cOwnTopicPeer sub({"Codecview", port, false}, events);
    fptest::cFpFakePublisher pub;
    ASSERT_TRUE(pub.BindTcp("127.0.0.1", port));
    sub.SetupAndRunTCP("127.0.0.1");
    ASSERT_TRUE(sub.IsPolling());
    EXPECT_TRUE(fptest::ResendWithEvents([&] { pub.Publish({"Own", "x"}); }, [&] { return !events.empty(); }));
    EXPECT_EQ(events.front(), "own x 1");
}

} // namespace
