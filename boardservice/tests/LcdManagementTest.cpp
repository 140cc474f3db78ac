// The LCD backlight: register 3 of the chip at 0x0C on I2C bus 5 (the
// simulated board's register file there). Percent to level, equal levels
// written once, a failed write retried, the cache read at creation.

#include "PanelFixture.h"
#include "SimI2cRegFile.h"

namespace {

using rackd::cLcdManagement;

class LcdManagementTest : public cPanelFixture
{
protected:
    // Looked up by bus device and chip address; the tests use this slot to read the chip's write
    // log, inject faults and reach its registers.
    int Chip() { return Slot("/dev/i2c-5", 0x0C); }
};

TEST_F(LcdManagementTest, PercentToLevel)
{
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    // The levels fit 50 + percent * 205 / 100, rounded down: 1 % gives 52, 50 % gives 152 and 99 %
    // gives 252. Even 0 % keeps the backlight at 50.
    const struct {
        uint32_t percent;
        uint8_t level;
    } rows[] = {{0, 50}, {50, 152}, {100, 255}, {1, 52}, {99, 252},
                {101, 255}, {1000, 255}, {4294967295u, 255}}; // above 100 %: full, never wrapped to dark
    // The starting level comes from the cache, because a first row equal to it would rightly write
    // nothing.
    uint8_t previous = lcd->GetCached(1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.percent);
        Mark();
        EXPECT_EQ(lcd->SetBrightnessPercent(r.percent, 1), 0);
        std::vector<std::vector<uint8_t>> expected;
        // A write is expected only when the level changes: 101 % follows 252 and writes 255, while
        // the two rows after it write nothing.
        if (r.level != previous)
            expected.push_back({cLcdManagement::kRegister, r.level});
        EXPECT_EQ(ChipWrites(Chip()), expected);
        EXPECT_EQ(lcd->GetCached(1), r.level);
        previous = r.level;
    }
}

TEST_F(LcdManagementTest, EqualLevelsAreWrittenOnce)
{
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    Mark();
    EXPECT_EQ(lcd->SetBrightnessPercent(50, 1), 0);
    EXPECT_EQ(lcd->SetBrightnessPercent(50, 1), 0);
    EXPECT_EQ(ChipWrites(Chip()), (std::vector<std::vector<uint8_t>>{{3, 152}}));
    Mark();
    EXPECT_EQ(lcd->SetBrightnessPercent(100, 1), 0);
    // 101 % is limited to the same 255, so it is the level that is compared, not the percentage.
    EXPECT_EQ(lcd->SetBrightnessPercent(101, 1), 0);
    EXPECT_EQ(ChipWrites(Chip()), (std::vector<std::vector<uint8_t>>{{3, 255}}));
}

TEST_F(LcdManagementTest, FailedWriteIsWrittenAgainByTheSameRequest)
{
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    // Refuses a single write, so the first request fails with 1 and the second reaches the chip.
    ChipFault(Chip(), -1, SimFault_Write, 1);
    EXPECT_EQ(lcd->SetBrightnessPercent(0, 1), 1);
    Mark();
    // The failed level must not have entered the cache, or this request would be skipped as equal
    // and the display would keep its old brightness.
    EXPECT_EQ(lcd->SetBrightnessPercent(0, 1), 0);
    EXPECT_EQ(ChipWrites(Chip()), (std::vector<std::vector<uint8_t>>{{3, 50}}));
    EXPECT_EQ(lcd->GetCached(1), 50);
}

TEST_F(LcdManagementTest, CreationReadsEveryChannelFromTheRegister)
{
    // What the start-up left in the register.
    State<SimI2cRegFileState_t>(Chip()).regs[3] = 0x80;
    // The instance must first be created after the register is set, since creation is what fills
    // the cache. All channels share that one register and so show the same value.
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    for (int channel = 0; channel < cLcdManagement::kChannels; ++channel)
        EXPECT_EQ(lcd->GetCached(channel), 0x80);
    // The level already there is not written again.
    Mark();
    EXPECT_EQ(lcd->SetBrightnessRaw(0x80, 1), 0);
    EXPECT_TRUE(ChipWrites(Chip()).empty());
}

TEST_F(LcdManagementTest, UnreadableChipLeavesTheCacheFull)
{
    // Set before the first GetInstance, so that the reads at creation fail. The object is still
    // created, with 255 in place of the unread level.
    ChipFault(Chip(), -1, SimFault_Read | SimFault_Write, 10);
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    for (int channel = 0; channel < cLcdManagement::kChannels; ++channel)
        EXPECT_EQ(lcd->GetCached(channel), 255);
}

TEST_F(LcdManagementTest, OnlyChannelsZeroToTwo)
{
    cLcdManagement* lcd = cLcdManagement::GetInstance();
    ASSERT_NE(lcd, nullptr);
    Mark();
    // One past the last channel and one below the first: both are refused with 1, and nothing may
    // reach the chip.
    EXPECT_EQ(lcd->SetBrightnessPercent(50, 3), 1);
    EXPECT_EQ(lcd->SetBrightnessPercent(50, -1), 1);
    EXPECT_EQ(lcd->SetBrightnessRaw(10, 3), 1);
    EXPECT_EQ(lcd->ReadBrightness(3), 1);
    EXPECT_TRUE(ChipWrites(Chip()).empty());
}

} // namespace
