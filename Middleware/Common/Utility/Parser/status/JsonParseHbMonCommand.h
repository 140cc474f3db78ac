#pragma once
// Reads the heartbeat monitor's "HbAppCmd": 9 orders a reboot, 100 a
// software upgrade.

#include "Logger.h"

#include <cstdint>

class cJsonParseHbMonCommand
{
public:
    // True when "Command" is an integer that fits 32 bits; the command is
    // then GetHbMonCommand(). Any failure sets the command to -1.
    bool ParseSysStatus(const char* text);

    int32_t GetHbMonCommand() const { return miHBMonCommand; }
    void SetHbMonCommand(int32_t command) { miHBMonCommand = command; }

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

    // The program's logger (Logger::GetInstance()); while null, nothing is
    // logged. Messages below mLogLevel (initially Warn) are not logged.
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    int32_t miHBMonCommand = -1;
};
