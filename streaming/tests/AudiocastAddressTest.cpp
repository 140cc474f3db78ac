// Audiocast on a board whose interface has no address yet: it says so as a
// Critical record of the unit's log, keeps waiting, and an interrupt during
// the wait ends it cleanly. Runs in the loopback sandbox, which has no eth0.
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

TEST_F(AudiocastAddressTest, WaitsForTheInterfacesAddressWithACriticalRecordAndEndsOnAnInterrupt)
{
    ASSERT_TRUE(mProgram.Start({AUDIOCAST_PROGRAM, "-c", mRunRoot.Path() + "/none.json", "-i", "1"}))
        << mProgram.StartError();
    const auto record = mSink.WaitFor(
        [](const SinkRecord& r) {
            const auto parts = SplitSinkMessage(r.message);
            return parts && parts->hasCallSite && parts->text == "Failed to get IP for eth0 @ slot 0.";
        },
        Millis(20000));
    ASSERT_TRUE(record) << mProgram.Describe();
    EXPECT_EQ(record->name, "Audioc"); // the logger keeps six characters of a name
    EXPECT_EQ(record->level, 50); // Critical
    EXPECT_TRUE(mProgram.Running());

    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(Millis(10000));
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
}

} // namespace
