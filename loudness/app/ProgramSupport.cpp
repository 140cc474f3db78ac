/*
 * Holds the start-up and command helpers of the loudness programs: preparing the logger, strict
 * number parsing and the exit decision on a heartbeat command.
 */
#include "ProgramSupport.h"

#include "HeartBeater.h"
#include "MqNames.h"

#include <cstdlib>

namespace {

constexpr const char* kFile = "ProgramSupport.cpp";

} // namespace

Logger* SetUpProgramLogger(const char* name)
{
    Logger* logger = Logger::GetInstance();
    if (logger != nullptr) {
        logger->SetLogLevel(MsgLevel_Debug);
        logger->AttachConsole();
        logger->SetModuleName(name);
        (void)logger->AttachMqOverIpc(); // the console still shows every record
    }
    return logger;
}

bool ParseDecimal(const char* text, uint32_t& value)
{
    // strtoul would itself skip leading blanks and take a sign, so the first character must
    // already be a digit.
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // "12x" stops at the x and is refused; a number too large for strtoul returns ULONG_MAX and
    // fails the limit. In both cases value keeps its old content.
    if (*end != '\0' || parsed > 999999999ul)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

int HandleHbAppCommand(const char* data, Logger* logger, LogLevel_e level)
{
    const int command = cHeartBeater::ParseAppCommand(data);
    if (command == mqnames::kAppCmdReboot || command == mqnames::kAppCmdSwUpgrade) {
        if (logger != nullptr && MsgLevel_Warn >= level)
            logger->Warn("%s|%u|\"Got app command %d. Exiting ...\"", kFile, __LINE__, command);
        return -1;
    }
    if (command == -1 && logger != nullptr && MsgLevel_Error >= level)
        logger->Error("%s|%u|\"Failed to parse application.\"", kFile, __LINE__);
    return 0;
}
