// Audiocast on a board whose interface has no address yet: it says so as a
// Critical line of the unit's logger on standard error, keeps waiting, and an
// interrupt during the wait ends it cleanly. Like Cardcast it keeps out of
// the unit's log sink: a sink that listens gets nothing from it. Runs in the
// loopback sandbox, which has no eth0.
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace testsupport;

namespace {

class AudiocastAddressTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
    }
    void TearDown() override { mProgram.Stop(Millis(10000)); }

    cFakeLogSink mSink;
    cProcess mProgram;
};

TEST_F(AudiocastAddressTest, WaitsForTheInterfacesAddressWithACriticalLineAndEndsOnAnInterrupt)
{
    ASSERT_TRUE(mProgram.Start({AUDIOCAST_PROGRAM, "-c", mRunRoot.Path() + "/none.json", "-i", "1"}))
        << mProgram.StartError();
    // "<colour><ms>|Audioc|CRITICAL|AudiocastMain.cpp|<line>|"<text>"": the
    // logger keeps six characters of the name.
    ASSERT_TRUE(mProgram.WaitForOutput("|Audioc|CRITICAL|AudiocastMain.cpp|", Millis(20000), cProcess::Stream::Stderr))
        << mProgram.Describe();
    EXPECT_TRUE(mProgram.WaitForOutput("|\"Failed to get IP for eth0 @ slot 0.\"", Millis(0), cProcess::Stream::Stderr))
        << mProgram.Describe();
    EXPECT_TRUE(mProgram.Running());

    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(Millis(10000));
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    // Whatever it had sent would be here by now (its socket lingers 200 ms).
    EXPECT_FALSE(mSink.WaitFor([](const SinkRecord&) { return true; }, Millis(2000)))
        << "Audiocast wrote to the unit's log sink";
}

} // namespace
