// The SFP module model as its documents describe it: the serial-ID area at
// 0x50, the diagnostic area at 0x51 with page select, status, flash control
// and the software-defined pages, commit and insertion, reached through a
// PCA9546A channel on /dev/i2c-1 with the kernel's I2C_RDWR requests.

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimSfpModule.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>

namespace {

const char* const kSfpBoard = R"({"board": "main", "devices": [
  {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "address": "0x77", "model": "pca9546a"},
  {"node": "/dev/i2c-1/0x77/1", "address": "0x50", "model": "sfp",
   "config": {"kind": "st2110", "loadMs": 200, "busyMs": 50}},
  {"node": "/dev/i2c-1/0x77/1", "address": "0x51", "model": "sfp-diag"}]})";

class SimSfpModuleTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kSfpBoard);
        mFd = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(mFd, 0);
        ASSERT_EQ(Send(mFd, 0x77, {0x02}), 0); // connect channel 1
        miSlot = Slot("/dev/i2c-1/0x77/1", 0x50);
    }
    void TearDown() override
    {
        plat::Close(mFd);
        testsupport::cSimBoardTest::TearDown();
    }
    uint8_t Reg(uint8_t reg, int* err = nullptr) { return Fetch(mFd, 0x51, {reg}, 1, err)[0]; }
    int Write(std::vector<uint8_t> bytes) { return Send(mFd, 0x51, std::move(bytes)); }
    void Select(uint8_t page)
    {
        ASSERT_EQ(Write({0x7F, page}), 0);
        mClock.Advance(200000001ull); // the page load time
    }
    SimSfpModuleState_t& S() { return State<SimSfpModuleState_t>(miSlot); }

    int mFd = -1;
    int miSlot = -1;
};

TEST_F(SimSfpModuleTest, SerialIdAreaHoldsTheSpacePaddedVendorIdentity)
{
    const std::vector<uint8_t> name = Fetch(mFd, 0x50, {20}, 16);
    EXPECT_EQ(std::string(name.begin(), name.end()), "EMBRIONIX       ");
    const std::vector<uint8_t> pn = Fetch(mFd, 0x50, {40}, 16);
    EXPECT_EQ(std::string(pn.begin(), pn.end()), "EB22LC2B-SN     ");
    EXPECT_EQ(Fetch(mFd, 0x50, {0}, 1)[0], 0x03); // SFP
    // Read-only: a write is acknowledged and changes nothing.
    EXPECT_EQ(Send(mFd, 0x50, {20, 'X'}), 0);
    EXPECT_EQ(Fetch(mFd, 0x50, {20}, 1)[0], 'E');
}

TEST_F(SimSfpModuleTest, DiagnosticsAreBigEndianInTheirSff8472Units)
{
    ChipInput(miSlot, {"temperature", "-0.5"});
    ChipInput(miSlot, {"supply", "3301.2"});
    const std::vector<uint8_t> d = Fetch(mFd, 0x51, {0x60}, 4);
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(d[1], 0x80);
    EXPECT_EQ(d[2] << 8 | d[3], 33012);
}

TEST_F(SimSfpModuleTest, ASelectedPageShowsItsIdAndIsBusyWhileItLoads)
{
    ASSERT_EQ(Write({0x7F, 0x90}), 0);
    EXPECT_EQ(Reg(0x7F), 0x90);
    EXPECT_EQ(Reg(0xFF), 0x90);
    EXPECT_EQ(Reg(0x80) & 0x63, 0x00); // loading
    mClock.Advance(200000001ull);
    EXPECT_EQ(Reg(0x80) & 0x63, 0x02);
    EXPECT_EQ(Reg(0xAD), 1); // the video flow is enabled
    ASSERT_EQ(Write({0x7F, 0x42}), 0); // a page the module lacks
    EXPECT_EQ(Reg(0xFF), 0x00);
    EXPECT_EQ(Reg(0x80) & 0x63, 0x40);
    ChipInput(miSlot, {"page-stuck", "0xa0"});
    Select(0xA0);
    EXPECT_EQ(Reg(0x80) & 0x63, 0x40);
}

