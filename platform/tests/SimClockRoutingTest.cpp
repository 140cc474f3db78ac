// The audio PLL's input as the main logic routes it: the CS2000 in hybrid
// mode locks only while the source the logic's clock select (MAP 48 bits
// 22-26) names is locked and carries a clock, and follows that source when
// it locks or goes. SDI inputs give their line rate, which the status word's
// format and picture rate define (SMPTE total lines x ST 352 frame rate).

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimClockCs2000.h"
#include "SimFpgaMain.h"

#include <cmath>
#include <fcntl.h>

namespace {

const char* const kClockBoard = R"({"board": "main", "devices": [
  {"node": "/dev/zynq_fpga", "model": "zynq-main"},
  {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "address": "0x4f", "model": "cs2000", "config": {"lockMs": 3}}]})";

constexpr uint16_t kClockCs2000 = 0x4F;
constexpr uint32_t kClockMapControl = 48;
constexpr double kMasterClockHz = 24576000.0; // 512 x 48 kHz

// SDI status words: picture-rate code bits 0-3 (ST 352), format bits 4-7,
// progressive bit 8, locked bit 9, fractional clock bit 12.
constexpr uint32_t kSdi1080i25 = 0x205;   // 1125 lines x 25 frames
constexpr uint32_t kSdi720p5994 = 0x131A; // 750 lines x 60/1.001 frames
constexpr uint32_t kSdiUnlockedWord = 0x005;

class SimClockRoutingTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        FreshBoard();
    }
    void TearDown() override
    {
        Close();
        testsupport::cSimBoardTest::TearDown();
    }
    // A new board whose CS2000 runs in hybrid mode with 12.20 ratios, the
    // output following ratio 1 x CLK_IN.
    void FreshBoard()
    {
        Close();
        UseBoard(kClockBoard);
        miLogic = Slot("/dev/zynq_fpga");
        mLogicFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        mBus = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(mLogicFd, 0);
        ASSERT_GE(mBus, 0);
        ASSERT_EQ(Send(mBus, kClockCs2000, {0x17, 0x08}), 0);
        ASSERT_EQ(Send(mBus, kClockCs2000, {0x04, 0x03}), 0);
        ASSERT_EQ(Send(mBus, kClockCs2000, {0x03, 0x01}), 0);
        ASSERT_EQ(Send(mBus, kClockCs2000, {0x05, 0x01}), 0);
    }
    void Close()
    {
        if (mBus >= 0)
            plat::Close(mBus);
        if (mLogicFd >= 0)
            plat::Close(mLogicFd);
        mBus = mLogicFd = -1;
    }
    // The clock select as the driver writes it: a read-modify-write of MAP 48.
    void SelectClock(uint32_t code)
    {
        struct {
            int32_t map;
            uint32_t value;
        } rec{int32_t(kClockMapControl), 0};
        ASSERT_EQ(plat::Ioctl(mLogicFd, cSimFpgaMain::kRequestRead, &rec), 0);
        rec.value = (rec.value & ~0x07C00000u) | code << 22;
        ASSERT_EQ(plat::Ioctl(mLogicFd, cSimFpgaMain::kRequestWrite, &rec), 0);
    }
    // Ratio 1 for an input of inHz to give the master clock.
    void RatioFor(double inHz)
    {
        const uint32_t r = uint32_t(kMasterClockHz / inHz * 1048576.0);
        ASSERT_EQ(Send(mBus, kClockCs2000, {0x8A, uint8_t(r >> 24), uint8_t(r >> 16), uint8_t(r >> 8), uint8_t(r)}), 0);
    }
    // The Unlock bit after the PLL had its lock time.
    bool LockedAfterLockTime()
    {
        mClock.Advance(4000000u);
        return (Fetch(mBus, kClockCs2000, {0x02}, 1)[0] & 0x80) == 0;
    }
    SimClockCs2000State_t& Cs() { return State<SimClockCs2000State_t>(Slot("/dev/i2c-1", kClockCs2000)); }

    int miLogic = -1;
    int mLogicFd = -1;
    int mBus = -1;
};

