#pragma once
// The analogue option card's DAC (a PCM1690 at 0x4D on bus 0): its audio
// interface format (register 0x41 = 0x09).
// Process-wide singleton, created on first use.

#include "LogSite.h"
#include "I2cDevice.h"

template <class T> class cSingleton;

class cOptAnalogDac
{
public:
    static cOptAnalogDac* GetInstance();
    static void DeleteInstance();

    // Raw register writes; 0 on success.
    [[nodiscard]] int Init();
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cOptAnalogDac>;
    cOptAnalogDac();

    cI2cDevice mDevice;
};
