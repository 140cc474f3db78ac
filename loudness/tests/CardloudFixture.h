#pragma once
// Cardloud for meter set 1, cluster 1 as a process in the network sandbox,
// among fakes of the peers its tests share: the log sink, the heartbeat
// monitor on the main board's address, both boards' application servers and
// a recorder of its state socket. A test adds its own peers (StartPeers,
// StopPeers) before the program starts and after it has stopped. SetUp
// returns once the program's first heartbeat arrived.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

namespace testsupport {

class cCardloudFixture : public cRunRootTest
{
protected:
    static constexpr Millis kStartTimeout{10000};
    static constexpr const char* kStateName = "ProbeLc1LoudnessStatePub-m1c1.ipc";

    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        cFakeHbMon::Options hb;
        hb.tcpAddress = mqnames::kMainBoardAddress;
        ASSERT_TRUE(mMon.Start(hb)) << mMon.Error();
        ASSERT_TRUE(mAppServers.Bind({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kAppServerPort),
                                      MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kAppServerPort)}))
            << mAppServers.Error();
        StartPeers();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(mState.Start({MqIpcEndpoint(kStateName)}, {""}));
        ASSERT_TRUE(mProgram.Start({CARDLOUD_PROGRAM, "-m", "1", "-c", "1"})) << mProgram.StartError();
        ASSERT_TRUE(mMon.WaitForBeat("Cardloud1", kStartTimeout)) << mProgram.Describe();
    }

    void TearDown() override
    {
        mProgram.Stop();
        StopPeers();
        mState.Stop();
    }

    virtual void StartPeers() {}
    virtual void StopPeers() {}

    cFakeLogSink mSink;
    cFakeHbMon mMon;
    cTopicPublisher mAppServers;
    cSubRecorder mState;
    cProcess mProgram;
};

} // namespace testsupport
