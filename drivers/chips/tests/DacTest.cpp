// The DACs on the simulated board: attenuation codes as the chips take them
// (expected codes from the driver's documented formula examples and the
// chips' step sizes), fan-out by selection bits, caches that only trust
// writes the chip took, and the PCM1690 reset wait.

#include "ChipFixture.h"
#include "DacAk4454.h"
#include "DacPcm1690.h"
#include "SimDacAk4454.h"
#include "SimDacPcm1690.h"

namespace {

// Drives the two DAC drivers and cDacInterface against simulated chips and checks the register
// values that result. PCM1690 tests first install a board carrying that chip with UseBoard and
// then build the driver, while the AK4454 is already on the default board. Mark() sets the point
// from which writes are counted, which lets a test prove that a request caused no bus traffic.
// Waits are measured in nanoseconds of the simulated clock.
const char* const kAnalogCardDac = R"([{"node": "/dev/i2c-0", "address": "0x4d", "model": "pcm1690"},
                                        {"node": "/dev/i2c-0", "address": "0x13", "model": "i2c-regfile"}])";

class DacTest : public cChipFixture
{
protected:
    int Ak() { return Slot("/dev/i2c-0", 0x12); }
    SimDacAk4454State_t& AkState() { return State<SimDacAk4454State_t>(Ak()); }
    int Pcm() { return Slot("/dev/i2c-0", 0x4D); }
    SimDacPcm1690State_t& PcmState() { return State<SimDacPcm1690State_t>(Pcm()); }
    // The array starts at register kFirst, so reg must not be below it.
    uint8_t PcmReg(uint8_t reg) { return PcmState().regs[reg - SimDacPcm1690State_t::kFirst]; }
};

struct Pcm1690Code_t {
    int level;
    int mode;
    int code;
};

// Mode 0 works in half decibels, code = 253 + 2 * level, so -10 dB gives 233. Mode 1 works in
// whole decibels, code = 254 + level, so -10 dB gives 244.
TEST_F(DacTest, Pcm1690AttenuationCodesFollowTheStepTable)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    const Pcm1690Code_t cases[] = {
        {0, 0, 253},  {-1, 0, 251},  {-10, 0, 233}, {-63, 0, 127},
        {0, 1, 254},  {-10, 1, 244}, {-100, 1, 154}, {-64, 1, 190},
    };
    for (const Pcm1690Code_t& c : cases) {
        // A new driver for each case starts without the level stored by the previous one, so no
        // write is skipped as unchanged.
        cDacPcm1690 dac(0x4D, 0, "DB25_Dac");
        EXPECT_EQ(dac.SetAttenuation(c.level, 5, c.mode), 0);
        EXPECT_EQ(PcmReg(0x48 + 5), c.code) << c.level << " dB, mode " << c.mode;
    }
}

TEST_F(DacTest, Pcm1690RefusesLevelsOutsideItsRange)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 dac(0x4D, 0, "DB25_Dac");
    Mark();
    // A refused request also returns 0, so the empty write log is what shows the refusal. Level
    // -64 is one below the lowest of mode 0, though mode 1 takes it; channel 8 is one past the
    // last.
    EXPECT_EQ(dac.SetAttenuation(-64, 0, 0), 0);
    EXPECT_EQ(dac.SetAttenuation(1, 0, 1), 0);
    EXPECT_EQ(dac.SetAttenuation(-101, 0, 1), 0);
    EXPECT_EQ(dac.SetAttenuation(-10, 8, 0), 0);
    EXPECT_TRUE(ChipWrites(Pcm()).empty());
    EXPECT_EQ(PcmReg(0x48), 0xFF); // still the power-on 0 dB
}

struct Ak4454Code_t {
    int level;
    int code;
};

