#pragma once
// A process test that runs one long-running program of the unit on its
// simulated board, in a run root of its own, with the log sink and the
// heartbeat monitor it reports to (started by the test, which knows their
// options) and a folder for the front panels' probe.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SimBoard.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class cProgramOnBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mRoot.Ok()) << mRoot.Error();
        mProbe = mRoot.Path() + "/probe";
        ASSERT_EQ(std::system(("mkdir -p " + mProbe).c_str()), 0);
    }
    void TearDown() override
    {
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(testsupport::Millis(10000));
    }

    void MakeBoard(const char* board)
    {
        std::string error;
        ASSERT_TRUE(testsupport::cSimBoard::CreateDefault(board, &error)) << board << ": " << error;
    }

    testsupport::cTestRunRoot mRoot;
    std::string mProbe;
    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mHbMon;
    testsupport::cProcess mProgram;
};
