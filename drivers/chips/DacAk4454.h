#pragma once
// AKM AK4454 four-channel DAC on the main board ("HpXlrDac"). Only its
// digital attenuation is driven: registers 0x03, 0x04, 0x0F, 0x10 for
// channels 0-3, 0.5 dB steps below 0xFF (0 dB), 0x00 = mute. Mute, reset and
// resync are not used on this chip.
// Results: 0 on success, 1 on failure.

#include "Dac.h"
#include "LogSite.h"
#include "I2cDevice.h"

#include <cstdint>

class cDacAk4454 : public cDac
{
public:
    static constexpr int kChannels = 4;
    static constexpr uint8_t kAttenuationRegs[kChannels] = {0x03, 0x04, 0x0F, 0x10};
    static constexpr int kLowestLevel = -128; // lower levels are stored as this (the chip mutes)
    static constexpr int8_t kNoLevel = 1;

    cDacAk4454(int address, int bus, const char* name);

    [[nodiscard]] int Init(const I2cRegEntry*, int) override { return 0; }
    [[nodiscard]] int WaitForReset() override { return 0; }
    void Mute(int) override {}
    void Unmute(int) override {}
    void Resync() override {}
    // Writes the channel's attenuation unless it already holds level; levels
    // below -128 dB are taken as -128 (the code is 0, mute, from -127 down).
    [[nodiscard]] int SetAttenuation(int level, int channel, int mode) override;

    static uint8_t AttenuationCode(int level);

    int8_t GetAttenuationLevel(int channel) const { return mAttenuationLevel[channel]; }
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    cI2cDevice mDevice;
    int8_t mAttenuationLevel[kChannels] = {kNoLevel, kNoLevel, kNoLevel, kNoLevel};
};
