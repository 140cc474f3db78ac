/*
 * Reads the integer "Command" of a JSON text into miHBMonCommand and reports through a static
 * logger, which may be null. Every path that returns false leaves -1 there, so an earlier command
 * does not outlive a failed parse.
 */
#include "JsonParseHbMonCommand.h"

#include "JsonHelpers.h"

#include <cstdio>
#include <exception>

using namespace jsonhelpers;

Logger* cJsonParseHbMonCommand::mpLogger = nullptr;
LogLevel_e cJsonParseHbMonCommand::mLogLevel = MsgLevel_Warn;

namespace {

constexpr const char* kFile = "JsonParseHbMonCommand.cpp";

} // namespace

bool cJsonParseHbMonCommand::ParseSysStatus(const char* text)
{
    try {
        rapidjson::Document doc;
        if (text != nullptr && !Parse(doc, text)) {
            if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
                mpLogger->Error("%s|%u|\"HBMonitor Parse : Not a valid json string %s.\"", kFile,
                                __LINE__, text);
        } else if (text != nullptr && ReadInt(doc, "Command", miHBMonCommand)) {
            return true;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "Exception %s\n", e.what());
    }
    // Shared end of all failures, a null text and a caught exception included. A text that Parse
    // rejects has already logged its own record above.
    if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
        mpLogger->Error("%s|%u|\"Failed to parse message HbMonitor Command\"", kFile, __LINE__);
    miHBMonCommand = -1;
    return false;
}
