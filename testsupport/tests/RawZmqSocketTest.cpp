/*
 * Sends and receives multipart messages over plain ZeroMQ sockets on ipc endpoints, with each
 * message held as a vector of frames. An empty vector from Recv means that nothing arrived in the
 * time given. The push and pull tests bind before they connect and compare whole messages, while
 * the publisher has to resend until its subscriber is known.
 */
#include "testsupport/RawZmqSocket.h"

#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"

#include <gtest/gtest.h>
#include <zmq.h>

using namespace testsupport;
using Frames = std::vector<std::string>;

namespace {

class RawZmqSocketTest : public cRunRootTest
{
};

TEST_F(RawZmqSocketTest, MultipartBinaryMessagesArriveWholeAndInOrder)
{
    cRawZmqSocket pull(ZMQ_PULL);
    cRawZmqSocket push(ZMQ_PUSH);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint("raw.ipc")));
    ASSERT_TRUE(push.Connect(MqIpcEndpoint("raw.ipc")));
    // The explicit length keeps the leading NUL, which would otherwise end the string at once; the
    // empty last frame must survive as well.
    const Frames first{"Topic", std::string("\0\x01\xff", 3), ""};
    const Frames second{"Alone"};
    ASSERT_TRUE(push.Send(first));
    ASSERT_TRUE(push.Send(second));
    EXPECT_EQ(pull.Recv(Millis(5000)), first);
    EXPECT_EQ(pull.Recv(Millis(5000)), second);
}

TEST_F(RawZmqSocketTest, FramesSentWithSendMoreWaitForTheSendThatEndsTheirMessage)
{
    cRawZmqSocket pull(ZMQ_PULL);
    cRawZmqSocket push(ZMQ_PUSH);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint("open.ipc")));
    ASSERT_TRUE(push.Connect(MqIpcEndpoint("open.ipc")));
    ASSERT_TRUE(push.SendMore({"Topic", "first"}));
    ASSERT_TRUE(push.SendMore({"second"}));
    EXPECT_TRUE(pull.Recv(Millis(100)).empty()) << "a message arrived before its last frame";
    ASSERT_TRUE(push.Send({"last"}));
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"Topic", "first", "second", "last"}));
}

TEST_F(RawZmqSocketTest, RecvGivesNothingWhenNothingCame)
{
    cRawZmqSocket pull(ZMQ_PULL);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint("quiet.ipc")));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(pull.Recv(Millis(50)).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(50));
}

TEST_F(RawZmqSocketTest, SubscriberGetsOnlyItsPrefix)
{
    cRawZmqSocket pub(ZMQ_PUB);
    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("pub.ipc")));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint("pub.ipc")));
    ASSERT_TRUE(sub.Subscribe("Hwm"));
    Frames got;
    // The subscription takes a moment to reach the publisher.
    ASSERT_TRUE(ResendUntil(
        [&] {
            // The unwanted topic goes first in each round, so a filter that let it through would
            // show it as the first message received.
            pub.Send({"AppVolume", "{}"});
            pub.Send({"HwmVolume", "{}"});
        },
        [&] { return !(got = sub.Recv(Millis(0))).empty(); }, Millis(5000), Millis(20)));
    EXPECT_EQ(got, (Frames{"HwmVolume", "{}"}));
    // Several rounds may have been sent before the first arrival; the rest are drained until 20 ms
    // pass without one, and none may carry the other topic.
    for (Frames more = sub.Recv(Millis(20)); !more.empty(); more = sub.Recv(Millis(20)))
        EXPECT_EQ(more[0], "HwmVolume");
}

TEST_F(RawZmqSocketTest, BadEndpointsAreRefused)
{
    cRawZmqSocket sock(ZMQ_PUB);
    EXPECT_NE(sock.Handle(), nullptr);
    EXPECT_FALSE(sock.Bind("nonsense"));
    EXPECT_FALSE(sock.Bind("tcp://not an address:1"));
    EXPECT_FALSE(sock.Connect("nonsense"));
}

} // namespace
