/*
 * Converts whole-dB levels into attenuation codes and writes them per channel, skipping levels the
 * chip already took.
 */
#include "DacAk4454.h"

Logger* cDacAk4454::mpLogger = nullptr;
LogLevel_e cDacAk4454::mLogLevel = MsgLevel_Warn;

cDacAk4454::cDacAk4454(int address, int bus, const char* name) : mDevice(address, bus, name)
{
    mpLogger = Logger::GetInstance();
}

uint8_t cDacAk4454::AttenuationCode(int level)
{
    // The cast truncates: 0 dB gives 254.1, so 254; -126 gives 2, and -127 gives 0.1, so 0.
    const double code = 255.0 + 2.0 * (double(level) - 0.45);
    return code <= 0.0 ? 0 : uint8_t(int(code));
}

int cDacAk4454::SetAttenuation(int level, int channel, int)
{
    if (level > 0) {
        SITE_ERROR_LIMITED(" NewAttenuationLevel is invalid %d::%d::%d", level, kLowestLevel, 0);
        return 0;
    }
    if (channel < 0 || channel >= kChannels) {
        SITE_ERROR(" Invalid Channel Number %d", channel);
        return 0;
    }
    if (level < kLowestLevel)
        level = kLowestLevel;
    if (level == mAttenuationLevel[channel]) {
        SITE_DEBUG("NewAttenuationLevel same as mAttenuationLevel[%d] (%d:%d)", channel, level,
                   mAttenuationLevel[channel]);
        return 0;
    }
    const I2cRegEntry entry{kAttenuationRegs[channel], AttenuationCode(level), 0xFF};
    const int rc = mDevice.WriteReg(&entry);
    // kNoLevel is positive and positive requests are rejected above, so after a failure no request
    // can match the cache and the next one is sent.
    mAttenuationLevel[channel] = rc == 0 ? int8_t(level) : kNoLevel;
    return rc;
}
