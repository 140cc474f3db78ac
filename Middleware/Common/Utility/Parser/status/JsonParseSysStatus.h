#pragma once
// Reads the heartbeat monitor's "HbSysStatusEvent" into process-wide flags:
// whether the unit is up, and whether a processing Dolby decoder was seen.
// The flags are process state kept by a singleton: false again after
// SingletonRegistry::ResetAll; safe to read from any thread.

#include "Logger.h"

#include <rapidjson/fwd.h>

class cJsonParseSysStatus
{
public:
    // True when the message carried "SystemStatus"; a status text beginning
    // with "Okay" sets the system flag, any other text clears it. With
    // detectDolby, the first "DolbyDecoder"."State" beginning with
    // "Processing" sets the decoder flag for the rest of the process.
    // An unusable message sets the system flag to defaultStatus.
    static bool ParseSysStatus(const char* text, bool detectDolby, bool defaultStatus);

    static bool GetSysStatus();
    static void SetSysStatusTo(bool up);
    static bool IsDolbyDecoderDetected();
    static void SetDolbyDecoderDetected(bool detected);
    // Both flags back to false; for tests.
    static void ResetStatusFlags();

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

    // The program's logger (Logger::GetInstance()); while null, nothing is
    // logged. Messages below mLogLevel (initially Warn) are not logged.
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    static bool ParseDocument(const char* text, bool detectDolby);
    static void DetectDolbyDecoder(const rapidjson::Value& root);
};
