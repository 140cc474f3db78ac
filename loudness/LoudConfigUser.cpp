/*
 * Holds the one settings record behind plain get and set functions. A configuration arrives as a
 * whole through SetLoudConfigUserFrom, which uses the individual setters, so their checks and
 * limits apply to it too. Changing the record does not notify anything here.
 */
#include "LoudConfigUser.h"

#include "LuConf.h"

#include <algorithm>

LoudConfigUser_t LoudConfigUser;

void ResetLoudConfigUser()
{
    // Assigning a fresh record restores each member initialiser, including the cluster and the
    // three origin flags.
    LoudConfigUser = LoudConfigUser_t();
}

LoudWinType_e GetLuWinType()
{
    return LoudConfigUser.WinType;
}

void SetLuWinType(LoudWinType_e type)
{
    // An unknown type leaves the previous setting in place; it does not fall back to the default.
    if (type >= 0 && type < NUM_LOUD_WIN_TYPES)
        LoudConfigUser.WinType = type;
}

teLoudModes GetLuMode()
{
    return LoudConfigUser.mode;
}

void SetLuMode(teLoudModes mode)
{
    if (mode >= 0 && mode < NUM_LOUD_MODES)
        LoudConfigUser.mode = mode;
}

uint32_t GetIntegWinTime()
{
    return LoudConfigUser.IntegWinSecs;
}

void SetIntegWinTime(uint32_t seconds)
{
    // Out-of-range times are moved to the nearest limit: 0 becomes 1 and 10000 becomes 7200.
    LoudConfigUser.IntegWinSecs = std::clamp(seconds, kIntegWinSecsMin, kIntegWinSecsMax);
}

uint32_t GetLraWinTime()
{
    return LoudConfigUser.LraWinTime;
}

void SetLraWinTime(uint32_t seconds)
{
    LoudConfigUser.LraWinTime = std::clamp(seconds, kLraWinTimeMin, kLraWinTimeMax);
}

uint32_t GetClusterId()
{
    return LoudConfigUser.ClusterId;
}

void SetClusterId(uint32_t clusterId)
{
    LoudConfigUser.ClusterId = clusterId;
}

bool IsOriginFromFP4Cmd()
{
    return LoudConfigUser.OriginFromFP4Cmd;
}

void SetOriginFromFP4Cmd(bool fromFp)
{
    LoudConfigUser.OriginFromFP4Cmd = fromFp;
}

bool IsOriginFromFP4Conf()
{
    return LoudConfigUser.OriginFromFP4Conf;
}

void SetOriginFromFP4Conf(bool fromFp)
{
    LoudConfigUser.OriginFromFP4Conf = fromFp;
}

bool IsOriginFromFP4Prog()
{
    return LoudConfigUser.OriginFromFP4Prog;
}

void SetOriginFromFP4Prog(bool fromFp)
{
    LoudConfigUser.OriginFromFP4Prog = fromFp;
}

// The cluster, the alarm tolerance and the other two origin flags keep their values.
void SetLoudConfigUserFrom(const cLuConf& conf, bool originFromFp)
{
    SetLuWinType(conf.GetLoudnessWindow());
    SetLuMode(conf.GetMode());
    SetLraWinTime(conf.GetLraWindow());
    SetIntegWinTime(conf.GetLoudnessWindowTime());
    SetOriginFromFP4Conf(originFromFp);
}
