/*
 * Sets the audio format register of the option card's DAC, the chip at the address and bus that
 * cDacInterface also uses for DB25_Dac; mute and attenuation go through that class instead.
 */
#include "OptAnalogDac.h"

#include "Singleton.h"

Logger* cOptAnalogDac::mpLogger = nullptr;
LogLevel_e cOptAnalogDac::mLogLevel = MsgLevel_Warn;

cOptAnalogDac::cOptAnalogDac() : mDevice(0x4D, 0, "OptAnalog Dac") { mpLogger = Logger::GetInstance(); }

cOptAnalogDac* cOptAnalogDac::GetInstance()
{
    return cSingleton<cOptAnalogDac>::GetOrCreate([] { return new cOptAnalogDac(); }, [](const char* what) {
        SITE_ERROR("Exception in cOptAnalogDac::GetInstance%s.", what);
    });
}

void cOptAnalogDac::DeleteInstance() { cSingleton<cOptAnalogDac>::Delete(); }

int cOptAnalogDac::Init()
{
    const uint8_t format[2] = {0x41, 0x09};
    return mDevice.Write(format, sizeof format);
}
