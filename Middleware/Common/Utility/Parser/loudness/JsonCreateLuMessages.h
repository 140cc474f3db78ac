#pragma once
// Writes the loudness command, cluster and configuration documents that the
// programs send each other ("HwmLoudnessCmd", "HwmSetLoudnessCluster",
// "HwmSetLoudnessConfiguration" and their probe variants). The owner fills
// the cLuConf / cLuCmd members through their setters first.
//
// The user id is written as "UID", which the readers of these documents do
// not take: it is not carried across.

#include "LuCmd.h"
#include "LuConf.h"
#include "LuOriginFlags.h"

#include <rapidjson/stringbuffer.h>

#include <cstdint>

// The cluster document without command status carries the command-origin
// flag; the cluster-origin flag is written into no document.
class cLuSettingsCreater : public cLuConf, public cLuCmd, public cLuOriginFlags
{
public:
    cLuSettingsCreater() = default;

    // Each writer returns compact JSON that belongs to this object and stays
    // valid until the same writer runs again; null when writing failed.

    // With cluster information: "Command", "ClusterId", "CmdTS", "UID",
    // "MeterSet"; without: "Command", "OriginFromFp" (the argument).
    const char* PrepareLuCmdJsonStr(LuCmd_e cmd, bool originFromFp, bool addClusterInfo,
                                    uint32_t meterSet);
    // With command status: "ClusterId", "Command", "CmdTS", "UID", "MeterSet";
    // without: "ClusterId", "OriginFromFp" (the command-origin flag).
    const char* PrepareLuClusterJsonStr(LuCmd_e cmd, bool addCmdStatus, uint32_t meterSet);
    // "OriginFromFp", "ClusterId" (the default cluster), "LraWindow",
    // "AlarmTolerance", "ReferenceLevel", "LoudnessWindowTime" and the four
    // setting texts.
    const char* PrepareLuConfJsonStr();

private:
    rapidjson::StringBuffer msCmdBuffer;
    rapidjson::StringBuffer msClustBuffer;
    rapidjson::StringBuffer msConfBuffer;
};
