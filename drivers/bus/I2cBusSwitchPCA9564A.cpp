/*
 * Keeps the wanted channel mask in memory and sends all of it on each change. Enabling and
 * disabling edit the mask and end in WriteChannels, which first gives a dead chip a chance to
 * recover. A failed write keeps the mask for the next call.
 */
#include "I2cBusSwitchPCA9564A.h"

#include "Timer.h"

#define SWITCH_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "I2C Error : ", format, ##__VA_ARGS__)

Logger* cI2cBusSwitchPCA9564A::mpLogger = nullptr;
LogLevel_e cI2cBusSwitchPCA9564A::mLogLevel = MsgLevel_Warn;

cI2cBusSwitchPCA9564A::cI2cBusSwitchPCA9564A(int address, int bus, const char* name) : mDevice(address, bus, name)
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
}

int cI2cBusSwitchPCA9564A::EnableChannel(uint32_t channel)
{
    if (channel <= 7)
        muMask = uint8_t(muMask | (1u << channel));
    return WriteChannels();
}

int cI2cBusSwitchPCA9564A::DisableChannel(uint32_t channel)
{
    if (channel <= 7)
        muMask = uint8_t(muMask & ~(1u << channel));
    return WriteChannels();
}

int cI2cBusSwitchPCA9564A::DisableAll()
{
    muMask = 0;
    return WriteChannels();
}

void cI2cBusSwitchPCA9564A::ReprobeIfDead()
{
    if (mDevice.IsAlive())
        return;
    const uint32_t now = cTimer::GetCurrentTimeMs();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000300 is 1024
    // ms. mbProbed lets the first probe through at once.
    if (mbProbed && now - muLastProbeMs < kReprobeMs)
        return;
    mbProbed = true;
    muLastProbeMs = now;
    (void)mDevice.Probe(); // the write that follows shows whether it answered
}

int cI2cBusSwitchPCA9564A::WriteChannels()
{
    ReprobeIfDead();
    // Enabling channel 5 sets bit 5, which is dropped here, so the write repeats the old mask.
    muMask &= 0x0F;
    uint8_t readback = 0;
    const int wrote = mDevice.Write(&muMask, 1, true);
    const int read = mDevice.Read(&readback, 1, true);
    const bool failed = wrote != 0 || read != 0 || (readback & 0x0F) != muMask;
    // Only a change of state is logged, so a switch that stays broken does not flood the log.
    if (failed != mbFailed) {
        mbFailed = failed;
        SWITCH_CRITICAL("Bus switch %s for %s.", failed ? "Failed" : "Recovered", mDevice.GetName());
    }
    return failed ? 1 : 0;
}

// This file's shorthands end here: sources are compiled in batches.
#undef SWITCH_CRITICAL
