/*
 * Keeps mute states and routing flags per output channel in memory and turns them into register
 * words. Setters such as MuteOutput and SetFlag change only that model; WriteMuteRegisters,
 * WriteAllGainControls and WriteMixOutSelect carry it to the logic, so a change takes effect with
 * the matching write. The walks run over kOutputTable, index the model by output type and channel,
 * and get register positions from OwnSlot and MixSlot. Gains take another path, through
 * GetMixerIndex to the channel's own cFpgaOutputMixer. The headphone and solo states are
 * remembered because each mute decision needs both.
 */
#include "OutputMixerSet.h"

#include "FpgaCore.h"
#include "Singleton.h"

Logger* cOutputMixerSet::mpLogger = nullptr;
LogLevel_e cOutputMixerSet::mLogLevel = MsgLevel_Warn;

namespace {
// The order must match GetMixerIndex: AES channel 1 maps to index 2, which is "AES 0 L" here.
const char* const kNames[cOutputMixerSet::MI_NUM_MIXERS] = {
    "Spkr L", "Spkr R", "AES 0 L", "AES 0 R", "AES 1 L", "AES 1 R", "AES 2 L", "AES 2 R",
    "AES 3 L", "AES 3 R", "XLR L", "XLR R", "AOIP 0", "AOIP 1", "AOIP 2", "AOIP 3",
    "HDMI CH_0", "HDMI CH_1", "HDMI CH_2", "HDMI CH_3", "HDMI CH_4", "HDMI CH_5", "HDMI CH_6", "HDMI CH_7"};

// Channels of output types 3..12.
const int kChannels[10] = {4, 0, 8, 2, 0, 0, 0, 2, 8, 2};

constexpr int kMapMute0 = 78;
constexpr int kMapMute1 = 79;
constexpr int kMapGainControl = 73; // slots 8 per register, 4 bits each
constexpr int kMapMixOutSelect = 103;
constexpr int kSlots = 34;

// An output type and channel that index the per-output tables (types 0..12).
bool InTable(int outputType, int channel)
{
    // Looser than IsValid: it only guards the array bounds, so it also accepts types and channels
    // that the unit does not have.
    return outputType >= 0 && outputType <= 12 && channel >= 1 && channel <= cOutputMixerSet::kMaxChannels;
}
} // namespace

const cOutputMixerSet::Output_t cOutputMixerSet::kOutputTable[kOutputs] = {
    {SIOCT_6_35mm, SOT_SPEAKERS, 0, 2, true, "SPEAKER"}, {SIOCT_HD15, SOT_AES, 0, 8, false, "AES"},
    {SIOCT_XLR, SOT_ANALOG, 0, 2, false, "ANALOG-XLR"},  {SIOCT_RJ45, SOT_AOIP, 16, 4, false, "AOIP"},
    {SIOCT_HDMI, SOT_HDMI, 0, 8, false, "HDMI"},         {SIOCT_6_35mm, SOT_HP, 0, 2, true, "HeadPhones"},
};

cOutputMixerSet::cOutputMixerSet()
{
    mpLogger = Logger::GetInstance();
    // Each mixer starts 16 entries after the one before, one entry per input, so mixer 3 begins at
    // 48.
    for (int i = 0; i < MI_NUM_MIXERS; ++i)
        mpOutputMixer[i] = std::make_unique<cFpgaOutputMixer>(16 * i, kNames[i]);
}

// Each mixer zeroes its entries in the logic as it goes.
cOutputMixerSet::~cOutputMixerSet() = default;

cOutputMixerSet* cOutputMixerSet::GetInstance()
{
    return cSingleton<cOutputMixerSet>::GetOrCreate([] { return new cOutputMixerSet(); }, [](const char* what) {
        SITE_ERROR("Exception in cOutputMixerSet::GetInstance%s.", what);
    });
}

cOutputMixerSet* cOutputMixerSet::Existing() { return cSingleton<cOutputMixerSet>::Existing(); }

void cOutputMixerSet::DeleteInstance() { cSingleton<cOutputMixerSet>::Delete(); }

// The connector is only range-checked, not matched against the output type. A type with 0 in
// kChannels refuses every channel, since the channel must be at least 1.
bool cOutputMixerSet::IsValid(int connector, int outputType, int channel)
{
    if (connector < 0 || connector > 11 || outputType < 3 || outputType > 12)
        return false;
    return channel >= 1 && channel <= kChannels[outputType - 3];
}

