#include "MqSubscriber.h"

#include "MessageFrames.h"
#include "MqEndpoint.h"
#include "MqPubHandler.h"
#include "MqSock.h"
#include "testsupport/FreePort.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include <zmq.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using testsupport::FreeTcpPort;
using testsupport::cRawZmqSocket;
using testsupport::Millis;

namespace {

class MqSubscriberTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        ASSERT_TRUE(mPub.Bind(MqIpcEndpoint("fpPeer.ipc")));
    }

    // Sends `frames` until the subscriber has a message (ZeroMQ's slow
    // joiner: the subscription takes a moment to reach the publisher) and
    // returns the first one received.
    Frames Exchange(const Frames& frames)
    {
        MqMessage got;
        const bool ok = testsupport::ResendUntil([&] { mPub.Send(frames); },
                                                 [&] { return mSub.TryReceive(&got); },
                                                 Millis(5000), Millis(10));
        EXPECT_TRUE(ok);
        return FramesOf(got);
    }

    // Drains what the resends above left queued.
    void Drain()
    {
        MqMessage dropped;
        while (mSub.Poll(50) && mSub.TryReceive(&dropped)) {
        }
    }

    cRawZmqSocket mPub{ZMQ_PUB};
    MqSubscriber mSub;
};

TEST_F(MqSubscriberTest, ReceivesTopicAndBinaryFramesWhole)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe("MeterData"));
    const std::string peak("\x00\x01\xdc\xd8\x00\x00", 6); // NUL bytes inside
    const Frames sent{"MeterData", peak, std::string(4, '\0')};
    EXPECT_EQ(Exchange(sent), sent);
}

TEST_F(MqSubscriberTest, NothingWaitingLeavesTheMessageAsItWas)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe(""));
    MqMessage message;
    message.Append("kept", 4);
    EXPECT_FALSE(mSub.TryReceive(&message));
    EXPECT_EQ(FramesOf(message), (Frames{"kept"}));
    EXPECT_FALSE(mSub.Poll(0));
}

TEST_F(MqSubscriberTest, OneMessagePerReceiveInSendingOrder)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe("Hwm"));
    Exchange({"HwmReady", "{}"});
    Drain();
    ASSERT_TRUE(mPub.Send({"HwmVolume", "1"}));
    ASSERT_TRUE(mPub.Send({"HwmBalance", "2", "extra"}));
    MqMessage message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(FramesOf(message), (Frames{"HwmVolume", "1"}));
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(FramesOf(message), (Frames{"HwmBalance", "2", "extra"}));
    EXPECT_FALSE(mSub.TryReceive(&message));
}

TEST_F(MqSubscriberTest, SubscriptionsArePrefixes)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe("HwmBalance"));
    Exchange({"HwmBalance", "{}"});
    Drain();
    ASSERT_TRUE(mPub.Send({"HwmVolume", "{}"}));        // not subscribed
    ASSERT_TRUE(mPub.Send({"HwmBalanceNoShow", "{}"})); // begins with the subscription
    MqMessage message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(message.Topic(), "HwmBalanceNoShow");
}

TEST_F(MqSubscriberTest, UnsubscribedTopicStopsArriving)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe("MeterData"));
    ASSERT_TRUE(mSub.Subscribe("Marker"));
    Exchange({"MeterData", "x"});
    Drain();
    ASSERT_TRUE(mSub.Unsubscribe("MeterData"));
    // The unsubscription reaches the publisher after a moment: a round counts
    // when the marker arrives with no meter message before it.
    const bool filtered = testsupport::WaitUntil(
        [&] {
            mPub.Send({"MeterData", "x"});
            mPub.Send({"Marker", ""});
            MqMessage message;
            bool sawMeter = false;
            while (mSub.Poll(1000) && mSub.TryReceive(&message)) {
                if (message.Topic() == "Marker")
                    return !sawMeter;
                sawMeter = true;
            }
            return false;
        },
        Millis(5000), Millis(10));
    EXPECT_TRUE(filtered);
}

TEST_F(MqSubscriberTest, ConnectsOverTcp)
{
    const unsigned port = testsupport::FreeTcpPort();
    ASSERT_NE(port, 0u);
    cRawZmqSocket tcpPub(ZMQ_PUB);
    ASSERT_TRUE(tcpPub.Bind(MqTcpEndpoint("127.0.0.1", port)));
    ASSERT_TRUE(mSub.ConnectTcp("127.0.0.1", port));
    ASSERT_TRUE(mSub.Subscribe("DolbyZoomPair"));
    MqMessage got;
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            tcpPub.Send({"DolbyZoomPair", "{\"Pair\":3}"});
        },
        [&] { return mSub.TryReceive(&got); }, Millis(5000), Millis(10)));
    EXPECT_EQ(FramesOf(got), (Frames{"DolbyZoomPair", "{\"Pair\":3}"}));
}

