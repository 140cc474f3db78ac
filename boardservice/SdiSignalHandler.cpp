#include "boardservice/SdiSignalHandler.h"

#include "DriverSingleton.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiStatus.h"

namespace rackd {

Logger* cSdiSignalHandler::mpLogger = nullptr;
LogLevel_e cSdiSignalHandler::mLogLevel = MsgLevel_Warn;
cSdiSignalHandler* cSdiSignalHandler::mpInstance = nullptr;

cSdiSignalHandler::cSdiSignalHandler() { mpLogger = Logger::GetInstance(); }

cSdiSignalHandler* cSdiSignalHandler::GetInstance()
{
    mpLogger = Logger::GetInstance();
    return SingletonGetOrCreate(
        mpInstance, &DeleteInstance, [] { return new cSdiSignalHandler(); },
        [](const char* what) { SITE_ERROR("Exception in cSdiSignalHandler::GetInstance%s.", what); });
}

void cSdiSignalHandler::DeleteInstance() { SingletonDelete(mpInstance); }

void cSdiSignalHandler::Init(int slot)
{
    if (cSdiSetStatus* set = cSdiSetStatus::GetInstance())
        set->Init(slot);
}

int cSdiSignalHandler::GetRate(int input, bool lineRate, double* out)
{
    *out = 1.0;
    cSdiSetStatus* set = cSdiSetStatus::GetInstance();
    if (input < 0 || input > 3 || set == nullptr)
        return 1;
    cSdiStatus* status = set->GetStatus(input);
    if (status == nullptr)
        return 1;
    if (status->IsDecodedLocked())
        *out = lineRate ? status->mdLineRate : status->mdFrameRate;
    return 0;
}

int cSdiSignalHandler::GetSdiFrameRate(int input, double* out) { return GetRate(input, false, out); }

int cSdiSignalHandler::GetSdiLineRate(int input, double* out) { return GetRate(input, true, out); }

} // namespace rackd