// The mixers lie in consecutive blocks: speakers 0-1, AES 2-9, analog 10-11, AoIP 12-15 and HDMI
// 16-23. Headphones have no case and get MI_NUM_MIXERS, so callers must test the index before
// using it on the array.
int cOutputMixerSet::GetMixerIndex(int connector, int outputType, int channel)
{
    if (!IsValid(connector, outputType, channel))
        return MI_NUM_MIXERS;
    switch (outputType) {
    case SOT_SPEAKERS: return channel - 1;
    case SOT_AES: return channel + 1;
    case SOT_ANALOG: return channel + 9;
    case SOT_AOIP: return channel + 11;
    case SOT_HDMI: return channel + 15;
    default: return MI_NUM_MIXERS;
    }
}

int cOutputMixerSet::SetGain(int connector, int outputType, int channel, double dB, int input)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    const int index = GetMixerIndex(connector, outputType, channel);
    if (index >= MI_NUM_MIXERS) {
        SITE_CRITICAL("OutputMixerIndex(%d) is greater than MI_NUM_MIXERS", index);
        return 1;
    }
    if (mpOutputMixer[index] == nullptr) {
        SITE_CRITICAL("mpOutputMixer[%d] is null", index);
        return 1;
    }
    return mpOutputMixer[index]->StoreGain(index, input, dB);
}

int cOutputMixerSet::SetGainNow(int connector, int outputType, int channel, double dB, int input)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    const int index = GetMixerIndex(connector, outputType, channel);
    // A channel without a mixer counts as done here, whereas SetGain reports it as an error.
    if (index >= MI_NUM_MIXERS || mpOutputMixer[index] == nullptr)
        return 0;
    return mpOutputMixer[index]->SetGain(input, dB);
}

// Own and mix slots together fill 0-33 without overlap. Own slots are speakers 0-1, headphones
// 2-3, AES 8-15, analog 16-17, AoIP 18-21 and HDMI 24-31; MixSlot supplies the numbers in between
// and 32-33.
int cOutputMixerSet::OwnSlot(int outputType, int c)
{
    switch (outputType) {
    case SOT_SPEAKERS: return c - 1;
    case SOT_HP: return c + 1;
    case SOT_ANALOG: return c + 15;
    case SOT_AES: return c + 7;
    case SOT_AOIP: return c + 17;
    case SOT_HDMI: return c + 23;
    default: return -1;
    }
}

// Odd channels share the first slot of the pair and even ones the second, so AES channels 1, 3, 5
// and 7 all give slot 6. The -1 for speakers and headphones is relied on by SetSlot and
// WriteAllGainControls.
int cOutputMixerSet::MixSlot(int outputType, int c)
{
    const bool odd = (c % 2) == 1;
    switch (outputType) {
    case SOT_ANALOG: return odd ? 4 : 5;
    case SOT_AES: return odd ? 6 : 7;
    case SOT_AOIP: return odd ? 22 : 23;
    case SOT_HDMI: return odd ? 32 : 33;
    default: return -1;
    }
}

void cOutputMixerSet::SetSlot(int slot, bool on)
{
    // Ignoring -1 lets RebuildMuteImages pass on the result of MixSlot unchecked for outputs that
    // have no mix slot.
    if (slot < 0 || slot > 33)
        return;
    uint32_t& image = slot < 32 ? muMute78 : muMute79;
    // Slot 33 becomes bit 1 of the second image.
    const uint32_t bit = 1u << (slot % 32);
    image = on ? (image | bit) : (image & ~bit);
}

int cOutputMixerSet::MuteOutput(int connector, int outputType, int channel, bool on)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    // Only the model and the images change; WriteMuteRegisters must follow for the logic to see
    // it.
    mbMuted[outputType][channel - 1] = on;
    RebuildMuteImages();
    return 0;
}

// A slot is muted while any channel that uses it is muted.
void cOutputMixerSet::RebuildMuteImages()
{
    // Starting from zero and only setting bits is what makes shared slots work. With AES 1 and 3
    // muted the first image is 0x540 (slots 6, 8 and 10); unmuting channel 1 gives 0x440, with
    // slot 6 still held by channel 3.
    muMute78 = 0;
    muMute79 = 0;
    for (const Output_t& o : kOutputTable)
        for (int c = 1; c <= o.channels; ++c)
            if (mbMuted[o.outputType][c - 1]) {
                SetSlot(OwnSlot(o.outputType, c), true);
                SetSlot(MixSlot(o.outputType, c), true);
            }
}

bool cOutputMixerSet::IsMuted(int outputType, int channel) const
{
    return InTable(outputType, channel) && mbMuted[outputType][channel - 1];
}

