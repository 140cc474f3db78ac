#pragma once
// Reads the loudness command, cluster and configuration documents as they
// arrive from the application server and the hardware manager. After a true
// result the values are read through the cLuConf / cLuCmd getters; both
// bases have a user id, so name the base: parser.cLuCmd::GetUserId().

#include "LuCmd.h"
#include "LuConf.h"
#include "LuOriginFlags.h"

#include <cstdint>

// The cluster document fills the command-origin flag; no parse writes the
// cluster-origin flag.
class cLuSettingsParser : public cLuConf, public cLuCmd, public cLuOriginFlags
{
public:
    cLuSettingsParser() = default;

    // Command without cluster filter: true when "Command" is a text.
    bool ParseLuCmdJsonStr(const char* text);
    // Command with cluster filter: meterSet and clusterId are set to 0 on
    // entry; "ClusterId" is read first and, when filterCluster is not 0 and
    // differs from it (0 when absent), false is returned without reading the
    // rest. Otherwise true when "Command" is a text.
    bool ParseLuCmdJsonStr(const char* text, uint32_t& meterSet, uint32_t& clusterId,
                           uint32_t filterCluster);
    // Cluster selection: meterSet is set to 0 on entry; true when
    // "ClusterId" is an unsigned integer.
    bool ParseLuClusterJsonStr(const char* text, uint32_t& meterSet);
    // Configuration: resets command and configuration, then true only when
    // all nine required keys are present with their types. The well-typed
    // keys of an incomplete document are still stored.
    bool ParseLuConfJsonStr(const char* text);
};
