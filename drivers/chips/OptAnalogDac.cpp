#include "OptAnalogDac.h"

#include "DriverSingleton.h"

Logger* cOptAnalogDac::mpLogger = nullptr;
LogLevel_e cOptAnalogDac::mLogLevel = MsgLevel_Warn;
cOptAnalogDac* cOptAnalogDac::mpInstance = nullptr;

cOptAnalogDac::cOptAnalogDac() : mDevice(0x4D, 0, "OptAnalog Dac") { mpLogger = Logger::GetInstance(); }

cOptAnalogDac* cOptAnalogDac::GetInstance()
{
    return SingletonGetOrCreate(
        mpInstance, &DeleteInstance, [] { return new cOptAnalogDac(); },
        [](const char* what) { SITE_ERROR("Exception in cOptAnalogDac::GetInstance%s.", what); });
}

void cOptAnalogDac::DeleteInstance() { SingletonDelete(mpInstance); }

int cOptAnalogDac::Init()
{
    const uint8_t format[2] = {0x41, 0x09};
    return mDevice.Write(format, sizeof format);
}