int cOutputMixerSet::WriteMuteRegisters()
{
    int rc = 0;
    FpgaRegister r78{kMapMute0, 0, 0xFFFFFFFFu};
    FpgaRegister r79{kMapMute1, 0, 0xFFFFFFFFu};
    cFpgaCore* core = cFpgaCore::Existing();
    if (core == nullptr)
        rc = 1;
    else {
        // Both registers are read before either is written, so one failed read leaves both as they
        // were. A failed first write also skips the second.
        rc |= core->Read(&r78);
        rc |= core->Read(&r79);
        if (rc == 0 && r78.value != muMute78)
            rc |= core->WriteVerifyWord(kMapMute0, muMute78);
        if (rc == 0 && r79.value != (muMute79 & 0xFu))
            rc |= core->WriteVerifyWord(kMapMute1, muMute79);
    }
    if (rc != 0)
        SITE_ERROR("Problem writing OutputMixer Mute Registers Value (0x%x) Value2(0x%x)", muMute78, muMute79);
    return rc;
}

int cOutputMixerSet::MuteAll()
{
    // All channels are marked first, so the images are rebuilt once and the registers are written
    // in one pass.
    for (const Output_t& o : kOutputTable)
        for (int c = 1; c <= o.channels; ++c)
            mbMuted[o.outputType][c - 1] = true;
    RebuildMuteImages();
    return WriteMuteRegisters();
}

cOutputMixerSet::Flags_t* cOutputMixerSet::Find(int outputType, int channel)
{
    return InTable(outputType, channel) ? &mFlags[outputType][channel - 1] : nullptr;
}

cOutputMixerSet::Flags_t cOutputMixerSet::GetFlags(int outputType, int channel) const
{
    return InTable(outputType, channel) ? mFlags[outputType][channel - 1] : Flags_t();
}

int cOutputMixerSet::SetFlag(int connector, int outputType, int channel, bool Flags_t::*flag, bool on)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    // Find cannot return null here: IsValid admits types 3-12 and at most 8 channels, which lies
    // within the table bounds.
    Find(outputType, channel)->*flag = on;
    return 0;
}

int cOutputMixerSet::SetSpeakerMix(int connector, int outputType, int channel, bool on)
{
    return SetFlag(connector, outputType, channel, &Flags_t::speakerMix, on);
}

int cOutputMixerSet::SetHeadphoneMute(int connector, int outputType, int channel, bool on)
{
    return SetFlag(connector, outputType, channel, &Flags_t::headphoneMute, on);
}

int cOutputMixerSet::SetSoloMute(int connector, int outputType, int channel, bool on)
{
    return SetFlag(connector, outputType, channel, &Flags_t::soloMute, on);
}

int cOutputMixerSet::SetVolumeBalanceControl(int connector, int outputType, int channel, bool volume, bool balance)
{
    // Validity depends only on the arguments, so an invalid channel fails on the first flag and
    // neither flag is changed.
    if (SetFlag(connector, outputType, channel, &Flags_t::volumeControl, volume) != 0)
        return 1;
    return SetFlag(connector, outputType, channel, &Flags_t::balanceControl, balance);
}

int cOutputMixerSet::Refresh()
{
    // Failures do not stop the sequence, and the result is 0 regardless; they show up only in the
    // log.
    for (int i = 0; i < MI_NUM_MIXERS; ++i)
        if (mpOutputMixer[i] != nullptr)
            (void)mpOutputMixer[i]->WriteAll(); // each failed entry is logged by the mixer
    (void)WriteMixOutSelect();                  // logged there
    (void)WriteAllGainControls();               // logged there
    return 0;
}

int cOutputMixerSet::ApplyHeadphoneMute(bool plugged)
{
    if (uint8_t(plugged) == mbHeadphoneState)
        return 0;
    for (const Output_t& o : kOutputTable)
        for (int c = 1; c <= o.channels; ++c) {
            const Flags_t& f = mFlags[o.outputType][c - 1];
            // Channels without the headphone-mute flag keep their mute state. The solo term keeps
            // a channel muted on unplugging while solo still demands it.
            if (f.headphoneMute)
                (void)MuteOutput(o.connector, o.outputType, c, plugged || (f.soloMute && mbSoloState != 0));
        }
    const int rc = WriteMuteRegisters();
    mbHeadphoneState = plugged;
    return rc;
}

