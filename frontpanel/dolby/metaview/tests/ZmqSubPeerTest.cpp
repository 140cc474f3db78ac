// The metadata program's peer subscriber on a peer's endpoint: the screen
// switch for "Metaview" only, the meter scale, the Dolby zoom pair, and the
// visualiser's grid reset and view as the Dolby meter program writes them.

#include "metaview/ZmqSubPeer.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;
using metaview::cZmqSubPeer;
using Events = std::vector<std::string>;

namespace {

// Each test publishes real messages over IPC and compares the strings that the signal handlers
// push into mExchange.events, so the number, order and values of the signals are checked in one
// comparison.
class PeerSubscriberTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The endpoint is bound before mSub is set up on it. The ASSERT checks end the set-up
        // early, because the later expectations mean nothing without a bound peer and a polling
        // subscriber.
        ASSERT_TRUE(mPeer.BindIpc(mqnames::kCodecviewPub));
        mSub.SetupAndRunIPC(mqnames::kCodecviewPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        // The name e stands for a member of mExchange, not for a local copy, so the lambdas that
        // capture it by reference stay valid after SetUp has returned.
        auto& e = mExchange.events;
        QObject::connect(&mSub, &cZmqSubPeer::sigShowApp, &mSub,
                         [&](bool show) { e.push_back(show ? "show" : "hide"); });
        QObject::connect(&mSub, &cZmqSubPeer::sigSetMeterScale, &mSub,
                         [&](uint8_t scale) { e.push_back("scale:" + std::to_string(scale)); });
        QObject::connect(&mSub, &cZmqSubPeer::sigSendDolbyZoomPair, &mSub,
                         [&](uint32_t pair) { e.push_back("pair:" + std::to_string(pair)); });
        QObject::connect(&mSub, &cZmqSubPeer::sigResetDolbyGrid, &mSub,
                         [&](bool reset) { e.push_back(reset ? "reset:1" : "reset:0"); });
        // The view comes as a bare pointer. Building the string inside the handler means that
        // nothing reads the pointer once the signal is over.
        QObject::connect(&mSub, &cZmqSubPeer::sigSetVisualiserView, &mSub,
                         [&](const char* view) { e.push_back(std::string("view:") + view); });
        // This must follow the connections: the marker is known by the event "scale:6", which only
        // the scale handler above can record.
        ASSERT_TRUE(mExchange.Settle());
    }

    Events Exchange(const std::string& topic, const std::string& body)
    {
        return mExchange.Exchange({topic, body});
    }

    fptest::cFpFakePublisher mPeer;
    // Declared after mPeer, which it is built from, and before mSub. Destruction runs in reverse,
    // so mSub and its connections go before the events they write to. A test must not send Scale 6
    // itself, as its event would read the same as the marker's.
    fptest::cMarkedExchange mExchange{mPeer, {"MeterScale", R"({"Scale":6})"}, "scale:6", Ms(cZmqSubPeer::kPollMs)};
    cZmqSubPeer mSub;
};

TEST_F(PeerSubscriberTest, SwitchShowsOrHidesOnlyForMetaview)
{
    EXPECT_EQ(Exchange("Switch", R"({"AppName":"Metaview","Show":false,"SourceAppName":"Codecview"})"),
              Events{"hide"});
    EXPECT_EQ(Exchange("Switch", R"({"AppName":"Metaview","Show":true,"SourceAppName":"Touchdeck"})"),
              Events{"show"});
    // "Metaview" as the sender is not enough: AppName decides, and here it names another program.
    EXPECT_EQ(Exchange("Switch", R"({"AppName":"Codecview","Show":true,"SourceAppName":"Metaview"})"), Events{});
    // A switch without a name does not inherit the previous one.
    EXPECT_EQ(Exchange("Switch", R"({"Show":true})"), Events{});
}

TEST_F(PeerSubscriberTest, ScaleAndZoomPair)
{
    EXPECT_EQ(Exchange("MeterScale", R"({"Scale":2})"), Events{"scale:2"});
    // The signal carries a uint32_t, in which -1 would turn into 4294967295, so a negative pair
    // has to be dropped before the signal.
    EXPECT_EQ(Exchange("DolbyZoomPair", R"({"Pair":-1})"), Events{});
    EXPECT_EQ(Exchange("DolbyZoomPair", R"({"Pair":3})"), Events{"pair:3"});
    // Sent right after a valid pair 3, this also shows that a missing "Pair" does not repeat the
    // last value.
    EXPECT_EQ(Exchange("DolbyZoomPair", R"({})"), Events{});
}

TEST_F(PeerSubscriberTest, GridResetAndViewFromTheDolbyMeterProgram)
{
    EXPECT_EQ(Exchange("FpResetDolbyGrid", R"({"ResetDolbyGrid":true})"), Events{"reset:1"});
    EXPECT_EQ(Exchange("FpResetDolbyGrid", R"({"ResetDolbyGrid":false})"), Events{"reset:0"});
    // The number 1 does not count as true: only a JSON boolean gives a signal, while false above
    // is still passed on as "reset:0".
    EXPECT_EQ(Exchange("FpResetDolbyGrid", R"({"ResetDolbyGrid":1})"), Events{});
    EXPECT_EQ(Exchange("FpSetDolbyVisualView", R"({"VisualiserView":"Front View"})"), Events{"view:Front View"});
    EXPECT_EQ(Exchange("FpSetDolbyVisualView", R"({"VisualiserView":7})"), Events{});
    EXPECT_EQ(Exchange("FpSetDolbyVisualView", "not json"), Events{});
}

TEST_F(PeerSubscriberTest, UnhandledTopicsAndMissingDataAreReported)
{
    Events events;
    // ZeroMQ matches subscriptions by prefix, so one for "Switch" also lets "SwitchOver" through.
    // The subscriber therefore has to compare the whole topic, and report what it does not know.
    std::string out = testsupport::StdoutOf([&] { events = Exchange("SwitchOver", "{}"); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZEV_ERROR : Dolby Peer Communication - Unhandled topic: SwitchOver\n");
    // Goes past the two-frame helper to send a topic with no data frame. The output is compared
    // whole, so nothing else may be printed during the exchange.
    out = testsupport::StdoutOf([&] { events = mExchange.Exchange({"Switch"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Metadata message returned null elements.\n");
}

TEST_F(PeerSubscriberTest, RelaysCarryTheRequestTopics)
{
    std::string relayed;
    QObject::connect(&mSub, &cZmqSubPeer::sigSendPeerMuteMsg, &mSub,
                     [&](const char* topic, const char* data) { relayed = std::string(topic) + "|" + data; });
    // The relays are called directly, with no message from the peer. The signal has run its
    // handler by the time the call returns, so the result can be checked at once.
    mSub.SendPeerMuteSettings("{}");
    EXPECT_EQ(relayed, "FpReqMuteSettings|{}");
    QObject::connect(&mSub, &cZmqSubPeer::sigSendPeerRecallLastSource, &mSub,
                     [&](const char* topic, const char* data) { relayed = std::string(topic) + "|" + data; });
    mSub.SendPeerRecallLastSource("{\"SourceType\":null}");
    EXPECT_EQ(relayed, "FpRecallLastSource|{\"SourceType\":null}");
}

} // namespace