TEST_F(SimClockRoutingTest, LineRateOfAnSdiStatusWordIsTotalLinesTimesFrameRate)
{
    const struct {
        const char* name;
        uint32_t word;
        double lineRate;
    } rows[] = {
        {"1080i25: 1125 lines, 28.125 kHz", kSdi1080i25, 28125.0},
        {"1080p60: 67.5 kHz", 0x030B, 67500.0},
        {"720p59.94: 750 lines", kSdi720p5994, 750.0 * 60000.0 / 1001.0},
        {"PAL: 15.625 kHz", 0x0295, 15625.0},
        {"NTSC: 15.734 kHz", 0x0286, 525.0 * 30000.0 / 1001.0},
        {"not locked", kSdiUnlockedWord, 0.0},
        {"unknown format", 0x02F5, 0.0},
        {"unknown picture rate", 0x020F, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(cSimFpgaMain::SdiLineRate(row.word), row.lineRate, 1e-6);
    }
}

TEST_F(SimClockRoutingTest, PllLocksOnlyToASelectedSourceThatIsLocked)
{
    const struct {
        const char* name;
        uint32_t code;                               // MAP 48 clock select
        std::vector<std::vector<std::string>> logic; // the signals at the logic's inputs
        double inHz;                                 // CLK_IN the PLL should see
    } rows[] = {
        {"internal word clock", 0, {}, 48000.0},
        {"audio over IP", 2, {}, 48000.0},
        {"MADI locked", 1, {{"lock-madi", "1"}}, 48000.0},
        {"MADI without signal", 1, {{"lock-madi", "0"}}, 0.0},
        {"AES input 3 locked", 5, {{"aes", "4"}}, 48000.0},
        {"AES input 1 while only input 3 is locked", 3, {{"aes", "4"}}, 0.0},
        {"TOSLINK locked", 11, {{"aes", "0x20000"}}, 48000.0},
        {"SDI 1 locked, 1080i25", 7, {{"sdi-status", "0", "517"}, {"lock-sdi", "0", "1"}}, 28125.0},
        {"SDI 2 locked, 720p59.94", 8, {{"sdi-status", "1", "4890"}, {"lock-sdi", "1", "1"}},
         750.0 * 60000.0 / 1001.0},
        {"SDI 1 with its picture but not locked", 7, {{"sdi-status", "0", "517"}}, 0.0},
        {"SDI 1 locked, its receiver reporting no picture", 7, {{"sdi-status", "0", "5"}, {"lock-sdi", "0", "1"}},
         0.0},
        {"SDI 2 selected while only SDI 1 is locked", 8, {{"sdi-status", "0", "517"}, {"lock-sdi", "0", "1"}}, 0.0},
        {"a code that selects nothing", 12, {}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FreshBoard();
        for (const auto& input : row.logic)
            ChipInput(miLogic, input);
        SelectClock(row.code);
        // The ratio a driver would write for the source's nominal clock; a
        // missing clock leaves the PLL unlocked whatever the ratio.
        RatioFor(row.inHz > 0.0 ? row.inHz : 48000.0);
        EXPECT_EQ(LockedAfterLockTime(), row.inHz > 0.0);
        EXPECT_NEAR(Cs().clkInHz, row.inHz, 1e-6);
        if (row.inHz > 0.0) {
            EXPECT_NEAR(cSimClockCs2000::OutputHz(Cs()), kMasterClockHz, 30.0);
        }
    }
}

TEST_F(SimClockRoutingTest, PllFollowsTheRoutedSdiInputLosingAndRegainingItsLock)
{
    ChipInput(miLogic, {"sdi-status", "0", std::to_string(kSdi1080i25)});
    ChipInput(miLogic, {"lock-sdi", "0", "1"});
    SelectClock(7);
    RatioFor(28125.0);
    ASSERT_TRUE(LockedAfterLockTime());
    ChipInput(miLogic, {"lock-sdi", "0", "0"});
    EXPECT_FALSE(LockedAfterLockTime()) << "the input's clock is gone";
    ChipInput(miLogic, {"lock-sdi", "0", "1"});
    EXPECT_FALSE((Fetch(mBus, kClockCs2000, {0x02}, 1)[0] & 0x80) == 0) << "relocking to the returned clock";
    EXPECT_TRUE(LockedAfterLockTime());
    // Back to the logic's own word clock: the ratio written for 48 kHz locks.
    SelectClock(0);
    RatioFor(48000.0);
    EXPECT_TRUE(LockedAfterLockTime());
}

TEST_F(SimClockRoutingTest, ClockSetByHandHoldsUntilTheLogicDrivesThePinAgain)
{
    RatioFor(48000.0);
    ASSERT_TRUE(LockedAfterLockTime()) << "the logic's own word clock at power-on";
    ChipInput(Slot("/dev/i2c-1", kClockCs2000), {"clkin", "0"});
    EXPECT_FALSE(LockedAfterLockTime());
    SelectClock(2);
    EXPECT_FALSE(LockedAfterLockTime()) << "a clock set by hand is not replaced by the routing";
    ChipInput(Slot("/dev/i2c-1", kClockCs2000), {"clkin", "logic"});
    EXPECT_TRUE(LockedAfterLockTime());
}

} // namespace
