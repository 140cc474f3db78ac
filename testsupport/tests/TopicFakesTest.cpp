// The generic stand-ins of outside publishers and subscribers: what the
// topic publisher sends, the recorder keeps, frame for frame and binary-safe,
// for the topics it subscribed only.

#include "testsupport/FreePort.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

class TopicFakesTest : public cRunRootTest
{
};

TEST_F(TopicFakesTest, RecorderKeepsEveryFrameOfTheSubscribedTopicsOnly)
{
    cTopicPublisher pub;
    ASSERT_TRUE(pub.Bind({MqIpcEndpoint("a.ipc"), MqIpcEndpoint("b.ipc")})) << pub.Error();
    cSubRecorder rec;
    ASSERT_TRUE(rec.Start({MqIpcEndpoint("b.ipc")}, {"Keep"}));
    const std::string binary("\0\x01\xff", 3);
    // The subscription takes a moment to reach the publisher.
    ASSERT_TRUE(ResendUntil([&] { pub.Publish("KeepMe", {binary, ""}); }, [&] { return rec.Size() > 0; },
                            Millis(5000), Millis(10)));
    const size_t before = rec.Size();
    pub.PublishJson("Other", "{}");
    pub.PublishJson("Keep", "{\"n\":1}");
    auto json = rec.WaitFor([](const Received_t& r) { return r.Topic() == "Keep"; }, Millis(5000), before);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->frames, (std::vector<std::string>{"Keep", "{\"n\":1}"}));
    EXPECT_EQ(rec.Messages().front().frames, (std::vector<std::string>{"KeepMe", binary, ""}));
    EXPECT_EQ(rec.Count([](const Received_t& r) { return r.Topic() == "Other"; }), 0u);
}

TEST_F(TopicFakesTest, RefusalsAreReported)
{
    // A TCP port holds one binder (a local endpoint would be taken over).
    const std::string endpoint = MqTcpEndpoint("127.0.0.1", FreeTcpPort());
    cTopicPublisher first;
    ASSERT_TRUE(first.Bind({endpoint}));
    cTopicPublisher second;
    EXPECT_FALSE(second.Bind({endpoint}));
    EXPECT_NE(second.Error().find(endpoint), std::string::npos) << second.Error();
    cTopicPublisher unbound;
    EXPECT_FALSE(unbound.PublishJson("T", "{}"));
    cSubRecorder rec;
    EXPECT_FALSE(rec.Start({"nonsense://x"}, {""}));
}

} // namespace
