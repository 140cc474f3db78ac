/*
 * Sets the backlight level through one I2C register and remembers the last known byte per channel.
 * Percent requests are scaled and passed to the raw write, which skips the bus when the cache
 * already matches. The constructor fills the caches from the chip, so even the first request can
 * be skipped.
 */
#include "boardservice/LcdManagement.h"

#include "I2cDevice.h"
#include "Singleton.h"

#include <algorithm>

namespace rackd {

Logger* cLcdManagement::mpLogger = nullptr;
LogLevel_e cLcdManagement::mLogLevel = MsgLevel_Info;

cLcdManagement::cLcdManagement()
{
    mpLogger = Logger::GetInstance();
    mpDevice = std::make_unique<cI2cDevice>(kAddress, kBusNumber, "Brightness Control");
    mBrightness.fill(255);
    for (int channel = 0; channel < kChannels; ++channel)
        (void)ReadBrightness(channel);
}

cLcdManagement::~cLcdManagement() = default;

cLcdManagement* cLcdManagement::GetInstance()
{
    return cSingleton<cLcdManagement>::GetOrCreate(
        [] { return new cLcdManagement(); },
        [](const char* what) { SITE_ERROR("Exception in GetInstance%s.", what); });
}

cLcdManagement* cLcdManagement::Existing() { return cSingleton<cLcdManagement>::Existing(); }
void cLcdManagement::DeleteInstance() { cSingleton<cLcdManagement>::Delete(); }

// The division drops the fraction: 33 % gives 6765 / 100 = 67, plus 50 = 117.
int cLcdManagement::SetBrightnessPercent(uint32_t percent, int channel)
{
    if (!IsChannel(channel))
        return 1;
    // Above 100 % the level would pass 255 and wrap to a dark screen.
    const uint32_t raw = std::min<uint32_t>(percent, 100) * 205 / 100 + 50;
    // The limit above keeps the value within 50..255, so the cast loses nothing.
    return SetBrightnessRaw(uint8_t(raw), channel);
}

int cLcdManagement::SetBrightnessRaw(uint8_t raw, int channel)
{
    if (!IsChannel(channel))
        return 1;
    if (raw == mBrightness[size_t(channel)])
        return 0;
    const uint8_t message[2] = {kRegister, raw};
    // A failed write returns before the cache changes; otherwise the next equal request would be
    // skipped.
    if (mpDevice->Write(message, sizeof message) != 0)
        return 1;
    mBrightness[size_t(channel)] = raw;
    return 0;
}

int cLcdManagement::ReadBrightness(int channel)
{
    if (!IsChannel(channel))
        return 1;
    I2cRegEntry entry{kRegister, 0, 0xFF};
    if (mpDevice->ReadReg(&entry) != 0)
        return 1;
    mBrightness[size_t(channel)] = entry.value;
    return 0;
}

uint8_t cLcdManagement::GetCached(int channel) const
{
    return IsChannel(channel) ? mBrightness[size_t(channel)] : 0;
}

} // namespace rackd
