#include "ZmqQtListenerBase.h"

#include "FpFakePublisher.h"
#include "FpMessagingTest.h"
#include "testsupport/CaptureStd.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Records what the base emits: the topic and the time of each message.
class Collector
{
public:
    explicit Collector(cZmqQtListenerBase& listener)
    {
        QObject::connect(
            &listener, &cZmqQtListenerBase::sigMessageReceived, &listener,
            [this](const MqMessage* message) {
                topics.push_back(message->Topic());
                times.push_back(clock.elapsed());
            },
            Qt::DirectConnection);
        clock.start();
    }

    std::vector<std::string> topics;
    std::vector<qint64> times; // ms since the collector was made
    QElapsedTimer clock;
};

class ZmqQtListenerBaseTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc("hwmStatesPub.ipc"));
    }

    std::string Endpoint() const { return cZmqQtListenerBase::IpcEndpoint("hwmStatesPub.ipc"); }

    fptest::cFpFakePublisher mPub;
};

TEST_F(ZmqQtListenerBaseTest, CallsOutOfOrderPrintTheirLinesAndNeverPoll)
{
    cZmqQtListenerBase listener;
    struct Step
    {
        std::function<void()> call;
        const char* line;
    };
    const std::vector<Step> steps = {
        {[&] { listener.SockSubscribe("HwmVolume"); },
         "ZUZ ERROR : You must initialize the socket before assigning topics.\n"},
        {[&] { listener.SockUnSubscribe("HwmVolume"); },
         "ZUZ ERROR : You must initialize the socket before unsubscribing topics.\n"},
        {[&] { listener.StartPolling(50); },
         "ZUZ ERROR : Socket must be initialized and assigned topics before polling starts.\n"},
        {[&] { listener.SockInit(nullptr); }, "ZUZ ERROR : nullptr input to SockInit().\n"},
        {[&] { listener.SockInit("nonsense"); },
         "ZUZ ERROR : Unable to connect to socket: nonsense\n"},
        {[&] { listener.SockSubscribe("HwmVolume"); },
         "ZUZ ERROR : You must initialize the socket before assigning topics.\n"},
        {[&] { listener.SockInit(Endpoint().c_str()); }, ""},
        {[&] { listener.StartPolling(50); },
         "ZUZ ERROR : Socket must be initialized and assigned topics before polling starts.\n"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(testsupport::StdoutOf(step.call), step.line);
    EXPECT_TRUE(listener.IsSocketReady());
    EXPECT_FALSE(listener.AreTopicsAssigned());
    EXPECT_FALSE(listener.IsPolling());
}

TEST_F(ZmqQtListenerBaseTest, NullTopicSubscribesNothingButLetsPollingStart)
{
    cZmqQtListenerBase listener;
    listener.SockInit(Endpoint().c_str());
    EXPECT_EQ(testsupport::StdoutOf([&] { listener.SockSubscribe(nullptr); }), "");
    listener.StartPolling(10);
    EXPECT_TRUE(listener.IsPolling());
    Collector got(listener);
    fptest::RunEventsFor(Ms(100));
    // Nothing subscribed: what is published does not arrive.
    for (int i = 0; i < 5; ++i) {
        mPub.Publish("HwmVolume", "{}");
        fptest::RunEventsFor(Ms(20));
    }
    EXPECT_TRUE(got.topics.empty());
}

TEST_F(ZmqQtListenerBaseTest, SubscriptionsArePrefixes)
{
    cZmqQtListenerBase listener;
    listener.SockInit(Endpoint().c_str());
    listener.SockSubscribe("HwmBalance");
    listener.StartPolling(10);
    Collector got(listener);
    ASSERT_TRUE(fptest::ResendWithEvents([&] { mPub.Publish("HwmBalanceNoShow", "{}"); },
                                         [&] { return !got.topics.empty(); }));
    EXPECT_EQ(got.topics.front(), "HwmBalanceNoShow");
}

TEST_F(ZmqQtListenerBaseTest, OneMessagePerTickTenWaitingTakeTenTicks)
{
    cZmqQtListenerBase listener;
    listener.SockInit(Endpoint().c_str());
    listener.SockSubscribe("Msg");
    listener.SockSubscribe("Ready");
    // The subscription is through once a "Ready" comes back; taken by hand.
    Collector got(listener);
    ASSERT_TRUE(fptest::ResendWithEvents([&] { mPub.Publish("Ready", "{}"); },
                                         [&] {
                                             listener.PollMyListener();
                                             return !got.topics.empty();
                                         }));
    fptest::RunEventsFor(Ms(50));
    while (true) { // drain the resends
        const size_t before = got.topics.size();
        listener.PollMyListener();
        if (got.topics.size() == before)
            break;
    }
    got.topics.clear();
    got.times.clear();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(mPub.Publish("Msg" + std::to_string(i), "{}"));
    got.clock.restart();
    listener.StartPolling(50);
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return got.topics.size() == 10; }, Ms(10000)));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got.topics[i], "Msg" + std::to_string(i));
    // Ten ticks of 50 ms: the last message comes no sooner than ten periods
    // after the start, less the 5 % a coarse Qt timer may fire early.
    EXPECT_GE(got.times.back(), 475) << "first after " << got.times.front() << " ms";
    std::printf("ten waiting messages at 50 ms: first after %lld ms, last after %lld ms\n",
                static_cast<long long>(got.times.front()),
                static_cast<long long>(got.times.back()));
}

TEST_F(ZmqQtListenerBaseTest, CloseSocketStopsPolling)
{
    cZmqQtListenerBase listener;
    listener.SockInit(Endpoint().c_str());
    listener.SockSubscribe("HwmVolume");
    listener.StartPolling(10);
    Collector got(listener);
    ASSERT_TRUE(fptest::ResendWithEvents([&] { mPub.Publish("HwmVolume", "{}"); },
                                         [&] { return !got.topics.empty(); }));
    listener.CloseSocket();
    EXPECT_FALSE(listener.IsPolling());
    EXPECT_FALSE(listener.IsSocketReady());
    const size_t count = got.topics.size();
    for (int i = 0; i < 5; ++i) {
        mPub.Publish("HwmVolume", "{}");
        fptest::RunEventsFor(Ms(20));
    }
    EXPECT_EQ(got.topics.size(), count);
    listener.PollMyListener(); // a tick without a socket does nothing
    EXPECT_EQ(got.topics.size(), count);
}

} // namespace
