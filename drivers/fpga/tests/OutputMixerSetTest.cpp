// The output mixer set on the simulated logic: each output channel's own
// slot, mix slot, mixer and gain-control bits; mutes shared through a mix
// slot; the headphone and solo truth table; gain-control codes and the 2x1
// mix selector; meter-input mutes of the solo-mute outputs.
#include "DriverFixture.h"
#include "FpgaCore.h"
#include "OutputMixerSet.h"
#include "testsupport/LogCapture.h"

#include <string>

namespace {

// Runs each test against the simulated logic that Reg, Logic, Fault and the access log expose.
// Tests drive the mixer set through mpSet and check both its mute words and the registers.
class OutputMixerSetTest : public cDriverFixture
{
protected:
    // A failed assertion here makes the test framework skip the test body, so no test runs with a
    // null mpSet.
    void SetUp() override
    {
        cDriverFixture::SetUp();
        ASSERT_NE(cFpgaCore::GetInstance(), nullptr);
        mpSet = cOutputMixerSet::GetInstance();
        ASSERT_NE(mpSet, nullptr);
    }
    // The 4-bit gain-control code the logic holds for slot s.
    uint32_t Code(int slot) { return (Reg(73 + slot / 8) >> (4 * (slot % 8))) & 0xFu; }
    // Slots 0 to 31 are the bits of register 78 and later slots continue in register 79, so slot
    // 33 is bit 1 of register 79.
    bool SlotMuted(int slot) { return slot < 32 ? (Reg(78) >> slot) & 1u : (Reg(79) >> (slot - 32)) & 1u; }

