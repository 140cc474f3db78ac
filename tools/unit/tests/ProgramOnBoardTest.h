#pragma once
// A process test that runs one long-running program of the unit (its row of
// testsupport/UnitProgram.h) on its simulated board, in a run root of its
// own, with the log sink and the heartbeat monitor it reports to and a
// folder for the front panels' probe.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SimBoard.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqNames.h"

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

    // The program's simulated board (a back end's), the log sink and the
    // heartbeat monitor without its publisher: the test's own peer stands
    // where the program connects to that.
    void StartBed(const testsupport::UnitProgram& p)
    {
        if (!p.panel) {
            std::string error;
            ASSERT_TRUE(testsupport::cSimBoard::CreateDefault(p.board, &error)) << p.board << ": " << error;
        }
        testsupport::cFakeHbMon::Options hb;
        hb.tcpAddress = p.MonitorOverTcp() ? mqnames::kMainBoardAddress : "";
        hb.publisher = false;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mHbMon.Start(hb)) << mHbMon.Error();
    }

    testsupport::cTestRunRoot mRoot;
    std::string mProbe;
    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mHbMon;
    testsupport::cProcess mProgram;
};
