#pragma once
// The loudness engine's copy of the user's settings that matter to the
// calculation. One process-wide record with C-style accessors; the setters
// range-check or clamp, so the engine uses the values without further checks.
// The program's dispatcher writes it from configuration and command messages;
// new windows take effect at the engine's next reset.

#include "LuTypes.h"

class cLuConf;

#include <cstdint>

enum LoudAlarmToleranceLu_e : uint32_t {
    LOUD_ALARM_TOLERANCE_MIN = 1,
    LOUD_ALARM_DEFAULT_TOLERANCE = 2,
    LOUD_ALARM_TOLERANCE_MAX = 6,
};

enum LoudAlarmEnables_e : uint32_t {
    LOUD_ALARM_ENABLE_NONE = 0,
    LOUD_ALARM_ENABLE_OVER = 1,
    LOUD_ALARM_ENABLE_UNDER = 2,
    LOUD_ALARM_ENABLE_BOTH = 3,
    NUM_LOUD_ALARM_ENABLES = 4,
    LOUD_ALARM_ENABLE_DEFAULT = 3,
    INVALID_LOUD_ALARM_ENABLE_MASK = 252,
};

struct LoudConfigUser_t
{
    LoudWinType_e WinType = LOUD_WIN_TYPE_MOMENTARY;
    LoudAlarmToleranceLu_e AlarmToleranceLu = LOUD_ALARM_DEFAULT_TOLERANCE;
    uint32_t IntegWinSecs = 3; // 1..7200
    uint32_t LraWinTime = 9;   // 9..10800
    teLoudModes mode = LOUD_MODE_CONTINUOUS;
    uint32_t ClusterId = 0;
    bool OriginFromFP4Cmd = false;
    bool OriginFromFP4Conf = false;
    bool OriginFromFP4Prog = false;
};

extern LoudConfigUser_t LoudConfigUser;

constexpr uint32_t kIntegWinSecsMin = 1;
constexpr uint32_t kIntegWinSecsMax = 7200;
constexpr uint32_t kLraWinTimeMin = 9;
constexpr uint32_t kLraWinTimeMax = 10800;

// Back to the defaults (start of a test or of a program).
void ResetLoudConfigUser();

LoudWinType_e GetLuWinType();
void SetLuWinType(LoudWinType_e type); // values other than 0..2 are ignored
teLoudModes GetLuMode();
void SetLuMode(teLoudModes mode); // values other than 0 and 1 are ignored
uint32_t GetIntegWinTime();
void SetIntegWinTime(uint32_t seconds); // clamped to 1..7200
uint32_t GetLraWinTime();
void SetLraWinTime(uint32_t seconds); // clamped to 9..10800
uint32_t GetClusterId();
void SetClusterId(uint32_t clusterId);
bool IsOriginFromFP4Cmd();
void SetOriginFromFP4Cmd(bool fromFp);
bool IsOriginFromFP4Conf();
void SetOriginFromFP4Conf(bool fromFp);
// Window type, mode, range window and integration window of an accepted
// configuration, and its origin flag.
void SetLoudConfigUserFrom(const cLuConf& conf, bool originFromFp);

bool IsOriginFromFP4Prog();
void SetOriginFromFP4Prog(bool fromFp);
