// The hand-written wire of the hostile publisher, read by plain libzmq: a
// SUB socket connects, completes the handshake and takes whole messages;
// the frames of a message left open are held until its last arrives, and a
// frame over the subscriber's limit ends the connection.

#include "testsupport/RawZmtpPublisher.h"

#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"

#include "MqEndpoint.h"

#include <gtest/gtest.h>
#include <zmq.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace testsupport;
using Frames = std::vector<std::string>;

namespace {

class RawZmtpPublisherTest : public cRunRootTest
{
};

struct EndpointCase
{
    const char* name;
    bool tcp;
};

class RawZmtpPublisherEndpoints : public RawZmtpPublisherTest, public ::testing::WithParamInterface<EndpointCase>
{
};

TEST_P(RawZmtpPublisherEndpoints, ASubscriberTakesWholeMessagesAndWaitsForTheLastFrame)
{
    const std::string endpoint =
        GetParam().tcp ? "tcp://127.0.0.1:" + std::to_string(FreeTcpPort()) : MqIpcEndpoint("zmtp.ipc");
    cRawZmtpPublisher pub;
    ASSERT_TRUE(pub.Listen(endpoint)) << endpoint;
    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe("Topic"));
    ASSERT_TRUE(sub.Connect(endpoint));
    ASSERT_TRUE(pub.Accept(Millis(5000)));
    const Frames whole{"Topic", std::string(300, '\x01'), ""}; // a long frame, an empty one
    ASSERT_TRUE(pub.Send(whole));
    EXPECT_EQ(sub.Recv(Millis(5000)), whole);
    ASSERT_TRUE(pub.SendMore({"TopicOpen", "first"}));
    EXPECT_TRUE(sub.Recv(Millis(100)).empty()) << "a message arrived before its last frame";
    ASSERT_TRUE(pub.Send({"last"}));
    EXPECT_EQ(sub.Recv(Millis(5000)), (Frames{"TopicOpen", "first", "last"}));
}

INSTANTIATE_TEST_SUITE_P(Transports, RawZmtpPublisherEndpoints,
                         ::testing::Values(EndpointCase{"Ipc", false}, EndpointCase{"Tcp", true}),
                         [](const ::testing::TestParamInfo<EndpointCase>& info) { return info.param.name; });

TEST_F(RawZmtpPublisherTest, AFrameOverTheSubscribersLimitEndsTheConnection)
{
    const std::string endpoint = MqIpcEndpoint("zmtp-limit.ipc");
    cRawZmtpPublisher pub;
    ASSERT_TRUE(pub.Listen(endpoint));
    cRawZmqSocket sub(ZMQ_SUB);
    const int64_t limit = 1024;
    ASSERT_EQ(zmq_setsockopt(sub.Handle(), ZMQ_MAXMSGSIZE, &limit, sizeof limit), 0);
    ASSERT_TRUE(sub.Subscribe(""));
    ASSERT_TRUE(sub.Connect(endpoint));
    ASSERT_TRUE(pub.Accept(Millis(5000)));
    // The subscriber closes at the frame's header; the sends then fail.
    const std::string big(1 << 20, 'x');
    bool sending = pub.SendMore({"Big"});
    for (int i = 0; i < 64 && sending; ++i)
        sending = pub.SendMore({big});
    EXPECT_FALSE(sending);
    EXPECT_TRUE(sub.Recv(Millis(100)).empty());
}

} // namespace
