#pragma once
// The analogue option card's DAC (a PCM1690 at 0x4D on bus 0): its audio
// interface format (register 0x41 = 0x09).
// Process-wide singleton, created on first use.

#include "LogSite.h"
#include "I2cDevice.h"

class cOptAnalogDac
{
public:
    static cOptAnalogDac* GetInstance();
    static void DeleteInstance();

    // Raw register writes; 0 on success.
    int Init();
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    cOptAnalogDac();

    static cOptAnalogDac* mpInstance;
    cI2cDevice mDevice;
};
