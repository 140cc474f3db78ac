#include "ProbeReactor.h"

#include "HeartBeater.h"
#include "MqNames.h"

#include <cstdlib>
#include <cstring>
#include <new>

cProbeReactor* cProbeReactor::mpInstance = nullptr;
Logger* cProbeReactor::mpLogger = nullptr;
LogLevel_e cProbeReactor::mLogLevel = MsgLevel_Warn;

cProbeReactor* cProbeReactor::GetInstance()
{
    if (mpInstance != nullptr)
        return mpInstance;
    cProbeReactor* reactor = new (std::nothrow) cProbeReactor();
    if (reactor == nullptr)
        return nullptr;
    if (!reactor->IsValidReactor()) {
        delete reactor;
        return nullptr;
    }
    mpInstance = reactor;
    mpLogger = Logger::GetInstance();
    atexit(DeleteInstance);
    return mpInstance;
}

void cProbeReactor::DeleteInstance()
{
    cProbeReactor* reactor = mpInstance;
    mpInstance = nullptr;
    if (reactor != nullptr) {
        reactor->CloseMq();
        delete reactor;
    }
}

int cProbeReactor::OnMessage(const char* topic, const char* data)
{
    if (mpLogger != nullptr && MsgLevel_Debug >= mLogLevel)
        mpLogger->Debug("%s|%u|\"Got %s: %s\"", "ProbeReactor.cpp", static_cast<unsigned>(__LINE__),
                        topic, data != nullptr ? data : "(no data)");
    if (strcmp(topic, mqnames::kTopicHbAppCmd) != 0)
        return 0;
    const int command = cHeartBeater::ParseAppCommand(data);
    if (command != mqnames::kAppCmdReboot && command != mqnames::kAppCmdSwUpgrade)
        return 0;
    if (mpLogger != nullptr && MsgLevel_Warn >= mLogLevel)
        mpLogger->Warn("%s|%u|\"Leaving on application command %d\"", "ProbeReactor.cpp",
                       static_cast<unsigned>(__LINE__), command);
    return -1;
}