// The code is 254 + 2 * level, so -126 dB gives 2, and from -127 dB down it stays 0. Channel 2
// sits at register 0x0F, not next to channel 1 at 0x04.
TEST_F(DacTest, Ak4454AttenuationCodesHalfDecibelStepsDownToMute)
{
    const Ak4454Code_t cases[] = {{0, 254}, {-1, 252}, {-10, 234}, {-126, 2}, {-127, 0}, {-200, 0}};
    for (const Ak4454Code_t& c : cases) {
        cDacAk4454 dac(0x12, 0, "HpXlrDac");
        EXPECT_EQ(dac.SetAttenuation(c.level, 2, 0), 0);
        EXPECT_EQ(AkState().regs[0x0F], c.code) << c.level << " dB";
    }
    cDacAk4454 dac(0x12, 0, "HpXlrDac");
    Mark();
    EXPECT_EQ(dac.SetAttenuation(1, 0, 0), 0);
    EXPECT_EQ(dac.SetAttenuation(-10, 4, 0), 0);
    EXPECT_TRUE(ChipWrites(Ak()).empty());
}

TEST_F(DacTest, Ak4454StoresLevelsBelowItsRangeClampedNotWrapped)
{
    cDacAk4454 dac(0x12, 0, "HpXlrDac");
    EXPECT_EQ(dac.SetAttenuation(-200, 1, 0), 0);
    // The stored level stops at -128, the lowest a signed byte holds, so -200 and -150 store the
    // same value and the second is no change.
    EXPECT_EQ(dac.GetAttenuationLevel(1), -128);
    Mark();
    EXPECT_EQ(dac.SetAttenuation(-150, 1, 0), 0); // also muted: nothing to write
    EXPECT_EQ(WritesTo(Ak(), 0x04), 0);
    EXPECT_EQ(dac.SetAttenuation(-72, 1, 0), 0); // a wrapped -200 (+56) would look like a change from here on
    EXPECT_EQ(AkState().regs[0x04], 110);
}

TEST_F(DacTest, InterfaceWithoutAnalogCardAttenuatesTheMainBoardDacOnly)
{
    cDacInterface* dacs = cDacInterface::GetInstance();
    ASSERT_NE(dacs, nullptr);
    EXPECT_EQ(dacs->GetDb25Dac(), nullptr);
    Mark();
    // Selection 3 sets bits 0 and 1. Bit 0 reaches channels 2 and 3 of the main-board DAC,
    // registers 0x0F and 0x10; bit 1 is for the option card's DAC, which is absent here.
    dacs->SetAttenuation(3, -10);
    EXPECT_EQ(AkState().regs[0x0F], 234);
    EXPECT_EQ(AkState().regs[0x10], 234);
    EXPECT_EQ(AkState().regs[0x03], 0xFF);
    EXPECT_EQ(AkState().regs[0x04], 0xFF);
    EXPECT_EQ(ChipWrites(Ak()).size(), 2u);
    Mark();
    dacs->SetAttenuation(3, -10);
    EXPECT_TRUE(ChipWrites(Ak()).empty());
}

TEST_F(DacTest, InterfaceWithAnalogCardAttenuatesAllEightOptionChannels)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacInterface* dacs = cDacInterface::GetInstance();
    ASSERT_NE(dacs, nullptr);
    ASSERT_NE(dacs->GetDb25Dac(), nullptr);
    dacs->SetAttenuation(2, -20);
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(PcmReg(0x48 + ch), 213) << ch;
    EXPECT_EQ(AkState().regs[0x0F], 0xFF);
}

TEST_F(DacTest, FailedAttenuationWriteIsSentAgainOnTheSameRequest)
{
    cDacAk4454 ak(0x12, 0, "HpXlrDac");
    // Had the driver stored -10 despite the error, the identical second request would count as
    // unchanged and the register would stay at 0xFF.
    ChipFault(Ak(), 0x0F, SimFault_Write);
    EXPECT_NE(ak.SetAttenuation(-10, 2, 0), 0);
    EXPECT_EQ(AkState().regs[0x0F], 0xFF);
    EXPECT_EQ(ak.SetAttenuation(-10, 2, 0), 0);
    EXPECT_EQ(AkState().regs[0x0F], 234);

    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 pcm(0x4D, 0, "DB25_Dac");
    ChipFault(Pcm(), 0x4B, SimFault_Write);
    EXPECT_NE(pcm.SetAttenuation(-10, 3, 0), 0);
    EXPECT_EQ(pcm.SetAttenuation(-10, 3, 0), 0);
    EXPECT_EQ(PcmReg(0x4B), 233);
}

