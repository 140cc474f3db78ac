#pragma once
// The 24 output mixers of the unit (speakers, AES, XLR, AoIP, HDMI) and the
// logic's output mute registers 78/79: the model of the logic's output
// mixing, which the logic's start-up creates and the hardware manager's
// audio controls drive.

#include "LogSite.h"
#include "FpgaOutputMixer.h"
#include "SettingsTypes.h"

#include <cstdint>

class cOutputMixerSet
{
public:
    static constexpr int MI_NUM_MIXERS = 24;

    // Creates the set on first use (every mixer zeroed and written to the
    // logic); null when that fails.
    static cOutputMixerSet* GetInstance();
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

    cFpgaOutputMixer* Mixer(int index) { return index >= 0 && index < MI_NUM_MIXERS ? mpOutputMixer[index] : nullptr; }

    cFpgaOutputMixer* mpOutputMixer[MI_NUM_MIXERS] = {};
    uint8_t mbHeadphoneState = 0;
    uint8_t mbSoloState = 1;
    uint32_t muMute78 = 0;
    uint32_t muMute79 = 0;

    SITE_LOG_MEMBERS

private:
    cOutputMixerSet();
    ~cOutputMixerSet();
    static int OwnSlot(int outputType, int channel);
    static int MixSlot(int outputType, int channel);
    void SetSlot(int slot, bool on);

    static cOutputMixerSet* mpInstance;
};
