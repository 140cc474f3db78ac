#pragma once
// TI PCM1690 eight-channel DAC (the analogue option card's "DB25_Dac"):
// reset control in register 0x40, soft mute in 0x44 (bit n = channel n),
// digital attenuation of channel n in 0x48 + n.
//
// Attenuation codes: mode 1 is the chip's 1 dB range (0 to -100 dB), any other
// mode its 0.5 dB range (0 to -63 dB); the code is (level - 0.96) steps above
// 255, truncated (0 dB gives 253 in 0.5 dB steps, 254 in 1 dB steps).
// Results: 0 on success, 1 on failure.

#include "Dac.h"
#include "LogSite.h"
#include "I2cDevice.h"

#include <cstdint>

class cDacPcm1690 : public cDac
{
public:
    static constexpr uint8_t kRegReset = 0x40;
    static constexpr uint8_t kRegMute = 0x44;
    static constexpr uint8_t kRegAttenuation = 0x48;
    static constexpr int kChannels = 8;
    static constexpr uint16_t kMuteUnknown = 0xFFFF;
    static constexpr int8_t kNoLevel = 1; // no level recorded (valid levels are <= 0)
    static constexpr uint32_t kResetTimeoutMs = 3000;
    static constexpr uint32_t kResyncTimeoutMs = 1000;

    cDacPcm1690(int address, int bus, const char* name);

    [[nodiscard]] int Init(const I2cRegEntry* table, int count) override;
    [[nodiscard]] int WaitForReset() override;
    // Both write the mute register unless it already holds mask; a failed
    // write leaves the cache unknown, so the next request is written.
    void Mute(int mask) override;
    void Unmute(int mask) override;
    void Resync() override;
    [[nodiscard]] int SetAttenuation(int level, int channel, int mode) override;

    // The register code of a level (no range check).
    static uint8_t AttenuationCode(int level, int mode);

    uint16_t GetMuteCache() const { return muMuteCache; }
    int8_t GetAttenuationLevel(int channel) const { return mAttenuationLevel[channel]; }
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    void WriteMute(int mask, const char* failure);

    cI2cDevice mDevice;
    uint16_t muMuteCache = kMuteUnknown;
    int8_t mAttenuationLevel[kChannels] = {kNoLevel, kNoLevel, kNoLevel, kNoLevel,
                                           kNoLevel, kNoLevel, kNoLevel, kNoLevel};
};
