#pragma once
// The analogue option card's ADC (0x13 on bus 0): registers 0x02 = 0x11 and
// 0x03 = 0x40.
// Process-wide singleton, created on first use.

#include "LogSite.h"
#include "I2cDevice.h"

template <class T> class cSingleton;

class cOptAnalogAdc
{
public:
    static cOptAnalogAdc* GetInstance();
    static void DeleteInstance();

    // Raw register writes; 0 on success.
    [[nodiscard]] int Init();
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cOptAnalogAdc>;
    cOptAnalogAdc();

    cI2cDevice mDevice;
};