TEST_F(MqSubscriberTest, PollWaitsForAMessageWithinItsTimeout)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe(""));
    Exchange({"Ready"});
    Drain();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mSub.Poll(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(45));
    ASSERT_TRUE(mPub.Send({"Now"}));
    EXPECT_TRUE(mSub.Poll(5000));
}

TEST_F(MqSubscriberTest, RefusedArguments)
{
    EXPECT_FALSE(mSub.Connect(nullptr));
    EXPECT_FALSE(mSub.Connect("nonsense"));
    EXPECT_FALSE(mSub.Connect("tcp://"));
    EXPECT_FALSE(mSub.ConnectIpc(nullptr));
    EXPECT_FALSE(mSub.ConnectTcp(nullptr, 2000));
    EXPECT_FALSE(mSub.ConnectTcp("127.0.0.1", 0));
    EXPECT_FALSE(mSub.Subscribe(nullptr));
    EXPECT_FALSE(mSub.Unsubscribe(nullptr));
    EXPECT_FALSE(mSub.Subscribe(std::string(kMqTopicRowSize, 'T').c_str()));
    EXPECT_TRUE(mSub.Subscribe(std::string(kMqTopicRowSize - 1, 'T').c_str()));
    EXPECT_FALSE(mSub.TryReceive(nullptr));
}

TEST_F(MqSubscriberTest, TopicRowsWithoutTerminatorAreSkipped)
{
    char rows[3][kMqTopicRowSize] = {"Switch", {}, "MeterScale"};
    memset(rows[1], 'X', kMqTopicRowSize); // no terminator
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    EXPECT_FALSE(mSub.SubscribeRows(rows, 3));
    Exchange({"Switch", "{}"});
    Drain();
    ASSERT_TRUE(mPub.Send({"MeterScale", "{\"Scale\":1}"}));
    MqMessage message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(message.Topic(), "MeterScale");
}

struct CopyCase
{
    const char* name;
    size_t frame;
    size_t size;
    bool copied;
};

class CopyFrame : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyFrame, ChecksTheFrameHoldsWhatIsAskedFor)
{
    MqMessage message;
    message.Append("Topic", 5);
    const uint8_t four[4] = {0x78, 0x56, 0x34, 0x12};
    message.Append(four, sizeof four);
    uint8_t buffer[8];
    memset(buffer, 0xEE, sizeof buffer);
    const CopyCase& c = GetParam();
    EXPECT_EQ(message.CopyFrame(c.frame, buffer, c.size), c.copied);
    for (size_t i = 0; i < sizeof buffer; ++i) {
        const bool written = c.copied && i < c.size;
        EXPECT_EQ(buffer[i], written ? four[i] : 0xEE) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CopyFrame,
    ::testing::Values(CopyCase{"Exact", 1, 4, true}, CopyCase{"Prefix", 1, 2, true},
                      CopyCase{"LongerThanFrame", 1, 5, false},
                      CopyCase{"NoSuchFrame", 2, 1, false}, CopyCase{"Empty", 1, 0, true}),
    [](const ::testing::TestParamInfo<CopyCase>& row) { return std::string(row.param.name); });

TEST(MqSubscriberMessage, FramesBeyondTheLimitAreDroppedAndReported)
{
    MqMessage message;
    for (size_t i = 0; i <= MqMessage::kMaxFrames; ++i)
        message.Append("f", 1);
    EXPECT_EQ(message.FrameCount(), MqMessage::kMaxFrames);
    EXPECT_TRUE(message.Truncated());
    EXPECT_EQ(message.Frame(MqMessage::kMaxFrames), "");
    message.Clear();
    EXPECT_EQ(message.FrameCount(), 0u);
    EXPECT_FALSE(message.Truncated());
}

} // namespace

