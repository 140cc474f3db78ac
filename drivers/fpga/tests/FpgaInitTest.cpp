// The logic's start-up on the simulated board: objects, order of writes and
// end state; the output mixers' address/data strobe.
#include "DriverFixture.h"
#include "FpgaCore.h"
#include "FpgaInit.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaOutputMixer.h"
#include "Logger.h"
#include "OutputMixerSet.h"
#include "testsupport/LogCapture.h"

namespace {

// Runs FpgaInit() on the simulated board and checks the registers, the mixer memory, the
// singletons it creates and the time it waits. The later tests take the output path apart: a
// cFpgaOutputMixer reaches the mixer memory through registers 101 and 102, while cOutputMixerSet
// keeps mute images that WriteMuteRegisters() puts into registers 78 and 79. The mixer tests call
// cFpgaCore::GetInstance() before they use a mixer.
class FpgaInitTest : public cDriverFixture
{
};

TEST_F(FpgaInitTest, BringsTheLogicIntoItsWorkingState)
{
    SetReg(5, 0xFFFFFFFF);
    SetReg(48, Reg(48) | 0x00300200u); // bits 20, 21 and 9 set before start-up
    // A leftover entry gives the clearing loop below something to clear.
    Logic().mixer[35] = 0x1234;
    const uint64_t start = mClock.Now();
    EXPECT_EQ(FpgaInit(), 0);
    EXPECT_EQ(mClock.Now() - start, 3303000000ull); // the reset sequence waits
    EXPECT_EQ(Reg(5), 0x3EFEFFFFu);
    // The mask covers bits 4, 9 and 20 to 26; bits 22 to 26 hold the clock code, where 0 is the
    // internal clock.
    EXPECT_EQ(Reg(48) & 0x07F00210u, 0x10u); // bit 4 set; 9, 20, 21 clear; internal clock
    EXPECT_EQ(Reg(7), 0x3FEu);
    // 384 entries are 24 mixers of 16 inputs each.
    for (uint32_t a = 0; a < 384; ++a)
        ASSERT_EQ(Logic().mixer[a], 0u) << a;
    EXPECT_EQ(cFpgaMeters::GetInstance()->mPrograms[0].peak[0], -9900);
    EXPECT_NE(cOutputMixerSet::GetInstance(), nullptr);
    EXPECT_STREQ(cOutputMixerSet::GetInstance()->Mixer(16)->GetName(), "HDMI CH_0");
}

TEST_F(FpgaInitTest, SecondCallRepeatsTheWritesButCreatesNothingNew)
{
    EXPECT_EQ(FpgaInit(), 0);
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    cOutputMixerSet* set = cOutputMixerSet::GetInstance();
    Mark();
    EXPECT_EQ(FpgaInit(), 0);
    EXPECT_EQ(cFpgaMatrix::GetInstance(), matrix);
    EXPECT_EQ(cOutputMixerSet::GetInstance(), set);
    EXPECT_FALSE(Writes().empty());
}

TEST_F(FpgaInitTest, MissingDeviceFailsQuicklyButStillWaits)
{
    UseProfile(R"({"board":"main","devices":[{"node":"/dev/zynq_fpga","model":"zynq-main","absent":true}]})");
    Logger* logger = Logger::GetInstance();
    // The version line is logged at Info level, so the level is raised before the capture; the
    // logger outlives this test, hence the reset to Warn at the end.
    logger->SetLogLevel(MsgLevel_Info);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    const uint64_t start = mClock.Now();
    EXPECT_NE(FpgaInit(), 0);
    EXPECT_EQ(mClock.Now() - start, 3303000000ull);
    // The open failure once, then only the version line (0: the read failed).
    EXPECT_EQ(log.Count("\"FpgaDev failed open to MbFpgaDev.  Reason: No such file or directory\\n\""), 1u);
    EXPECT_EQ(log.Count("FpgaDev Read to"), 0u);
    EXPECT_EQ(log.Count("\"FPGA Version :: 0x0 .\\n\""), 1u);
    logger->SetLogLevel(MsgLevel_Warn);
}

TEST_F(FpgaInitTest, MixerWordGoesThroughAddressDataAndStrobe)
{
    cFpgaCore::GetInstance();
    cFpgaOutputMixer mixer(32, "AES 0 L");
    Mark();
    EXPECT_EQ(mixer.SetGain(3, 0.0), 0);
    // The input index sits in the upper half and the gain in the lower: 3 << 16 | 0x2000, where
    // 0x2000 = 8192 is 0 dB.
    EXPECT_EQ(mixer.GetWord(3), 0x00032000u);
    EXPECT_EQ(Logic().mixer[35], 0x00032000u);
    // The mixer starts at address 32, so input 3 is entry 35 (0x23). Address, then data, then the
    // address again with bit 31 as the strobe.
    const std::vector<SimAccess_t> writes = {
        {'W', 101, 35}, {'W', 102, 0x00032000}, {'W', 101, 0x80000023}};
    EXPECT_EQ(Writes(), writes);
    Mark();
    EXPECT_EQ(mixer.SetGain(3, 0.0), 0); // unchanged: nothing written
    EXPECT_TRUE(Writes().empty());
    // Inputs run from 0 to 15. The refusal also returns 0, so only the missing writes show it.
    EXPECT_EQ(mixer.SetGain(16, 0.0), 0); // refused
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(mixer.WriteEntry(3, true), 0); // mute: gain 0, index kept
    EXPECT_EQ(Logic().mixer[35], 0x00030000u);
    Mark();
    EXPECT_EQ(mixer.WriteEntry(4, true), 0); // already silent: nothing written
    EXPECT_TRUE(Writes().empty());
}

TEST_F(FpgaInitTest, MixerWordAlreadyInTheLogicIsNotRewritten)
{
    cFpgaCore::GetInstance();
    cFpgaOutputMixer mixer(0, "Spkr L");
    // Exactly the word SetGain(2, 0.0) would build: 2 << 16 | 0x2000.
    Logic().mixer[2] = 0x00022000u;
    Mark();
    EXPECT_EQ(mixer.SetGain(2, 0.0), 0);
    // The address still has to be written to look at the entry; data and strobe are left out once
    // it matches.
    const std::vector<SimAccess_t> writes = {{'W', 101, 2}};
    EXPECT_EQ(Writes(), writes);
}

TEST_F(FpgaInitTest, OutputMuteImages)
{
    cFpgaCore::GetInstance();
    cOutputMixerSet* set = cOutputMixerSet::GetInstance();
    EXPECT_EQ(set->MuteOutput(6, SOT_AES, 3, true), 0);
    EXPECT_EQ(set->muMute78, (1u << 10) | (1u << 6));
    EXPECT_EQ(set->MuteOutput(6, SOT_AES, 1, false), 0);
    EXPECT_EQ(set->muMute78, (1u << 10) | (1u << 6)); // channel 3 still needs the shared mix slot
    EXPECT_EQ(set->MuteOutput(9, SOT_HDMI, 2, true), 0);
    // Only bit 25 is compared because the AES bits set above are still in the image.
    EXPECT_EQ(set->muMute78 & (1u << 25), 1u << 25);
    EXPECT_EQ(set->muMute79, 1u << 1);
    EXPECT_EQ(set->WriteMuteRegisters(), 0);
    EXPECT_EQ(Reg(78), set->muMute78);
    EXPECT_EQ(Reg(79), 2u);
    // The set reports a refusal as 1, unlike cFpgaOutputMixer::SetGain().
    EXPECT_EQ(set->MuteOutput(6, 4, 1, true), 1); // type 4 has no channels
    EXPECT_EQ(set->SetGain(8, SOT_HP, 1, 0.0, 0), 1); // headphones have no mixer
    EXPECT_EQ(cOutputMixerSet::GetMixerIndex(7, SOT_AOIP, 4), 15);
    // Channels count from 1 here: HDMI starts at mixer 16, so channel 8 is 16 + 7 = 23, the last
    // of the 24.
    EXPECT_EQ(cOutputMixerSet::GetMixerIndex(9, SOT_HDMI, 8), 23);
}

} // namespace
