#pragma once
// Parser of the stream start message of the application server
// ("AppStreamInfo"). The object is its own result record, used from its
// owner's thread only. Syntax errors and failures are logged at Error level
// as in JsonParseFpMessages.h; nothing is thrown.

#include "LogSite.h"

#include <cstdint>

class cJsonParseStreamInfo : public cLogSite<cJsonParseStreamInfo>
{
public:
    // Every call first resets cluster -1, meter set, time stamp and user 0,
    // both flags false. Returns 1 when "Start" is true or false. Only when it
    // is true are "ClusterId" (-1 when above the highest cluster identifier),
    // "MeterSet" and "UserID" taken, each when an integer from 0 to
    // 2147483647, and "CmdTS" when an integer from 0 to 4294967295. A null,
    // invalid or non-object text applies the defaults (the cluster -1 when
    // above the highest identifier) and returns 0; an object without a bool
    // "Start" returns 0 without a record.
    int ParseStreamInfo(const char* text, unsigned defaultCluster, unsigned defaultMeterSet);

    int32_t miClusterId = -1;
    int32_t miMeterSet = 0;
    uint32_t muCmdTS = 0; // command time stamp, logged unsigned by the owner
    int32_t miUserID = 0;
    bool mbStart = false;
    bool mbSpare = false;             // cleared by every parse, never set
    int32_t miHighestClusterId = 16;  // set by the owner

private:
    int32_t LimitCluster(int64_t cluster) const;
};
