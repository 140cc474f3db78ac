#pragma once
// The analogue option card's ADC (0x13 on bus 0): registers 0x02 = 0x11 and
// 0x03 = 0x40.
// Process-wide singleton, created on first use.

#include "LogSite.h"
#include "I2cDevice.h"

class cOptAnalogAdc
{
public:
    static cOptAnalogAdc* GetInstance();
    static void DeleteInstance();

    // Raw register writes; 0 on success.
    int Init();
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    cOptAnalogAdc();

    static cOptAnalogAdc* mpInstance;
    cI2cDevice mDevice;
};
