#pragma once
// What a process test of the unit's long-running programs starts before
// them: both simulated boards, the log sink and the heartbeat monitor (the
// card's programs beat over TCP). The including test defines SIMBOARD_EXE.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include "MqNames.h"

#include <gtest/gtest.h>

#include <string>

class cBoardsBedTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        for (const char* board : {"main", "card"}) {
            const std::string made =
                testsupport::OutputOf({SIMBOARD_EXE, "--board", board, "create", "--no-access-log"});
            ASSERT_NE(made.find(std::string("/run/shm/sim/") + board + ".board"), std::string::npos) << made;
        }
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        testsupport::cFakeHbMon::Options hb;
        hb.tcpAddress = mqnames::kMainBoardAddress;
        ASSERT_TRUE(mMon.Start(hb)) << mMon.Error();
    }

    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mMon;
};
