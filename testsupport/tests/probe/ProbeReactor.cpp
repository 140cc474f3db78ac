/*
 * Supplies the probe's single event loop object and the reader that decides when the program
 * leaves the loop. Messages reach OnMessage as topic and text; a return of 0 keeps the loop
 * running and -1 ends it.
 */
#include "ProbeReactor.h"

#include "HeartBeater.h"
#include "MqNames.h"

#include <cstring>

Logger* cProbeReactor::mpLogger = nullptr;
LogLevel_e cProbeReactor::mLogLevel = MsgLevel_Warn;

cProbeReactor* cProbeReactor::GetInstance()
{
    return cSingleton<cProbeReactor>::GetOrCreate(
        []() -> cProbeReactor* {
            cProbeReactor* reactor = new cProbeReactor();
            // A constructor cannot return a failure, so the new object is asked whether it is
            // usable. A null result tells the caller that there is no reactor.
            if (!reactor->IsValidReactor()) {
                delete reactor; // never registered
                return nullptr;
            }
            mpLogger = Logger::GetInstance();
            return reactor;
        },
        nullptr);
}

void cProbeReactor::DeleteInstance()
{
    cSingleton<cProbeReactor>::Delete();
}

int cProbeReactor::OnMessage(const char* topic, const char* data)
{
    // A message may come without data, and a null pointer must not reach %s.
    if (mpLogger != nullptr && MsgLevel_Debug >= mLogLevel)
        mpLogger->Debug("%s|%u|\"Got %s: %s\"", "ProbeReactor.cpp", static_cast<unsigned>(__LINE__),
                        topic, data != nullptr ? data : "(no data)");
    // Compared in full, since a ZeroMQ subscription matches by prefix and would also let longer
    // topics through.
    if (strcmp(topic, mqnames::kTopicHbAppCmd) != 0)
        return 0;
    const int command = cHeartBeater::ParseAppCommand(data);
    // Other commands are left alone, and so is data from which neither of these two values is
    // parsed.
    if (command != mqnames::kAppCmdReboot && command != mqnames::kAppCmdSwUpgrade)
        return 0;
    if (mpLogger != nullptr && MsgLevel_Warn >= mLogLevel)
        mpLogger->Warn("%s|%u|\"Leaving on application command %d\"", "ProbeReactor.cpp",
                       static_cast<unsigned>(__LINE__), command);
    return -1;
}
