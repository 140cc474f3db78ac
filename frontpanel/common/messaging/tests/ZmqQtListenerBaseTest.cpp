#include "ZmqQtListenerBase.h"

#include "FpFakePublisher.h"
#include "FpMessagingTest.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/RawZmqSocket.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>
#include <zmq.h>

#include <cstdio>
#include <functional>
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

// Subscribes "Msg" and "Ready" and returns once a "Ready" came through and
// the resends are drained; the collector then holds nothing.
void MakeReady(cZmqQtListenerBase& listener, Collector& got, const std::function<void()>& sendReady,
               const std::string& endpoint)
{
    listener.SockInit(endpoint.c_str());
    listener.SockSubscribe("Msg");
    listener.SockSubscribe("Ready");
    ASSERT_TRUE(fptest::ResendWithEvents(sendReady,
                                         [&] {
                                             listener.PollMyListener();
                                             return !got.topics.empty();
                                         }));
    fptest::RunEventsFor(Ms(50));
    listener.PollMyListener(); // takes the resends still waiting
    got.topics.clear();
    got.times.clear();
}

// A burst on the application server's endpoint (its republication at start,
// a flood) is taken in order within a few ticks of the timer, each tick
// taking what is waiting for up to its budget; one message per tick made
// 1000 messages at 50 ms take 50 s. The ticks are told apart by the event
// loop's passes: a tick's messages are all emitted within one pass. The
// publisher queues the whole burst (no high-water mark): the subscriber's
// own queue holds a few of it at a time.
TEST_F(ZmqQtListenerBaseTest, ABurstIsTakenInOrderWithinAFewTicks)
{
    testsupport::cRawZmqSocket server(ZMQ_PUB);
    const int unlimited = 0;
    ASSERT_EQ(zmq_setsockopt(server.Handle(), ZMQ_SNDHWM, &unlimited, sizeof unlimited), 0);
    ASSERT_TRUE(server.Bind(cZmqQtListenerBase::IpcEndpoint("appServer.ipc")));
    cZmqQtListenerBase listener;
    Collector got(listener);
    ASSERT_NO_FATAL_FAILURE(MakeReady(listener, got, [&] { server.Send({"Ready", "{}"}); },
                                      cZmqQtListenerBase::IpcEndpoint("appServer.ipc")));
    unsigned long pass = 0;
    QTimer passes;
    QObject::connect(&passes, &QTimer::timeout, [&] { ++pass; });
    passes.start(0);
    std::vector<unsigned long> passOf;
    QObject::connect(&listener, &cZmqQtListenerBase::sigMessageReceived, &listener,
                     [&](const MqMessage*) { passOf.push_back(pass); }, Qt::DirectConnection);
    constexpr int kBurst = 1000;
    for (int i = 0; i < kBurst; ++i)
        ASSERT_TRUE(server.Send({"Msg" + std::to_string(i), "{}"}));
    listener.StartPolling(50);
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return got.topics.size() >= size_t(kBurst); }, Ms(30000)))
        << got.topics.size() << " taken";
    passes.stop();
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(got.topics[i], "Msg" + std::to_string(i));
    size_t ticks = 1;
    for (size_t i = 1; i < passOf.size(); ++i)
        ticks += passOf[i] != passOf[i - 1] ? 1 : 0;
    // 20 ticks of 50 ms: current within a second.
    EXPECT_LE(ticks, 20u);
    std::printf("%d waiting messages at 50 ms: %zu ticks, the last after %lld ms\n", kBurst, ticks,
                static_cast<long long>(got.times.back()));
}

// A large message's storage goes back after its tick: each subscriber of a
// front panel would otherwise keep the largest message it ever took.
TEST_F(ZmqQtListenerBaseTest, ALargeMessagesStorageIsGivenBackAfterItsTick)
{
    cZmqQtListenerBase listener;
    Collector got(listener);
    ASSERT_NO_FATAL_FAILURE(MakeReady(listener, got, [&] { mPub.Publish("Ready", "{}"); }, Endpoint()));
    const std::string large(200 * 1024, 'x');
    size_t sizeSeen = 0;
    QObject::connect(&listener, &cZmqQtListenerBase::sigMessageReceived, &listener,
                     [&](const MqMessage* m) { sizeSeen = m->FrameSize(1); }, Qt::DirectConnection);
    ASSERT_TRUE(mPub.Publish("MsgLarge", large));
    listener.StartPolling(10);
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return !got.topics.empty(); }, Ms(10000)));
    EXPECT_EQ(sizeSeen, large.size());
    EXPECT_LT(listener.HeldMessageBytes(), 64u * 1024u);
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
