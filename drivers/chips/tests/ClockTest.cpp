// The CS2000 audio clock and the Si5340 supervision on the simulated board.
// Ratios are checked in the chip as 12.20 fixed point (ratio x 2^20, the
// format the set-up selects); lock waits run on the fake clock.

#include "ChipFixture.h"
#include "PllCs2k.h"
#include "SimClockCs2000.h"
#include "SimSi5340.h"
#include "StopDeadline.h"

#include "testsupport/LogCapture.h"

namespace {

// Entries are {map, value, mask}. The constructor call in SetUp passes the number of entries as a
// literal 9, which must change with this array.
const I2cRegEntry kSetup[9] = {
    {0x02, 0x02, 0x03}, {0x03, 0x01, 0xFF}, {0x04, 0x03, 0x07}, {0x05, 0x01, 0x09}, {0x16, 0x08, 0xD8},
    {0x17, 0x08, 0xFF}, {0x18, 0x1F, 0xFF}, {0x19, 0x05, 0xFF}, {0x1E, 0x00, 0x70},
};

class ClockTest : public cChipFixture
{
protected:
    void SetUp() override
    {
        cChipFixture::SetUp();
        mpPll = std::make_unique<cPllCs2k>(0x4F, 1, "CS2KOvrel", 24576000.0, kSetup, 9, 27000000);
    }
    void TearDown() override
    {
        // The PLL object goes first, while the simulated board it talks to still exists.
        mpPll.reset();
        cChipFixture::TearDown();
    }
    int Chip() { return Slot("/dev/i2c-1", 0x4F); }
    SimClockCs2000State_t& Cs() { return State<SimClockCs2000State_t>(Chip()); }
    // Index 1 is the ratio that SetRatio changes at run time; index 0 is the fixed one, checked in
    // the Init test.
    uint32_t RunTimeRatio() { return cSimClockCs2000::AppliedRatio(Cs(), 1); }
    // 0x8A is the ratio register 0x0A with the chip's auto-increment bit set, so one write carries
    // all the ratio bytes.
    int RatioWrites() { return WritesTo(Chip(), 0x8A); }

