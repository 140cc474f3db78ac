// The bring-up tools' register access on a simulated board: whole-word
// requests 0 and 1 of /dev/zynq_fpga, failures with the driver's errno.

#include "RegisterDriver.h"
#include "testsupport/BoardProfile.h"
#include "testsupport/SimBoardTest.h"

#include "SimImageLayout.h"

#include <gtest/gtest.h>

#include <cerrno>

using testsupport::SimAccess_t;

namespace {

class RegisterDriverTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        cSimBoardTest::SetUp();
        UseBoard(testsupport::MainProfile(""));
    }
};

TEST_F(RegisterDriverTest, ReadsAndWritesWholeWords)
{
    cRegisterDriver driver;
    ASSERT_EQ(driver.Open(), 0);
    // Taken after Open, so that the comparison below covers just the requests this test makes from
    // here on.
    const uint64_t since = mBoard.Image().NextSeq();
    uint32_t value = 0;
    EXPECT_EQ(driver.Write(20, 0xA5A5F00Fu), 0);
    EXPECT_EQ(driver.Read(20, &value), 0);
    EXPECT_EQ(value, 0xA5A5F00Fu);
    EXPECT_EQ(driver.Read(1, &value), 0);
    EXPECT_EQ(value, 0x24031500u) << "the default board's logic version";
    // The log must match in order and in number: one request for each call, with the full 32-bit
    // word.
    const std::vector<SimAccess_t> expected{{'W', 20, 0xA5A5F00Fu, 0, 0}, {'R', 20, 0xA5A5F00Fu, 0, 0},
                                        {'R', 1, 0x24031500u, 0, 0}};
    EXPECT_EQ(mBoard.RegisterOps(since), expected);
}

TEST_F(RegisterDriverTest, FailuresKeepTheDriversErrno)
{
    cRegisterDriver driver;
    // Preset to a value other than 0, so that the 0 expected below proves that the failed read
    // stored it.
    uint32_t value = 7;
    EXPECT_EQ(driver.Read(1, &value), 1) << "not open";
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(value, 0u);

    ASSERT_EQ(driver.Open(), 0);
    // Register 30 fails twice, for reads and writes alike. The read and the write below use up
    // both failures, so the third access succeeds.
    EXPECT_TRUE(mBoard.Fault("/dev/zynq_fpga", -1, 30, SimFault_Read | SimFault_Write, 2, EIO));
    value = 7;
    EXPECT_EQ(driver.Read(30, &value), 1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(value, 0u) << "a failed read yields 0";
    EXPECT_EQ(driver.Write(30, 1), 1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(driver.Read(30, &value), 0) << "the fault is used up";

    // The driver is closed before its device is made absent, so the next Open has to look for the
    // device afresh and fails with ENOENT.
    driver.Close();
    mBoard.SetAbsent("/dev/zynq_fpga", -1, true);
    EXPECT_EQ(driver.Open(), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(driver.IsOpen());
}

} // namespace