TEST_F(DacTest, Pcm1690MuteCacheWritesChangesOnlyAndRetriesFailures)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 pcm(0x4D, 0, "DB25_Dac");
    EXPECT_EQ(pcm.Init(nullptr, 0), 0);
    Mark();
    // Both calls take the whole mute mask to hold afterwards, so Unmute(0xFF) asks for what
    // Mute(0xFF) has just written and is dropped.
    pcm.Mute(0xFF);
    pcm.Unmute(0xFF);
    EXPECT_EQ(WritesTo(Pcm(), 0x44), 1);
    EXPECT_EQ(PcmReg(0x44), 0xFF);

    // A new set-up forgets what was written.
    EXPECT_EQ(pcm.Init(nullptr, 0), 0);
    Mark();
    pcm.Mute(0xFF);
    EXPECT_EQ(WritesTo(Pcm(), 0x44), 1);

    // Every attempt of the verified write fails: the next request writes again.
    ChipFault(Pcm(), 0x44, SimFault_Write, cI2cDevice::kRetryAttempts);
    pcm.Unmute(0x00);
    EXPECT_EQ(PcmReg(0x44), 0xFF);
    // After a failure the cache keeps neither the old nor the requested mask, so the next request
    // cannot match it.
    EXPECT_EQ(pcm.GetMuteCache(), cDacPcm1690::kMuteUnknown);
    pcm.Unmute(0x00);
    EXPECT_EQ(PcmReg(0x44), 0x00);
}

TEST_F(DacTest, Pcm1690InitWritesItsTableVerified)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 pcm(0x4D, 0, "DB25_Dac");
    const I2cRegEntry table[] = {{0x41, 0x09, 0xFF}, {0x47, 0x80, 0x80}, {0x46, 0x00, 0x00}};
    EXPECT_EQ(pcm.Init(table, 3), 0);
    EXPECT_EQ(PcmReg(0x41), 0x09);
    EXPECT_EQ(PcmReg(0x47), 0x80);
    // Once the 1 dB range is on, a code means whole decibels.
    EXPECT_EQ(pcm.SetAttenuation(-10, 0, 1), 0);
    // Code 254 - 10 = 244 lies 11 steps below 0xFF, which is 0 dB, hence -110 tenths.
    EXPECT_EQ(cSimDacPcm1690::AttenuationTenthsDb(PcmState(), 0), -110); // the -0.96 dB offset rounds to -1 dB
}

TEST_F(DacTest, Pcm1690ResetWaitEndsWhenBothBitsReadBack)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 pcm(0x4D, 0, "DB25_Dac");
    ChipInput(Pcm(), {"reset-ms", "5"});
    PcmState().regs[0x44 - SimDacPcm1690State_t::kFirst] = 0x0F;
    const uint64_t start = mClock.Now();
    EXPECT_EQ(pcm.WaitForReset(), 0);
    EXPECT_GE(mClock.Now() - start, 5000000u);
    EXPECT_EQ(PcmReg(0x44), 0x00); // the mode registers are back at their defaults
    EXPECT_EQ(PcmState().resets, 1u);
}

TEST_F(DacTest, Pcm1690ResetWaitGivesUpAfterThreeSeconds)
{
    UseBoard(Board(kAnalogCardDac, cOptionCard::kAnalogCard));
    cDacPcm1690 pcm(0x4D, 0, "DB25_Dac");
    ChipInput(Pcm(), {"stuck", "1"});
    const uint64_t start = mClock.Now();
    EXPECT_EQ(pcm.WaitForReset(), 1);
    const uint64_t ms = (mClock.Now() - start) / 1000000u;
    EXPECT_GE(ms, 3000u);
    EXPECT_LE(ms, 3010u);
}

} // namespace
