#pragma once
// What a process test of the unit's long-running programs starts before
// them: both simulated boards, the log sink and the heartbeat monitor (the
// card's programs beat over TCP).

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SimBoard.h"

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
            std::string error;
            ASSERT_TRUE(testsupport::cSimBoard::CreateDefault(board, &error)) << board << ": " << error;
        }
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        testsupport::cFakeHbMon::Options hb;
        hb.tcpAddress = mqnames::kMainBoardAddress;
        ASSERT_TRUE(mMon.Start(hb)) << mMon.Error();
    }

    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mMon;
};