namespace {

TEST_F(MqSubscriberTest, ReceivesTheCoresBinaryMessages)
{
    MqSock_t* sock = MqPubHandler::BindMqOverIpc("decoder.ipc", nullptr);
    ASSERT_NE(sock, nullptr);
    ASSERT_TRUE(mSub.ConnectIpc("decoder.ipc"));
    ASSERT_TRUE(mSub.Subscribe("DolbyDecoderStatus"));
    const std::string record("Decoding\0\0\0\0\0\0\0\0E", 17);
    const MqBytes frame{record.data(), record.size()};
    MqMessage got;
    EXPECT_TRUE(testsupport::ResendUntil(
        [&] { EXPECT_TRUE(MqPubHandler::SendBinaryFrames(sock, "DolbyDecoderStatus", &frame, 1)); },
        [&] { return mSub.TryReceive(&got); }, Millis(5000), Millis(10)));
    EXPECT_EQ(FramesOf(got), (Frames{"DolbyDecoderStatus", record}));
    MqPubHandler::DestroyMq(&sock);
}

} // namespace

// --- what a peer can make a subscriber hold ----------------------------------

namespace {

// A publisher of our own bound to `endpoint`, and a subscriber to it, both
// set up.
struct PeerAndSubscriber
{
    explicit PeerAndSubscriber(const std::string& endpoint, int sendHwm = 1000)
    {
        EXPECT_EQ(zmq_setsockopt(pub.Handle(), ZMQ_SNDHWM, &sendHwm, sizeof sendHwm), 0);
        EXPECT_TRUE(pub.Bind(endpoint));
        EXPECT_TRUE(sub.Subscribe(""));
        EXPECT_TRUE(sub.Connect(endpoint.c_str()));
    }
    // Sends a new "Ping<n>" until it arrives; the topics other than pings
    // that came before it in *before.
    bool PingThrough(Frames* before = nullptr, Millis timeout = Millis(5000))
    {
        const std::string ping = "Ping" + std::to_string(++pings);
        MqMessage got;
        return testsupport::ResendUntil([&] { pub.Send({ping}); },
                                        [&] {
                                            while (sub.TryReceive(&got)) {
                                                if (got.Topic() == ping)
                                                    return true;
                                                if (before != nullptr && got.Topic().rfind("Ping", 0) != 0)
                                                    before->push_back(got.Topic());
                                            }
                                            return false;
                                        },
                                        timeout, Millis(20));
    }
    int pings = 0;
    cRawZmqSocket pub{ZMQ_PUB};
    MqSubscriber sub;
};

struct FrameLimitCase
{
    const char* endpoint; // the writer is named by the endpoint
    size_t frameBytes;
    bool arrives;
};

class FrameLimitOfTheWriter : public MqSubscriberTest, public ::testing::WithParamInterface<FrameLimitCase>
{
};

} // namespace

