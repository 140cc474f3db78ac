/*
 * Turns one heartbeat message into a command number; the failure paths meet at one log line and at
 * -1, so an earlier command does not outlive a bad message.
 */
#include "JsonParseHbMonCommand.h"

#include "JsonHelpers.h"
#include "LogSite.h"
#include "LogText.h"
#include "MqHeartbeat.h"

#include <cstdio>
#include <exception>

using namespace jsonhelpers;

Logger* cJsonParseHbMonCommand::mpLogger = nullptr;
LogLevel_e cJsonParseHbMonCommand::mLogLevel = MsgLevel_Warn;

bool cJsonParseHbMonCommand::ParseSysStatus(const char* text)
{
    try {
        rapidjson::Document doc;
        if (text != nullptr && !Parse(doc, text)) {
            SITE_ERROR_LIMITED("HBMonitor Parse : Not a valid json string %s.", LogShownText(text).c_str());
        } else if (text != nullptr && ReadInt(doc, mqheartbeat::kCommand, miHBMonCommand)) {
            return true;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "Exception %s\n", e.what());
    }
    // Null text, invalid JSON, a missing or wrongly typed key and a caught exception all arrive
    // here.
    SITE_ERROR_LIMITED("Failed to parse message HbMonitor Command");
    miHBMonCommand = -1;
    return false;
}
