#pragma once
// The 24 output mixers of the unit (speakers, AES, XLR, AoIP, HDMI) and the
// logic's output mute registers 78/79: the model of the logic's output
// mixing, which the logic's start-up creates and the hardware manager's
// audio controls drive.
//
// Per output channel it keeps the routing flags of the preset's output
// routing (speaker mix, volume control, balance control, headphone mute,
// solo mute), from which it derives the output slots' gain-control codes
// (registers 73-77), the 2x1 mix selector (103) and, with the channels'
// mutes, the mute images of registers 78/79. The logic numbers 34 output
// slots; a channel has its own slot and, except the speakers and headphones,
// a mix slot that it shares with every channel of the same parity of its
// output. A mix slot is muted while ANY channel sharing it is muted:
// unmuting one channel never opens a path another muted channel still
// needs.
//
// Results: 0 on success, nonzero on failure.

#include "LogSite.h"
#include "FpgaOutputMixer.h"
#include "SettingsTypes.h"

#include <cstdint>
#include <memory>

template <class T> class cSingleton;

class cOutputMixerSet
{
public:
    static constexpr int MI_NUM_MIXERS = 24;
    static constexpr int kMaxChannels = 8;
    static constexpr double kSilentDb = -70.0; // the gain of a mixer input that takes nothing

    // The unit's outputs, in the order every walk over them takes.
    struct Output_t {
        int connector;     // SysIOConnectorType_e
        int outputType;    // SysOutputType_e
        int routingOffset; // added to the channel in the preset's routing keys
        int channels;
        bool monitor;
        const char* name;
    };
    static constexpr int kOutputs = 6;
    static const Output_t kOutputTable[kOutputs];

    // Creates the set on first use (every mixer zeroed and written to the
    // logic); null when that fails.
    static cOutputMixerSet* GetInstance();
    static cOutputMixerSet* Existing();
    static void DeleteInstance();

    // Mixer of an output channel, MI_NUM_MIXERS when it has none.
    static int GetMixerIndex(int connector, int outputType, int channel);
    // Whether (connector, output type, channel) names a channel of the unit.
    static bool IsValid(int connector, int outputType, int channel);

    // Stores a gain of one input (0-15) in the channel's mixer; the mixer's
    // "changed" result, or 1 for a channel without a mixer.
    int SetGain(int connector, int outputType, int channel, double dB, int input);
    // The same, written at once.
    int SetGainNow(int connector, int outputType, int channel, double dB, int input);
    // Sets or clears the channel's own slot bit and its mix slot bit in the
    // mute images; 1 for an invalid channel.
    int MuteOutput(int connector, int outputType, int channel, bool on);
    // Writes the images of registers 78/79 where the logic differs.
    [[nodiscard]] int WriteMuteRegisters();
    // Every channel muted, then the mute registers.
    int MuteAll();

    // Routing flags of a channel (nothing written); 1 for an invalid channel.
    int SetSpeakerMix(int connector, int outputType, int channel, bool on);
    int SetHeadphoneMute(int connector, int outputType, int channel, bool on);
    int SetSoloMute(int connector, int outputType, int channel, bool on);
    int SetVolumeBalanceControl(int connector, int outputType, int channel, bool volume, bool balance);
    struct Flags_t {
        bool speakerMix = false;
        bool volumeControl = false;
        bool balanceControl = false;
        bool headphoneMute = false;
        bool soloMute = false;
    };
    // The flags of a valid channel; all clear for an invalid one.
    Flags_t GetFlags(int outputType, int channel) const;
    bool IsMuted(int outputType, int channel) const;

    // All mixers, the mix selector, every gain control.
    int Refresh();
    // Headphone-mute channels muted while plugged (or solo-muted while solo
    // is on); nothing when plugged is the state last applied.
    int ApplyHeadphoneMute(bool plugged);
    // Every channel: muted by (headphone mute and plugged) or (solo mute and on).
    int ApplySoloMute(bool on);
    // Input 0-15 of every solo-mute channel's mixer silenced (on) or restored.
    int MuteMeterInput(int input, bool on);
    // Every channel's gain-control code into its own slot, or its mix slot
    // when its speaker-mix flag is set.
    int WriteAllGainControls();
    // Slot 0-33's 4-bit gain-control code, read-modify-write with read-back.
    int WriteGainControl(int slot, uint32_t code);
    // The 2x1 mix selector from the speaker-mix flags.
    int WriteMixOutSelect();
    // Gain-control code of a channel from its flags (odd / even channels).
    static uint32_t GainControlCode(bool volume, bool balance, int channel);
    static int OwnSlot(int outputType, int channel);
    static int MixSlot(int outputType, int channel);

    cFpgaOutputMixer* Mixer(int index)
    {
        return index >= 0 && index < MI_NUM_MIXERS ? mpOutputMixer[index].get() : nullptr;
    }

    std::unique_ptr<cFpgaOutputMixer> mpOutputMixer[MI_NUM_MIXERS];
    uint8_t mbHeadphoneState = 0;
    uint8_t mbSoloState = 1;
    uint32_t muMute78 = 0;
    uint32_t muMute79 = 0;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cOutputMixerSet>;
    cOutputMixerSet();
    ~cOutputMixerSet();
    void SetSlot(int slot, bool on);
    void RebuildMuteImages();
    int SetFlag(int connector, int outputType, int channel, bool Flags_t::*flag, bool on);
    Flags_t* Find(int outputType, int channel);

    // Indexed by output type 0..12 and channel - 1.
    Flags_t mFlags[13][kMaxChannels];
    bool mbMuted[13][kMaxChannels] = {};

};
