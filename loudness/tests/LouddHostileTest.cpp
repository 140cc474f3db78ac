// Loudd for meter set 2 (results on TCP 2302) in the network sandbox under a
// flood from hostile peers: subscriptions of 32 KiB sent to its result
// publisher and documents of 20 MB sent to its subscriber. Each such peer is
// dropped (and the drop logged) while the program's resident memory stays
// where it was and it goes on serving its other peers.

#include "RawBlockSource.h"
#include "RecordedLoudness.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>
#include <zmq.h>

#include <cstdio>
#include <string>

using namespace testsupport;

namespace {

constexpr Millis kLouddHostileTimeout(10000);
constexpr int kMeterSet = 2;

class LouddHostileTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mMon.Start()) << mMon.Error();
        ASSERT_TRUE(mAppServer.Bind({MqIpcEndpoint(mqnames::kAppServer)})) << mAppServer.Error();
        ASSERT_TRUE(mHwm.Bind({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort)}))
            << mHwm.Error();
        ASSERT_TRUE(mRaw.Start("hwmProbeLuDataPub-2.ipc", "IOMXLoudnessDspData_2"));
        ASSERT_TRUE(mData.Start({ResultEndpoint()}, {mqnames::kTopicLoudnessData}));
        ASSERT_TRUE(mProgram.Start({LOUDD_PROGRAM, "-m", std::to_string(kMeterSet)})) << mProgram.StartError();
        ASSERT_TRUE(mSink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", kLouddHostileTimeout))
            << mProgram.Describe();
    }

    void TearDown() override
    {
        mProgram.Stop();
        mRaw.Stop();
        mData.Stop();
    }

    static std::string ResultEndpoint()
    {
        return MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + kMeterSet);
    }

    static std::string HwmTopic(const char* base) { return "IOMX" + std::string(base) + "_2"; }

    // Cluster selection and START until records come: both of the program's
    // sockets serve their peers.
    bool Serves()
    {
        const std::string selection = R"({"ClusterId":4,"MeterSet":2})";
        const size_t before = mData.Size();
        return ResendUntil(
            [&] {
                mAppServer.PublishJson(mqnames::kTopicMXProbeInputDataCmd, R"({"Enable":true})");
                mHwm.PublishJson(HwmTopic(mqnames::kTopicHwmSetLoudnessCluster), selection);
                mHwm.PublishJson(HwmTopic(mqnames::kTopicHwmLoudnessCmd), R"({"Command":"Start","MeterSet":2})");
            },
            [&] { return mData.Size() > before + 2; }, kLouddHostileTimeout, Millis(1500));
    }

    size_t Drops(const std::string& endpoint) const
    {
        return mSink.Count([&](const SinkRecord& r) {
            return r.message.find("Connection on " + endpoint + " dropped") != std::string::npos;
        });
    }

    cFakeLogSink mSink;
    cFakeHbMon mMon;
    cTopicPublisher mAppServer;
    cTopicPublisher mHwm;
    cRawBlockSource mRaw;
    cSubRecorder mData;
    cProcess mProgram;
};

TEST_F(LouddHostileTest, OversizedSubscriptionsAndDocumentsAreDroppedAndMemoryStaysFlat)
{
    ASSERT_TRUE(Serves()) << mProgram.Describe();
    const long before = StatusKb(mProgram.Pid(), "VmRSS");
    ASSERT_GT(before, 0);

    // A peer subscribes 40 distinct topics of 32 KiB (a subscription is a
    // message to the publisher); libzmq resends them on every reconnect, so
    // the flood goes on for as long as the peer lives.
    cRawZmqSocket peer(ZMQ_SUB);
    for (int i = 0; i < 40; ++i) {
        std::string topic(32 * 1024, 'L');
        topic.replace(0, 8, "flood" + std::to_string(100 + i));
        ASSERT_EQ(zmq_setsockopt(peer.Handle(), ZMQ_SUBSCRIBE, topic.data(), topic.size()), 0);
    }
    ASSERT_TRUE(peer.Connect(ResultEndpoint()));
    // Documents of 20 MB on a topic the program reads.
    const std::string hugeDocument(20 << 20, ' ');
    const std::string hwmEndpoint = MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort);
    const long grown = 64 * 1024; // kB: what either flood alone made it hold before
    const bool dropped = ResendUntil(
        [&] { mHwm.PublishJson(HwmTopic(mqnames::kTopicHwmLoudnessCmd), hugeDocument); },
        [&] {
            return (Drops(ResultEndpoint()) > 0 && Drops(hwmEndpoint) > 0) ||
                   StatusKb(mProgram.Pid(), "VmRSS") - before > grown;
        },
        kLouddHostileTimeout, Millis(500));
    const long after = StatusKb(mProgram.Pid(), "VmRSS");
    std::printf("Loudd resident memory: %ld kB before the flood, %ld kB after\n", before, after);

    EXPECT_TRUE(dropped) << "neither the drops were logged nor did memory grow";
    EXPECT_GT(Drops(ResultEndpoint()), 0u) << "no drop of a subscriber logged";
    EXPECT_GT(Drops(hwmEndpoint), 0u) << "no drop of a publisher logged";
    EXPECT_LT(after - before, 16 * 1024) << "resident memory went from " << before << " kB to " << after << " kB";
    EXPECT_TRUE(Serves()) << "no records after the flood\n" << mProgram.Describe();
    EXPECT_TRUE(mProgram.Running());
}

} // namespace
