/*
 * Drives the PCM1690 over I2C and caches the mute mask and the level of each channel, so that a
 * repeated request costs no bus traffic. The caches are trusted only after a successful write: a
 * failed one puts in a marker that no valid request equals, which forces the next request out.
 * Init sets both caches anew after writing the register table.
 */
#include "DacPcm1690.h"

#include "Plat.h"
#include "Timer.h"

Logger* cDacPcm1690::mpLogger = nullptr;
LogLevel_e cDacPcm1690::mLogLevel = MsgLevel_Warn;

cDacPcm1690::cDacPcm1690(int address, int bus, const char* name) : mDevice(address, bus, name)
{
    mpLogger = Logger::GetInstance();
}

int cDacPcm1690::Init(const I2cRegEntry* table, int count)
{
    int rc = 0;
    for (int i = 0; i < count; ++i)
        rc |= mDevice.WriteReadCompare(&table[i], true);
    muMuteCache = kMuteUnknown;
    // Level 0 counts as already set from here on, so SetAttenuation(0, ...) straight after Init
    // writes nothing; the table has to leave the channels at that level.
    for (int8_t& level : mAttenuationLevel)
        level = 0;
    if (rc != 0)
        SITE_ERROR("Unable to init DAC %s", mDevice.GetName());
    else
        SITE_DEBUG("Init of Dac %s ok.", mDevice.GetName());
    return rc;
}

int cDacPcm1690::WaitForReset()
{
    cTimer timer(kResetTimeoutMs);
    const uint8_t bothLow[2] = {kRegReset, 0x00};
    (void)mDevice.WriteRegRetry(bothLow); // the read-back below tells whether it took
    SITE_DEBUG("Waiting for reset to complete.");
    I2cRegEntry reset{kRegReset, 0, 0xC0};
    uint8_t last = 0;
    for (;;) {
        // Tested before the timer, so a good value read just as the time runs out still counts. A
        // failed read keeps the earlier value and polling goes on.
        if (last == 0xC0)
            return 0;
        if (timer.IsExpired())
            return 1;
        plat::SleepMs(1);
        if (mDevice.ReadReg(&reset) == 0)
            last = reset.value;
    }
}

void cDacPcm1690::WriteMute(int mask, const char* failure)
{
    const uint8_t value = uint8_t(mask);
    // The cache is 16 bits wide so that kMuteUnknown (0xFFFF) differs from every 8-bit mask, 0xFF
    // included.
    if (value == muMuteCache)
        return;
    const I2cRegEntry entry{kRegMute, value, 0xFF};
    if (mDevice.WriteReadCompare(&entry, true) != 0) {
        muMuteCache = kMuteUnknown;
        SITE_ERROR("%s", failure);
        return;
    }
    muMuteCache = value;
}

void cDacPcm1690::Mute(int mask) { WriteMute(mask, " ERROR: Unable to mute DAC "); }

void cDacPcm1690::Unmute(int mask) { WriteMute(mask, " ERROR: Unable to unmute DAC "); }

void cDacPcm1690::Resync()
{
    cTimer timer(kResyncTimeoutMs);
    const I2cRegEntry request{kRegReset, 0x40, 0x40};
    if (mDevice.WriteReg(&request) == 0) {
        I2cRegEntry done{kRegReset, 0, 0x40};
        while (!timer.IsExpired()) {
            // Unlike in WaitForReset, one failed read ends the wait and is logged like a time-out.
            if (mDevice.ReadReg(&done) != 0)
                break;
            if (done.value != 0)
                return;
        }
    }
    SITE_ERROR("Unable to resync %s.", mDevice.GetName());
}

uint8_t cDacPcm1690::AttenuationCode(int level, int mode)
{
    // Level -10 in mode 0 gives 2 * -10.96 + 255 = 233.08, so code 233. The lowest levels give 127
    // (-63, mode 0) and 154 (-100, mode 1), so a level in range cannot wrap the byte.
    double x = double(level) - 0.96;
    if (mode != 1)
        x = 2.0 * x;
    return uint8_t(int(x + 255.0));
}

int cDacPcm1690::SetAttenuation(int level, int channel, int mode)
{
    const int lowest = mode == 1 ? -100 : -63;
    if (level > 0 || level < lowest) {
        SITE_ERROR_LIMITED(" NewAttenuationLevel is invalid %d::%d::%d", level, lowest, 0);
        return 0;
    }
    if (channel < 0 || channel >= kChannels) {
        SITE_ERROR(" Invalid Channel Number %d", channel);
        return 0;
    }
    if (level == mAttenuationLevel[channel]) {
        SITE_DEBUG("NewAttenuationLevel same as mAttenuationLevel[%d] (%d:%d)", channel, level,
                   mAttenuationLevel[channel]);
        return 0;
    }
    const I2cRegEntry entry{uint8_t(kRegAttenuation + channel), AttenuationCode(level, mode), 0xFF};
    const int rc = mDevice.WriteReg(&entry);
    mAttenuationLevel[channel] = rc == 0 ? int8_t(level) : kNoLevel;
    return rc;
}