    std::unique_ptr<cPllCs2k> mpPll;
};

struct Ratio_t {
    double inHz;
    uint32_t value;
};

TEST_F(ClockTest, RunTimeRatioIsOutputOverInputIn12Dot20)
{
    // The product is cut, not rounded: 24576000 / 67500 x 2^20 is 381774870.76 and the chip must
    // hold 381774870, which is 0x16C16C16.
    const Ratio_t cases[] = {
        {48000.0, 0x20000000},   // 512
        {44100.0, 0x22D4766B},   // 557.2789...
        {192000.0, 0x08000000},  // 128
        {28125.0, 0x369D0369},   // 1125 lines x 25 Hz
        {45000.0, 0x22222222},   // 750 lines x 60 Hz
        {67500.0, 0x16C16C16},   // 1125 lines x 60 Hz
    };
    ASSERT_EQ(mpPll->WriteRegisters(), 0);
    for (const Ratio_t& c : cases) {
        EXPECT_EQ(mpPll->SetRatio(24576000.0, c.inHz), 0);
        EXPECT_EQ(RunTimeRatio(), c.value) << c.inHz << " Hz";
    }
}

TEST_F(ClockTest, UnchangedRatioIsNotWrittenAgain)
{
    EXPECT_EQ(mpPll->SetRatio(24576000.0, 48000.0), 0);
    // Starts a new count, so the write made by the first request is not included.
    Mark();
    EXPECT_EQ(mpPll->SetRatio(24576000.0, 48000.0), 0);
    EXPECT_EQ(RatioWrites(), 0);
}

TEST_F(ClockTest, RatioAbove4096IsRefusedAndRemembered)
{
    ASSERT_EQ(mpPll->SetRatio(24576000.0, 48000.0), 0);
    Mark();
    EXPECT_NE(mpPll->SetRatio(24576000.0, 5000.0), 0); // 4915.2
    EXPECT_EQ(RatioWrites(), 0);
    // The integer part has twelve bits, so 4915.2 cannot be stored. The requested input frequency
    // is remembered even so, while the chip keeps its ratio of 512.
    EXPECT_EQ(mpPll->GetLastInHz(), 5000.0);
    EXPECT_EQ(RunTimeRatio(), 0x20000000u);
}

TEST_F(ClockTest, FrequenciesOutsideTheLimitsAreNeitherWrittenNorRemembered)
{
    ASSERT_EQ(mpPll->SetRatio(24576000.0, 48000.0), 0);
    Mark();
    // One call breaks the output limit and the other the input limit. Unlike a ratio that is too
    // large, such a request leaves the remembered frequencies as they were.
    EXPECT_NE(mpPll->SetRatio(5000000.0, 48000.0), 0);
    EXPECT_NE(mpPll->SetRatio(24576000.0, 40.0), 0);
    EXPECT_EQ(RatioWrites(), 0);
    EXPECT_EQ(mpPll->GetLastOutHz(), 24576000.0);
    EXPECT_EQ(mpPll->GetLastInHz(), 48000.0);
}

TEST_F(ClockTest, LinesPerSecondNeedsMoreThan100Hz)
{
    Mark();
    // The limit is exclusive: exactly 100 Hz is turned down before any ratio is tried.
    EXPECT_EQ(mpPll->SetLinesPerSecond(100.0, 24576000.0), 1);
    EXPECT_EQ(RatioWrites(), 0);
    EXPECT_EQ(mpPll->SetLinesPerSecond(100.5, 24576000.0), 0); // refused as a ratio, still reported as set
    EXPECT_EQ(mpPll->SetLinesPerSecond(28125.0, 24576000.0), 0);
    EXPECT_EQ(RunTimeRatio(), 0x369D0369u);
}

TEST_F(ClockTest, FailedRatioWriteIsWrittenAgainOnTheSameRequest)
{
    ChipFault(Chip(), 0x0A, SimFault_Write);
    EXPECT_NE(mpPll->SetRatio(24576000.0, 44100.0), 0);
    EXPECT_NE(RunTimeRatio(), 0x22D4766Bu);
    // The fault is used up by the first request. If the failed ratio had been remembered as
    // written, this call would be taken for an unchanged one and skipped.
    EXPECT_EQ(mpPll->SetRatio(24576000.0, 44100.0), 0);
    EXPECT_EQ(RunTimeRatio(), 0x22D4766Bu);
}

TEST_F(ClockTest, InitProgramsTheChipAndWaitsForLock)
{
    const uint64_t start = mClock.Now();
    EXPECT_EQ(mpPll->Init(), 0);
    // The fake clock counts nanoseconds, so the bound is 100 ms.
    EXPECT_LT(mClock.Now() - start, 100000000u); // the board's CS2000 locks within milliseconds
    for (const I2cRegEntry& e : kSetup)
        EXPECT_EQ(Cs().regs[e.map] & e.mask & ~0x80, e.value & e.mask & ~0x80) << int(e.map);
    // 24.576 / 27 x 2^20 is 954437.1, cut to 954437. The run-time ratio of 512 below matches an
    // input of 48 kHz.
    EXPECT_EQ(cSimClockCs2000::AppliedRatio(Cs(), 0), 954437u); // 24.576 MHz / 27 MHz
    EXPECT_EQ(RunTimeRatio(), 0x20000000u);
    EXPECT_TRUE(mpPll->IsLocked());
    EXPECT_DOUBLE_EQ(cSimClockCs2000::OutputHz(Cs()), 24576000.0);
}

TEST_F(ClockTest, LockWaitGivesUpAfterThirtySeconds)
{
    // With no input clock the lock never comes, so Init has to run into its limit. The 10 ms above
    // 30 s leave room for the last poll.
    ChipInput(Chip(), {"clkin", "0"});
    const uint64_t start = mClock.Now();
    EXPECT_EQ(mpPll->Init(), 1);
    const uint64_t ms = (mClock.Now() - start) / 1000000u;
    EXPECT_GE(ms, 30000u);
    EXPECT_LE(ms, 30010u);
}

// A program told to stop while its clock settles leaves the lock wait at
// once, and a PLL it no longer waits for is no fault of the chip.
TEST_F(ClockTest, AStopEndsTheLockWaitWithoutAFailure)
{
    // The 20 s are below the 30 s limit, so only the stop can end this wait early.
    ChipInput(Chip(), {"lock-ms", "20000"});
    // The expected messages are logged at info level. The logger is shared, so the level goes back
    // to warn at the end.
    Logger::GetInstance()->SetLogLevel(MsgLevel_Info);
    cPllCs2k::SetLogLevel(MsgLevel_Info);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    const uint64_t start = mClock.Now();
    mClock.At(start + 8 * 1000000000ull, [] { NoteStopRequest(); }); // 8 s into a 20 s lock
    EXPECT_EQ(mpPll->Init(), 1);
    // The request is a process-wide flag; left set, it would end the lock waits of later tests.
    ClearStopRequest();
    const uint64_t took = mClock.Now() - start;
    EXPECT_GE(took, 8 * 1000000000ull);
    // A stop is noticed at the next look, so the wait may overrun it by at most one interval of
    // kStopLookMs.
    EXPECT_LE(took, 8 * 1000000000ull + kStopLookMs * 1000000ull) << "the wait went on after the stop";
    EXPECT_EQ(log.Count("failed to lock"), 0u);
    EXPECT_EQ(log.Count(" - Lock wait ended by the stop."), 1u);
    EXPECT_EQ(log.Count(" - Lock achieved."), 0u);
    cPllCs2k::SetLogLevel(MsgLevel_Warn);
    Logger::GetInstance()->SetLogLevel(MsgLevel_Warn);
}

TEST_F(ClockTest, DisableUnlocksAndEnableRelocks)
{
    ASSERT_EQ(mpPll->Init(), 0);
    EXPECT_EQ(mpPll->Disable(), 0);
    EXPECT_FALSE(mpPll->IsLocked());
    EXPECT_EQ(mpPll->Enable(), 0);
    // A return of 0 from Enable does not yet prove a lock, so the wait is called separately.
    EXPECT_EQ(mpPll->WaitForLock(), 0);
}

TEST_F(ClockTest, Si5340ReportsNotReadyWhileTheSdiClocksAreNot)
{
    cSi5340* si = cSi5340::GetInstance();
    ASSERT_NE(si, nullptr);
    // Starts with the opposite of the expected value, so the check shows that the call really
    // writes it.
    bool notReady = true;
    // The return value is 1 when locked and 0 when not; readiness comes back separately through
    // the pointer.
    EXPECT_EQ(si->GetLolStatus(&notReady), 1);
    EXPECT_FALSE(notReady);
    Input({"sdi-clock-ready", "0"});
    EXPECT_EQ(si->GetLolStatus(&notReady), 0);
    EXPECT_TRUE(notReady);
}

TEST_F(ClockTest, Si5340RefusesReprogrammingWhileNotReadyExceptTheFirstTime)
{
    cSi5340* si = cSi5340::GetInstance();
    ASSERT_NE(si, nullptr);
    Input({"sdi-clock-ready", "0"});
    EXPECT_EQ(si->ReprogramPll(true), 0);
    // Bits 16 and 17 are both set while programming runs. EndPllReprogram clears bit 16, and the
    // refused call that follows must change neither.
    EXPECT_EQ(Reg(48) & 0x30000u, 0x30000u);
    EXPECT_EQ(si->EndPllReprogram(), 0);
    EXPECT_EQ(si->ReprogramPll(false), 1);
    EXPECT_EQ(Reg(48) & 0x30000u, 0x20000u);
}

TEST_F(ClockTest, Si5340LocksOnceTheMatchingConfigurationIsProgrammed)
{
    const int chip = Slot("/sys/class/gpio/gpio878");
    // The simulated chip now locks only with configuration 1. It starts with 0, so the first
    // status is unlocked although the clocks are ready.
    ChipInput(chip, {"lock-config", "1"});
    cSi5340* si = cSi5340::GetInstance();
    ASSERT_NE(si, nullptr);
    bool notReady = false;
    // 9 is not a valid selection, so reading back 0 shows that the call filled it in.
    char select = 9;
    ASSERT_EQ(si->GetPllStatus(&select), 0);
    EXPECT_EQ(select, 0);
    EXPECT_EQ(si->GetLolStatus(&notReady), 0);
    EXPECT_EQ(si->ReprogramPll(true), 0);
    EXPECT_EQ(si->GetLolStatus(&notReady), 0); // still programming
    EXPECT_EQ(si->EndPllReprogram(), 0);
    EXPECT_EQ(si->GetLolStatus(&notReady), 1);
    EXPECT_FALSE(notReady);
    ASSERT_EQ(si->GetPllStatus(&select), 0);
    EXPECT_EQ(select, 1);
}

} // namespace