    cOutputMixerSet* mpSet = nullptr;
};

// One expected row: the first three fields are the arguments for the calls, the last three the
// results they must give.
struct Mapping_t {
    int connector, type, channel;
    int ownSlot, mixSlot, mixer;
};

// The logic's output slots and mixers as the board's register map gives
// them (mix slot -1: none; mixer 24: none).
const Mapping_t kMappings[] = {
    {8, SOT_SPEAKERS, 1, 0, -1, 0},  {8, SOT_SPEAKERS, 2, 1, -1, 1},  {8, SOT_HP, 1, 2, -1, 24},
    {8, SOT_HP, 2, 3, -1, 24},       {4, SOT_ANALOG, 1, 16, 4, 10},   {4, SOT_ANALOG, 2, 17, 5, 11},
    {6, SOT_AES, 1, 8, 6, 2},        {6, SOT_AES, 2, 9, 7, 3},        {6, SOT_AES, 7, 14, 6, 8},
    {6, SOT_AES, 8, 15, 7, 9},       {7, SOT_AOIP, 1, 18, 22, 12},    {7, SOT_AOIP, 4, 21, 23, 15},
    {9, SOT_HDMI, 1, 24, 32, 16},    {9, SOT_HDMI, 2, 25, 33, 17},    {9, SOT_HDMI, 8, 31, 33, 23},
};

// The rows share one mixer set and the comparisons are exact, so each row ends by unmuting its
// channel and setting its code back to 0. Without that, the next row would see leftover bits.
TEST_F(OutputMixerSetTest, EachChannelsSlotsMixerAndGainControlBits)
{
    for (const Mapping_t& m : kMappings) {
        SCOPED_TRACE(std::to_string(m.type) + "/" + std::to_string(m.channel));
        EXPECT_EQ(cOutputMixerSet::OwnSlot(m.type, m.channel), m.ownSlot);
        EXPECT_EQ(cOutputMixerSet::MixSlot(m.type, m.channel), m.mixSlot);
        EXPECT_EQ(cOutputMixerSet::GetMixerIndex(m.connector, m.type, m.channel), m.mixer);
        // Muting the channel alone sets exactly its own and mix slot bits.
        ASSERT_EQ(mpSet->MuteOutput(m.connector, m.type, m.channel, true), 0);
        // For AES 7, slots 14 and 6 give 0x4040. The 64-bit constant matters for HDMI, whose mix
        // slots 32 and 33 lie beyond a 32-bit shift.
        const uint64_t expected = (1ull << m.ownSlot) | (m.mixSlot >= 0 ? 1ull << m.mixSlot : 0);
        // Joins the two mute words so that bit n is slot n; HDMI 1 expects bit 24 from the first
        // word and bit 32, which is bit 0 of the second.
        EXPECT_EQ(mpSet->muMute78 | (uint64_t(mpSet->muMute79) << 32), expected);
        ASSERT_EQ(mpSet->MuteOutput(m.connector, m.type, m.channel, false), 0);
        // Its gain-control code lands in its own slot's four bits.
        ASSERT_EQ(mpSet->SetVolumeBalanceControl(m.connector, m.type, m.channel, false, false), 0);
        // 0xA is none of the codes 0 to 5 that the volume and balance flags produce, so it can
        // only come from this call.
        ASSERT_EQ(mpSet->WriteGainControl(m.ownSlot, 0xA), 0);
        EXPECT_EQ(Code(m.ownSlot), 0xAu);
        // Masks out the slot's own four bits and needs the rest to be zero. Slot 14 is register
        // 74, bits 24-27.
        EXPECT_EQ(Reg(73 + m.ownSlot / 8) & ~(0xFu << (4 * (m.ownSlot % 8))), 0u) << "other slots untouched";
        ASSERT_EQ(mpSet->WriteGainControl(m.ownSlot, 0), 0);
    }
    // Outside the output table.
    testsupport::cLogCapture log;
    // The highest AES channel in the mapping rows is 8; channel 9 must be refused with 1.
    EXPECT_EQ(mpSet->MuteOutput(6, SOT_AES, 9, true), 1);
    EXPECT_EQ(mpSet->SetSpeakerMix(6, 4, 1, true), 1);
    // AES channel 1 is accepted with connector 6 above, so the refusal here comes from the
    // connector.
    EXPECT_EQ(mpSet->SetSoloMute(12, SOT_AES, 1, true), 1);
    // Of the three calls only the first passes channel 9, so exactly one entry may carry this
    // text.
    EXPECT_EQ(log.Count("_type(5) or _channel(9) is invalid"), 1u);
    // Headphones have no mixer: their index is 24, one past the last real mixer, 23, so a gain
    // cannot be set.
    EXPECT_EQ(mpSet->SetGain(8, SOT_HP, 1, 0.0, 0), 1);
    EXPECT_EQ(log.Count("OutputMixerIndex(24) is greater than MI_NUM_MIXERS"), 1u);
}

// AES 1 and AES 3 have their own slots, 8 and 10, but share mix slot 6. The shared bit may clear
// only when the last muted channel using it is released.
TEST_F(OutputMixerSetTest, SharedMixSlotStaysMutedWhileAnyChannelNeedsIt)
{
    ASSERT_EQ(mpSet->MuteOutput(6, SOT_AES, 3, true), 0);
    // Bit 10 is AES 3's own slot and bit 6 the shared mix slot.
    EXPECT_EQ(mpSet->muMute78, (1u << 10) | (1u << 6));
    ASSERT_EQ(mpSet->MuteOutput(6, SOT_AES, 1, true), 0);
    ASSERT_EQ(mpSet->MuteOutput(6, SOT_AES, 1, false), 0);
    EXPECT_EQ(mpSet->muMute78, (1u << 10) | (1u << 6)) << "AES 3 still muted: its mix slot stays shut";
    ASSERT_EQ(mpSet->MuteOutput(6, SOT_AES, 3, false), 0);
    EXPECT_EQ(mpSet->muMute78, 0u);
    ASSERT_EQ(mpSet->MuteOutput(9, SOT_HDMI, 2, true), 0);
    EXPECT_EQ(mpSet->muMute78, 1u << 25);
    // HDMI 2 uses mix slot 33, which is bit 1 of the second word.
    EXPECT_EQ(mpSet->muMute79, 1u << 1);
    ASSERT_EQ(mpSet->WriteMuteRegisters(), 0);
    EXPECT_EQ(Reg(78), 1u << 25);
    EXPECT_EQ(Reg(79), 2u);
    ASSERT_EQ(mpSet->MuteAll(), 0);
    // Slots 0 to 33 span both mute registers.
    for (int slot = 0; slot < 34; ++slot)
        EXPECT_TRUE(SlotMuted(slot)) << slot;
}

// One row of the truth table: two flags set per output, two states that apply to the whole set,
// and the expected mute.
struct HpSolo_t {
    bool headphoneFlag, soloFlag;
    bool solo, plugged;
    bool muted;
};

// Both reasons to mute are independent, so clearing one must not release an output that the other
// still holds.
TEST_F(OutputMixerSetTest, HeadphoneAndSoloTruthTable)
{
    // Muted = (headphone-mute flag and plugged) or (solo-mute flag and solo on).
    const HpSolo_t rows[] = {
        {false, false, false, false, false}, {false, false, true, true, false},
        {true, false, false, false, false},  {true, false, false, true, true},
        {true, false, true, false, false},   {false, true, false, true, false},
        {false, true, true, false, true},    {true, true, true, false, true},
        {true, true, false, false, false},   {true, true, false, true, true},
    };
    // Each row sets both flags and both states itself, so nothing carries over from the row
    // before.
    for (const HpSolo_t& r : rows) {
        SCOPED_TRACE(std::to_string(r.headphoneFlag) + std::to_string(r.soloFlag) + " solo " +
                     std::to_string(r.solo) + " plugged " + std::to_string(r.plugged));
        ASSERT_EQ(mpSet->SetHeadphoneMute(4, SOT_ANALOG, 1, r.headphoneFlag), 0);
        ASSERT_EQ(mpSet->SetSoloMute(4, SOT_ANALOG, 1, r.soloFlag), 0);
        // Applying a headphone state that is already in force does nothing, so the opposite state
        // goes first and the last call has to act.
        ASSERT_EQ(mpSet->ApplyHeadphoneMute(!r.plugged), 0); // from the other state, so it applies
        ASSERT_EQ(mpSet->ApplySoloMute(r.solo), 0);
        ASSERT_EQ(mpSet->ApplyHeadphoneMute(r.plugged), 0);
        EXPECT_EQ(mpSet->IsMuted(SOT_ANALOG, 1), r.muted);
        // Slot 16 is the own slot of analog channel 1. No WriteMuteRegisters call comes before
        // this, so applying the state must itself reach the register.
        EXPECT_EQ(SlotMuted(16), r.muted) << "the register follows";
    }
}

// AES 1 follows only the headphones, AES 2 both headphones and solo. Pulling the plug must
// recompute each channel from its own flags.
TEST_F(OutputMixerSetTest, UnpluggingWithSoloOnKeepsOnlyTheSoloChannelMuted)
{
    ASSERT_EQ(mpSet->SetHeadphoneMute(6, SOT_AES, 1, true), 0);
    ASSERT_EQ(mpSet->SetHeadphoneMute(6, SOT_AES, 2, true), 0);
    ASSERT_EQ(mpSet->SetSoloMute(6, SOT_AES, 2, true), 0);
    // With solo already on, AES 2 has a second reason to be muted without any call to
    // ApplySoloMute.
    EXPECT_EQ(mpSet->mbSoloState, 1u) << "solo starts on";
    ASSERT_EQ(mpSet->ApplyHeadphoneMute(true), 0);
    EXPECT_TRUE(mpSet->IsMuted(SOT_AES, 1));
    EXPECT_TRUE(mpSet->IsMuted(SOT_AES, 2));
    ASSERT_EQ(mpSet->ApplyHeadphoneMute(false), 0);
    EXPECT_FALSE(mpSet->IsMuted(SOT_AES, 1));
    EXPECT_TRUE(mpSet->IsMuted(SOT_AES, 2));
    // The state already applied writes nothing.
    Mark();
    ASSERT_EQ(mpSet->ApplyHeadphoneMute(false), 0);
    EXPECT_TRUE(Accesses().empty());
}

// Expected codes for the odd and even channel of a pair under one combination of volume and
// balance control.
struct Code_t {
    bool volume, balance;
    uint32_t odd, even;
};

TEST_F(OutputMixerSetTest, GainControlCodesGoToOwnOrMixSlots)
{
    // With balance control the two channels of a pair get different codes, 0 and 1 or 4 and 5;
    // without it both get the same, 2 or 3.
    const Code_t codes[] = {{true, true, 0, 1}, {true, false, 2, 2}, {false, true, 4, 5}, {false, false, 3, 3}};
    for (const Code_t& c : codes) {
        SCOPED_TRACE(std::to_string(c.volume) + std::to_string(c.balance));
        for (int ch = 1; ch <= 2; ++ch) {
            ASSERT_EQ(mpSet->SetVolumeBalanceControl(6, SOT_AES, ch, c.volume, c.balance), 0);
            // With speaker mix off the code belongs in the channel's own slot; turning it on below
            // moves the target to the mix slot.
            ASSERT_EQ(mpSet->SetSpeakerMix(6, SOT_AES, ch, false), 0);
        }
        ASSERT_EQ(mpSet->WriteAllGainControls(), 0);
        EXPECT_EQ(Code(8), c.odd) << "AES 1: slot 8, register 74 bits 0-3";
        EXPECT_EQ(Code(9), c.even) << "AES 2: slot 9";
        for (int ch = 1; ch <= 2; ++ch)
            ASSERT_EQ(mpSet->SetSpeakerMix(6, SOT_AES, ch, true), 0);
        ASSERT_EQ(mpSet->WriteAllGainControls(), 0);
        // Slots 6 and 7 sit in register 73, bits 24-27 and 28-31.
        EXPECT_EQ(Code(6), c.odd) << "speaker mix: the AES mix slots";
        EXPECT_EQ(Code(7), c.even);
    }
    // A failing gain-control register is reported.
    testsupport::cLogCapture log;
    // A read fault is enough to fail the write, because register 73 is read before its four-bit
    // fields are changed.
    Fault(73, SimFault_Read, 1);
    EXPECT_NE(mpSet->WriteAllGainControls(), 0);
    EXPECT_EQ(log.Count("Problem writing FPGA Ouput Gain Control Reg Output (10) "), 1u);
}

TEST_F(OutputMixerSetTest, MixSelectorFromTheSpeakerMixFlags)
{
    // Speakers and headphones have no mix slot, so their flags must leave the selector at 0.
    ASSERT_EQ(mpSet->SetSpeakerMix(8, SOT_SPEAKERS, 1, true), 0); // contributes nothing
    ASSERT_EQ(mpSet->SetSpeakerMix(8, SOT_HP, 2, true), 0);       // nor this
    ASSERT_EQ(mpSet->WriteMixOutSelect(), 0);
    EXPECT_EQ(Reg(103), 0u);
    ASSERT_EQ(mpSet->SetSpeakerMix(4, SOT_ANALOG, 2, true), 0);
    ASSERT_EQ(mpSet->SetSpeakerMix(6, SOT_AES, 3, true), 0);
    ASSERT_EQ(mpSet->SetSpeakerMix(6, SOT_AES, 8, true), 0);
    ASSERT_EQ(mpSet->SetSpeakerMix(7, SOT_AOIP, 4, true), 0);
    ASSERT_EQ(mpSet->SetSpeakerMix(9, SOT_HDMI, 1, true), 0);
    ASSERT_EQ(mpSet->WriteMixOutSelect(), 0);
    // Five flagged outputs give five bits, 0xD5 in all; the exact comparison also shows that the
    // speaker and headphone flags add none.
    EXPECT_EQ(Reg(103), (1u << 0) | (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7));
}

TEST_F(OutputMixerSetTest, MeterInputMutesSilenceOnlySoloMuteOutputs)
{
    // AES 1 takes meter input 2 at 0 dB and follows the meter mutes; AES 2
    // takes it too but does not.
    ASSERT_EQ(mpSet->SetSoloMute(6, SOT_AES, 1, true), 0);
    ASSERT_EQ(mpSet->SetGainNow(6, SOT_AES, 1, 0.0, 2), 0);
    ASSERT_EQ(mpSet->SetGainNow(6, SOT_AES, 2, 0.0, 2), 0);
    // Each mixer has 16 entries: AES 1 is mixer 2, so its input 2 is entry 34; AES 2 is mixer 3,
    // entry 50.
    const uint32_t aes1 = 16 * 2 + 2, aes2 = 16 * 3 + 2; // mixer base + input
    const uint32_t word = Logic().mixer[aes1];
    // The gain must start out non-zero, or the check for a cleared gain below would prove nothing.
    ASSERT_NE(word & 0xFFFFu, 0u);
    EXPECT_EQ(word >> 16, 2u) << "the entry's index";
    ASSERT_EQ(mpSet->MuteMeterInput(2, true), 0);
    EXPECT_EQ(Logic().mixer[aes1], word & ~0xFFFFu) << "gain cleared, index kept";
    // AES 2 has no solo-mute flag, so the same input keeps sounding there.
    EXPECT_EQ(Logic().mixer[aes2], word);
    Mark();
    ASSERT_EQ(mpSet->MuteMeterInput(5, true), 0); // input 5 is silent already
    EXPECT_TRUE(Writes().empty());
    // No gain is set again here: the set must remember the muted gain and put back the identical
    // word.
    ASSERT_EQ(mpSet->MuteMeterInput(2, false), 0);
    EXPECT_EQ(Logic().mixer[aes1], word);
}

} // namespace
