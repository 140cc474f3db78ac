/*
 * Checks cZmqQtPublisher over real sockets: a publisher binds an ipc name or a TCP port, a
 * recorder connects to it, and the received frames are compared with those sent. Exchange()
 * repeats a send until something arrives, so its tests do not depend on how fast the connection is
 * made. Other tests cover a publisher that is not bound, a bind that fails, a second bind, and
 * asking for the socket too early.
 */
#include "ZmqQtPublisher.h"

#include "FpMessagingTest.h"
#include "FpPeerRecorder.h"
#include "MqEndpoint.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Wait.h"

#include <zmq.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::cFpPeerRecorder;
using fptest::Ms;
using Frames = std::vector<std::string>;

namespace {

class ZmqQtPublisherTest : public fptest::cFpMessagingTest
{
protected:
    // Publishes with send() until the recorder has a message; its frames.
    Frames Exchange(const std::function<void()>& send)
    {
        // A ZeroMQ publisher drops messages while no subscriber is connected, so a single send
        // could be lost. EXPECT is used because ASSERT cannot return from a function with a
        // result; after a timeout the empty list below makes the caller's comparison fail instead
        // of reading a missing front().
        EXPECT_TRUE(testsupport::ResendUntil(
            send, [&] { return mRecorder.Size() > 0; }, Ms(5000), Ms(20)));
        const auto messages = mRecorder.Messages();
        return messages.empty() ? Frames{} : messages.front().frames;
    }

    cFpPeerRecorder mRecorder;
};

TEST_F(ZmqQtPublisherTest, TopicAndTextTravelAsTwoFramesWithoutTerminators)
{
    cZmqQtPublisher pub;
    pub.InitSocket("TouchdeckPub.ipc");
    ASSERT_TRUE(pub.IsBound());
    ASSERT_TRUE(mRecorder.StartIpc({"TouchdeckPub.ipc"}));
    const Frames got =
        Exchange([&] { pub.sltZmqPublish("FpSwitchVideo", "{\"ShowVideo\":true}"); });
    EXPECT_EQ(got, (Frames{"FpSwitchVideo", "{\"ShowVideo\":true}"}));
}

// Only the first and last of the 56 bytes are non-zero, so a frame cut at a zero byte or short at
// the end would not match.
TEST_F(ZmqQtPublisherTest, BinaryFrameArrivesWhole)
{
    cZmqQtPublisher pub;
    pub.InitSocket("MetaviewPub.ipc");
    ASSERT_TRUE(mRecorder.StartIpc({"MetaviewPub.ipc"}));
    std::string bytes(56, '\0');
    bytes[0] = 'U';
    bytes[55] = '\x7f';
    const Frames got =
        Exchange([&] { pub.PublishBinary("DolbyDecoderStatus", bytes.data(), bytes.size()); });
    EXPECT_EQ(got, (Frames{"DolbyDecoderStatus", bytes}));
}

// With a null address the port is bound on all interfaces; the recorder reaches it through the
// loopback address.
TEST_F(ZmqQtPublisherTest, NullAddressBindsEveryAddress)
{
    const unsigned port = testsupport::FreeTcpPort();
    ASSERT_NE(port, 0u);
    cZmqQtPublisher pub;
    pub.InitSocket(nullptr, std::to_string(port).c_str());
    ASSERT_TRUE(pub.IsBound());
    ASSERT_TRUE(mRecorder.Start({MqTcpEndpoint("127.0.0.1", port)}));
    EXPECT_EQ(Exchange([&] { pub.sltZmqPublish("DolbyZoomPair", "{\"Pair\":0}"); }),
              (Frames{"DolbyZoomPair", "{\"Pair\":0}"}));
}

TEST_F(ZmqQtPublisherTest, UnboundPublisherSendsAndPrintsNothing)
{
    cZmqQtPublisher pub;
    EXPECT_FALSE(pub.IsBound());
    EXPECT_EQ(testsupport::StdoutOf([&] { pub.sltZmqPublish("Switch", "{}"); }), "");
    EXPECT_FALSE(pub.PublishBinary("DolbyDecoderStatus", "x", 1));
}

TEST_F(ZmqQtPublisherTest, FailedBindPrintsOnceAndLaterSendsGoNowhere)
{
    const unsigned port = testsupport::FreeTcpPort();
    ASSERT_NE(port, 0u);
    // Keeps the port occupied for the whole test, so the publisher's own bind to it must fail.
    testsupport::cRawZmqSocket holder(ZMQ_PUB);
    ASSERT_TRUE(holder.Bind(MqTcpEndpoint("127.0.0.1", port)));
    cZmqQtPublisher pub;
    const std::string portText = std::to_string(port);
    EXPECT_EQ(testsupport::StdoutOf([&] { pub.InitSocket("127.0.0.1", portText.c_str()); }),
              "ZEV_ERROR : Failed to bind socket in ZmqQtPublisher.\n");
    EXPECT_FALSE(pub.IsBound());
    EXPECT_EQ(testsupport::StdoutOf([&] { pub.sltZmqPublish("Switch", "{}"); }), "");
}

// The text must be a whole number from 1 to 65535: 65536 is one too many, and "60x2" and " 6002"
// show that neither trailing characters nor a leading space are skipped. Null fails in the same
// way.
TEST_F(ZmqQtPublisherTest, PortTextsThatAreNotAPortFailTheBind)
{
    for (const char* port :
         {"0", "65536", "60x2", "", "-1", " 6002", static_cast<const char*>(nullptr)}) {
        cZmqQtPublisher pub;
        EXPECT_EQ(testsupport::StdoutOf([&] { pub.InitSocket("127.0.0.1", port); }),
                  "ZEV_ERROR : Failed to bind socket in ZmqQtPublisher.\n")
            << (port ? port : "null");
        EXPECT_FALSE(pub.IsBound());
    }
}

// Both recorders are listening before the send, so a publisher still bound to the first name would
// be noticed there. Only the latest address may carry the message.
TEST_F(ZmqQtPublisherTest, SecondInitSocketMovesThePublisher)
{
    cZmqQtPublisher pub;
    pub.InitSocket("first.ipc");
    pub.InitSocket("second.ipc");
    ASSERT_TRUE(pub.IsBound());
    cFpPeerRecorder first;
    ASSERT_TRUE(first.StartIpc({"first.ipc"}));
    ASSERT_TRUE(mRecorder.StartIpc({"second.ipc"}));
    EXPECT_EQ(Exchange([&] { pub.sltZmqPublish("MeterScale", "{\"Scale\":1}"); }),
              (Frames{"MeterScale", "{\"Scale\":1}"}));
    EXPECT_EQ(first.Size(), 0u);
}

TEST_F(ZmqQtPublisherTest, SocketAskedForBeforeInitSocketStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cZmqQtPublisher pub;
    // The call dies in a child process, so pub is still unbound here and can be initialised on the
    // next line.
    EXPECT_DEATH(pub.GetSocketAddr(), "GetSocketAddr: called before it was set up");
    pub.InitSocket("MetaviewPub.ipc");
    EXPECT_NE(pub.GetSocketAddr(), nullptr);
}

} // namespace