// The application server's presets may come near a megabyte; every other
// writer's documents are of a few kilobytes, and a peer sending a frame far
// past that loses its connection instead of being held (libzmq ends the
// subscriber's connection to that endpoint; the publisher sees it go).
TEST_P(FrameLimitOfTheWriter, AFrameOverTheEndpointsLimitIsRefusedWithItsConnection)
{
    const FrameLimitCase& c = GetParam();
    PeerAndSubscriber peer(MqIpcEndpoint(c.endpoint));
    cRawZmqSocket events(ZMQ_PAIR);
    const std::string monitor = "inproc://frame-limit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                c.endpoint + std::to_string(c.frameBytes);
    ASSERT_EQ(zmq_socket_monitor(peer.pub.Handle(), monitor.c_str(), ZMQ_EVENT_DISCONNECTED), 0);
    ASSERT_TRUE(events.Connect(monitor));
    ASSERT_TRUE(peer.PingThrough());
    ASSERT_TRUE(peer.pub.Send({"Big", std::string(c.frameBytes, 'x')}));
    if (c.arrives) {
        Frames before;
        ASSERT_TRUE(peer.PingThrough(&before));
        EXPECT_EQ(before, Frames{"Big"}) << c.endpoint;
    } else {
        EXPECT_FALSE(events.Recv(Millis(5000)).empty()) << c.endpoint << ": the connection stayed";
        // Only the resent pings came before the drop.
        MqMessage got;
        while (peer.sub.TryReceive(&got))
            EXPECT_EQ(got.Topic().rfind("Ping", 0), 0u) << got.Topic();
    }
    (void)zmq_socket_monitor(peer.pub.Handle(), nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FrameLimitOfTheWriter,
    ::testing::Values(FrameLimitCase{"appServer.ipc", 900 * 1024, true},
                      FrameLimitCase{"appServer.ipc", 2 * 1024 * 1024, false},
                      FrameLimitCase{"hwmStatesPub.ipc", 200 * 1024, true},
                      FrameLimitCase{"hwmStatesPub.ipc", 900 * 1024, false},
                      FrameLimitCase{"TouchdeckPub.ipc", 900 * 1024, false},
                      FrameLimitCase{"dlbMetadataPub.ipc", 200 * 1024, false}),
    [](const ::testing::TestParamInfo<FrameLimitCase>& row) { return "Case" + std::to_string(row.index); });

struct DroppedCase
{
    const char* name;
    bool tcp;
};

class ADroppedConnection : public MqSubscriberTest, public ::testing::WithParamInterface<DroppedCase>
{
};

// libzmq ends a connection whose peer sends a frame over the limit and,
// unlike when a peer leaves, never makes it again: the subscriber would hear
// nothing more from that endpoint until restarted. The connection comes
// back, with its subscriptions, and the messages sent after the refused one
// arrive; a peer that does it again is refused again and comes back again.
TEST_P(ADroppedConnection, ComesBackAfterAFrameOverTheLimit)
{
    testsupport::cLogCapture log;
    const std::string endpoint = GetParam().tcp ? "tcp://127.0.0.1:" + std::to_string(FreeTcpPort())
                                                : MqIpcEndpoint("hwmStatesPub.ipc");
    PeerAndSubscriber peer(endpoint);
    ASSERT_TRUE(peer.PingThrough());
    const std::string overLimit(kMqDocumentLimits.maxFrame + 1, 'x');
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(peer.pub.Send({"Big", overLimit}));
        Frames before;
        ASSERT_TRUE(peer.PingThrough(&before, Millis(15000))) << endpoint << ": silent after refusal " << round;
        EXPECT_EQ(before, Frames{}) << endpoint;
    }
    EXPECT_GE(log.Count("ended on a protocol error"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, ADroppedConnection,
                         ::testing::Values(DroppedCase{"Ipc", false}, DroppedCase{"Tcp", true}),
                         [](const ::testing::TestParamInfo<DroppedCase>& row) { return row.param.name; });

// A peer that sends faster than the program reads fills one connection's
// queue only up to its high-water mark: libzmq then stops reading from that
// peer, whose own queue (here one message) drops the rest. Without a mark
// all 200 documents of 200 KiB (40 MB) would wait in the subscriber.
TEST_F(MqSubscriberTest, APeerFloodingANonReadingSubscriberQueuesABoundedNumberOfMessages)
{
#if defined(__SANITIZE_THREAD__)
    // Not a question of threads, and minutes of CPU under ThreadSanitizer's
    // instrumented copies; the other builds run it.
    GTEST_SKIP() << "a 40 MB flood is left to the builds without ThreadSanitizer";
#endif
    PeerAndSubscriber peer(MqIpcEndpoint("hwmStatesPub.ipc"), 1);
    ASSERT_TRUE(peer.PingThrough());
    constexpr int kSent = 200;
    const std::string document(200 * 1024, 'd');
    for (int i = 0; i < kSent; ++i)
        ASSERT_TRUE(peer.pub.Send({"Doc", document}));
    Frames queued;
    ASSERT_TRUE(peer.PingThrough(&queued));
    // The mark, the peer's one, and what the kernel's socket buffer holds.
    EXPECT_LT(queued.size(), 100u);
    EXPECT_GT(queued.size(), 0u);
}

TEST(MqSubscriberMessage, TrimGivesBackWhatALargeMessageLeftAndKeepsWhatUsualOnesUse)
{
    MqMessage message;
    message.Append("Topic", 5);
    message.Append(std::string(64, 'a').data(), 64);
    message.Trim();
    const size_t usual = message.HeldBytes();
    EXPECT_EQ(message.FrameCount(), 0u);

    const std::string large(1024 * 1024, 'b');
    message.Append("Topic", 5);
    message.Append(large.data(), large.size());
    for (int i = 0; i < 1000; ++i)
        message.Append("f", 1);
    EXPECT_GE(message.HeldBytes(), large.size());
    message.Trim();
    EXPECT_EQ(message.FrameCount(), 0u);
    EXPECT_LE(message.HeldBytes(), MqMessage::kKeepFrames * MqMessage::kKeepFrameBytes);
    EXPECT_LT(message.HeldBytes(), 64u * 1024u);
    EXPECT_GE(message.HeldBytes(), usual - 64); // the small frames keep their slots
}
