/*
 * Holds the I2C device of the analogue option card's ADC and sends its two set-up registers;
 * cOptionCard::InitAnalogCard calls Init once it has found that card type.
 */
#include "OptAnalogAdc.h"

#include "Singleton.h"

Logger* cOptAnalogAdc::mpLogger = nullptr;
LogLevel_e cOptAnalogAdc::mLogLevel = MsgLevel_Warn;

cOptAnalogAdc::cOptAnalogAdc() : mDevice(0x13, 0, "OptAnalog Adc") { mpLogger = Logger::GetInstance(); }

cOptAnalogAdc* cOptAnalogAdc::GetInstance()
{
    return cSingleton<cOptAnalogAdc>::GetOrCreate([] { return new cOptAnalogAdc(); }, [](const char* what) {
        SITE_ERROR("Exception in cOptAnalogAdc::GetInstance%s.", what);
    });
}

void cOptAnalogAdc::DeleteInstance() { cSingleton<cOptAnalogAdc>::Delete(); }

int cOptAnalogAdc::Init()
{
    const uint8_t first[2] = {0x02, 0x11};
    const uint8_t second[2] = {0x03, 0x40};
    // The bitwise or makes both writes even when one fails; a logical or would skip the second
    // after a failure.
    const int rc = mDevice.Write(first, sizeof first) | mDevice.Write(second, sizeof second);
    if (rc != 0)
        SITE_ERROR("Error while Initializing OptAnalog Adc Instance.");
    return rc;
}
