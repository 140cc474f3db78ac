#include "MqSubscriber.h"

#include "MqEndpoint.h"
#include "MqPubHandler.h"
#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include <zmq.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using testsupport::cRawZmqSocket;
using testsupport::Millis;
using Frames = std::vector<std::string>;

namespace {

// The topic, then the frames after it.
Frames FramesOf(const MqMessage_t& message)
{
    Frames frames{message.topic};
    for (size_t i = 0; i < message.frames.Count(); ++i)
        frames.push_back(message.frames.Bytes(i));
    return frames;
}

class MqSubscriberTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        ASSERT_TRUE(mSub.IsValid());
        ASSERT_TRUE(mPub.Bind(MqIpcEndpoint("fpPeer.ipc")));
    }

    // Sends `frames` until the subscriber has a message (ZeroMQ's slow
    // joiner: the subscription takes a moment to reach the publisher) and
    // returns the first one received.
    Frames Exchange(const Frames& frames)
    {
        MqMessage_t got;
        const bool ok = testsupport::ResendUntil([&] { mPub.Send(frames); },
                                                 [&] { return mSub.TryReceive(&got); },
                                                 Millis(5000), Millis(10));
        EXPECT_TRUE(ok);
        return FramesOf(got);
    }

    // Drains what the resends above left queued.
    void Drain()
    {
        MqMessage_t dropped;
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
    MqMessage_t message;
    message.topic = "kept";
    ASSERT_TRUE(message.frames.Append("frame", 5));
    EXPECT_FALSE(mSub.TryReceive(&message));
    EXPECT_EQ(FramesOf(message), (Frames{"kept", "frame"}));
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
    MqMessage_t message;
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
    MqMessage_t message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(message.topic, "HwmBalanceNoShow");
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
            MqMessage_t message;
            bool sawMeter = false;
            while (mSub.Poll(1000) && mSub.TryReceive(&message)) {
                if (message.topic == "Marker")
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
    MqMessage_t got;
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
    MqMessage_t message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(message.topic, "MeterScale");
}

TEST_F(MqSubscriberTest, FramesBeyondTheLimitAreDroppedAndReported)
{
    ASSERT_TRUE(mSub.ConnectIpc("fpPeer.ipc"));
    ASSERT_TRUE(mSub.Subscribe("Many"));
    Exchange({"ManyReady"});
    Drain();
    Frames many{"Many"};
    for (size_t i = 0; i <= MqSubscriber::kMaxFrames; ++i)
        many.push_back(std::to_string(i));
    ASSERT_TRUE(mPub.Send(many));
    ASSERT_TRUE(mPub.Send({"Many", "after"}));
    MqMessage_t message;
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(message.frames.Count(), MqSubscriber::kMaxFrames);
    EXPECT_TRUE(message.truncated);
    EXPECT_EQ(message.frames.Bytes(MqSubscriber::kMaxFrames - 1),
              std::to_string(MqSubscriber::kMaxFrames - 1));
    // The dropped frames do not leak into the next message.
    ASSERT_TRUE(mSub.Poll(5000));
    ASSERT_TRUE(mSub.TryReceive(&message));
    EXPECT_EQ(FramesOf(message), (Frames{"Many", "after"}));
    EXPECT_FALSE(message.truncated);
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
    MqMessage_t got;
    EXPECT_TRUE(testsupport::ResendUntil(
        [&] { EXPECT_TRUE(MqPubHandler::SendBinaryFrames(sock, "DolbyDecoderStatus", &frame, 1)); },
        [&] { return mSub.TryReceive(&got); }, Millis(5000), Millis(10)));
    EXPECT_EQ(FramesOf(got), (Frames{"DolbyDecoderStatus", record}));
    MqPubHandler::DestroyMq(&sock);
}

} // namespace