TEST_F(SimSfpModuleTest, FlashBackedPagesTakeWritesOnlyWhileUnlocked)
{
    Select(0xF0);
    EXPECT_EQ(Write({0x87, 5}), ENXIO); // locked: the data byte is refused
    EXPECT_EQ(Reg(0x87), 127);
    ASSERT_EQ(Write({0x81, 2}), 0);
    EXPECT_EQ(Reg(0x81), 2);
    EXPECT_EQ(Reg(0x80) & 0x63, 0x00); // busy with the unlock
    mClock.Advance(50000001ull);
    ASSERT_EQ(Write({0x87, 5, 34}), 0);
    ASSERT_EQ(Write({0x81, 0}), 0); // lock without committing
    EXPECT_EQ(Reg(0x87), 127);
    EXPECT_EQ(S().commits, 0u);
    // Flow pages take writes at any time.
    Select(0xA1);
    EXPECT_EQ(Write({0xAD, 1}), 0);
    EXPECT_EQ(Reg(0xAD), 1);
}

TEST_F(SimSfpModuleTest, CommitAppliesTheIpConfigurationAndTheProgramRequests)
{
    Select(0x84);
    ASSERT_EQ(Write({0x81, 2}), 0);
    ASSERT_EQ(Write({0x97, 192, 0, 2, 99, 255, 255, 255, 128, 192, 0, 2, 126}), 0);
    ASSERT_EQ(Write({0x81, 3}), 0);
    EXPECT_EQ(S().commits, 1u);
    EXPECT_EQ(Reg(0x81), 0); // locked again
    EXPECT_EQ(Fetch(mFd, 0x51, {0x8B}, 12),
              (std::vector<uint8_t>{192, 0, 2, 99, 255, 255, 255, 128, 192, 0, 2, 126}));
    // DHCP: bit 3 of 0xB4 asks for it; the module reports it in use and won.
    ASSERT_EQ(Write({0x81, 2}), 0);
    ASSERT_EQ(Write({0xB4, 8}), 0);
    ASSERT_EQ(Write({0x81, 3}), 0);
    EXPECT_EQ(Reg(0xB4) & 0xE0, 0xC0);
    // Program page: load element 1 and make it the default.
    Select(0xFA);
    ASSERT_EQ(Write({0x81, 2}), 0);
    ASSERT_EQ(Write({0x83, 1, 0, 1}), 0);
    ASSERT_EQ(Write({0x81, 3}), 0);
    EXPECT_EQ(Reg(0x82), 1);
    EXPECT_EQ(Reg(0x84), 1);
    EXPECT_EQ(Reg(0x83), 0xFF);
    Select(0x84);
    EXPECT_EQ(Reg(0x83), 2); // the 2022-6 function of element 1
}

TEST_F(SimSfpModuleTest, ARemovedModuleAnswersNeitherAddressAndComesBackFromItsFlash)
{
    Select(0x90);
    ASSERT_EQ(Write({0xAD, 0}), 0); // not committed
    ChipInput(miSlot, {"remove"});
    int err = 0;
    Fetch(mFd, 0x50, {20}, 1, &err);
    EXPECT_EQ(err, ENXIO);
    Reg(0x7F, &err);
    EXPECT_EQ(err, ENXIO);
    ChipInput(miSlot, {"insert"});
    EXPECT_EQ(Reg(0x7F), 0); // page select after power-up
    Select(0x90);
    EXPECT_EQ(Reg(0xAD), 1);
    ChipInput(miSlot, {"insert", "plain"});
    const std::vector<uint8_t> pn = Fetch(mFd, 0x50, {40}, 15);
    EXPECT_EQ(std::string(pn.begin(), pn.end()), "EB30HD1R-LNR-AL");
    ASSERT_EQ(Write({0x7F, 0x84}), 0);
    EXPECT_EQ(Reg(0xFF), 0); // a plain module has no upper pages
}

} // namespace
