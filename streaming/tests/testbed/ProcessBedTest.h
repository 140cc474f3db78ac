#pragma once
// The fixture of a publisher's process test: a run root with the stand-in
// media server started for it (StartProcessBed), in the sandbox's veth mode
// (the test is skipped elsewhere), and the program under test, stopped
// before the server at the test's end.

#include "testbed/StreamBed.h"

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace streamtest {

class cProcessBedTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_VETH_SANDBOX();
        std::string error;
        ASSERT_TRUE(StartProcessBed(mRunRoot.Path(), &mCerts, &mServer, &mConfig, &error)) << error;
    }

    void TearDown() override
    {
        mProgram.Stop(testsupport::Millis(10000));
        mServer.Stop();
    }

    streampeer::cServerCertificates mCerts;
    streampeer::cMediaServerStandIn mServer;
    std::string mConfig; // the publishers' configuration, trusting the bed's certificates
    testsupport::cProcess mProgram;
};

} // namespace streamtest