int cOutputMixerSet::ApplySoloMute(bool on)
{
    // There is no early return for an unchanged state, and every channel is recomputed. A channel
    // with neither flag ends up unmuted, even if MuteAll had muted it.
    for (const Output_t& o : kOutputTable)
        for (int c = 1; c <= o.channels; ++c) {
            const Flags_t& f = mFlags[o.outputType][c - 1];
            (void)MuteOutput(o.connector, o.outputType, c,
                             (f.headphoneMute && mbHeadphoneState != 0) || (f.soloMute && on));
        }
    const int rc = WriteMuteRegisters();
    mbSoloState = on;
    return rc;
}

int cOutputMixerSet::MuteMeterInput(int input, bool on)
{
    int rc = 0;
    for (const Output_t& o : kOutputTable) {
        int failed = 0;
        for (int c = 1; c <= o.channels; ++c) {
            const int index = GetMixerIndex(o.connector, o.outputType, c);
            // Headphones reach this test with the index MI_NUM_MIXERS, and it must come before the
            // array access.
            if (!mFlags[o.outputType][c - 1].soloMute || index >= MI_NUM_MIXERS || mpOutputMixer[index] == nullptr)
                continue;
            failed |= mpOutputMixer[index]->WriteEntry(input, on);
        }
        if (failed != 0)
            SITE_ERROR("Problem writing FPGA MuteChannel for Output (%d) ", o.outputType);
        rc |= failed;
    }
    return rc;
}

// Volume with balance gives 0 or 1 and balance alone gives 4 or 5, for odd and even channels
// respectively. Volume alone is 2 and neither is 3, whatever the channel.
uint32_t cOutputMixerSet::GainControlCode(bool volume, bool balance, int channel)
{
    const bool odd = (channel % 2) == 1;
    if (volume && balance)
        return odd ? 0 : 1;
    if (volume)
        return 2;
    if (balance)
        return odd ? 4 : 5;
    return 3;
}

int cOutputMixerSet::WriteGainControl(int slot, uint32_t code)
{
    if (slot < 0 || slot >= kSlots)
        return 1;
    cFpgaCore* core = cFpgaCore::Existing();
    if (core == nullptr)
        return 1;
    // Slot 13 lands in register 74 at shift 20. The register is read first because the other seven
    // slots in the word must keep their codes.
    const int map = kMapGainControl + slot / 8;
    const int shift = 4 * (slot % 8);
    FpgaRegister reg{map, 0, 0xFFFFFFFFu};
    const int rc = core->Read(&reg);
    if (rc != 0)
        return rc;
    return core->WriteVerifyWord(map, (reg.value & ~(0xFu << shift)) | ((code & 0xFu) << shift));
}

int cOutputMixerSet::WriteAllGainControls()
{
    int rc = 0;
    for (const Output_t& o : kOutputTable) {
        for (int c = 1; c <= o.channels; ++c) {
            const Flags_t& f = mFlags[o.outputType][c - 1];
            const int mix = MixSlot(o.outputType, c);
            // Speakers and headphones have no mix slot, so they keep their own slot even with the
            // flag set. Channels sharing a mix slot write it in turn and the last one stands: for
            // AES slot 6, the highest flagged odd channel.
            const int slot = f.speakerMix && mix >= 0 ? mix : OwnSlot(o.outputType, c);
            rc |= WriteGainControl(slot, GainControlCode(f.volumeControl, f.balanceControl, c));
        }
        // Once a write failed, every later output of the pass says so too.
        if (rc != 0)
            SITE_ERROR("Problem writing FPGA Ouput Gain Control Reg Output (%d) ", o.outputType);
    }
    return rc;
}

int cOutputMixerSet::WriteMixOutSelect()
{
    // Built from zero, so clearing a flag also clears its bit once no partner needs it. Each bit
    // serves a channel pair: analog bit 0, AES bits 1-4, AoIP 5-6, HDMI 7-10. AES channels 5 and 6
    // both set bit 3.
    uint32_t word = 0;
    for (const Output_t& o : kOutputTable)
        for (int c = 1; c <= o.channels; ++c) {
            if (!mFlags[o.outputType][c - 1].speakerMix)
                continue;
            switch (o.outputType) {
            case SOT_ANALOG: word |= 1u; break;
            case SOT_AES: word |= 1u << (1 + (c - 1) / 2); break;
            case SOT_AOIP: word |= 1u << (5 + (c - 1) / 2); break;
            case SOT_HDMI: word |= 1u << (7 + (c - 1) / 2); break;
            default: break;
            }
        }
    cFpgaCore* core = cFpgaCore::Existing();
    const int rc = core != nullptr ? core->WriteVerifyWord(kMapMixOutSelect, word) : 1;
    if (rc != 0)
        SITE_ERROR("Problem writing GLBL_MIX_OUT_2x1_SEL Value 0x%x", word);
    return rc;
}
