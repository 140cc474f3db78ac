#pragma once
// The front-panel LCD backlight: register 3 (8 bits) of the "Brightness
// Control" chip at address 0x0C on I2C bus 5. Three cached brightness bytes
// (channels 0-2; only channel 1 is written by the unit settings) avoid
// writing a value the chip already holds.
//
// Results: 0 on success, 1 on failure.
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"

#include <array>
#include <cstdint>
#include <memory>

class cI2cDevice;
template <class T> class cSingleton;

namespace rackd {

class cLcdManagement
{
public:
    static constexpr int kChannels = 3;
    static constexpr int kBusNumber = 5;
    static constexpr int kAddress = 0x0C;
    static constexpr uint8_t kRegister = 3;

    // Created on first use: the chip, then each channel's cache read from
    // the register (255 when the read fails).
    static cLcdManagement* GetInstance();
    static cLcdManagement* Existing();
    static void DeleteInstance();
    ~cLcdManagement();
    cLcdManagement(const cLcdManagement&) = delete;
    cLcdManagement& operator=(const cLcdManagement&) = delete;

    // Percent 0..100 (above 100 is taken as 100) to the raw level
    // percent x 205 / 100 + 50: 0 % gives 50, 50 % 152, 100 % 255. 1 for a
    // channel outside 0..2.
    int SetBrightnessPercent(uint32_t percent, int channel);
    // Writes {3, raw} unless the channel's cache already holds raw (0, no
    // write). The cache takes raw only when the write succeeded, so a failed
    // level is written again by the next request.
    int SetBrightnessRaw(uint8_t raw, int channel);
    // Register 3 into the channel's cache.
    int ReadBrightness(int channel);
    // The channel's cached byte; 0 for a channel outside 0..2.
    uint8_t GetCached(int channel) const;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cLcdManagement>;
    cLcdManagement();
    static bool IsChannel(int channel) { return channel >= 0 && channel < kChannels; }

    std::unique_ptr<cI2cDevice> mpDevice;
    std::array<uint8_t, kChannels> mBrightness{};
};

} // namespace rackd
