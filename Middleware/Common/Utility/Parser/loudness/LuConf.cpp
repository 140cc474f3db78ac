#include "LuConf.h"

#include "WordTable.h"

#include <cstdio>

void cLuConf::Reset()
{
    mlLraWindow = 9;
    msLoudnessStandard = "ITU BS1770-3";
    mLoudnessStandard = BS1770_3;
    msLoudnessWindow = "Momentary";
    mLoudnessWindow = LOUD_WIN_TYPE_MOMENTARY;
    mlClusterId = 1;
    mlDefaultClusterId = 1;
    mlAlarmTolerance = 2;
    msAlarm = "Both";
    mAlarm = LU_ALARM_BOTH;
    mlReferenceLevel = -24;
    msMode = "Continuous";
    mMode = LOUD_MODE_CONTINUOUS;
    mlLoudnessWindowTime = 3;
}

void cLuConf::PrintLuCluster() const
{
    printf("\n\tLoudness cluster \n\t\tClusterId: %u\n\t\tDefault ClusterId: %u\n", mlClusterId,
           mlDefaultClusterId);
    fflush(stdout);
}

LoudStandards_e cLuConf::ConvertToLoudnessStandardFromString(const char* text)
{
    static constexpr WordValue_t<LoudStandards_e> kWords[] = {
        {"ITU BS1770-3", BS1770_3},
        {"EBU R128 (+9)", EBU_R128_9},
        {"EBU R128 (+18)", EBU_R128_18},
    };
    return FindFirstWord(text, kWords, BS1770_3);
}

LoudWinType_e cLuConf::ConvertToLoudnessWindowFromString(const char* text)
{
    static constexpr WordValue_t<LoudWinType_e> kWords[] = {
        {"Momentary", LOUD_WIN_TYPE_MOMENTARY},
        {"Short Term", LOUD_WIN_TYPE_SHORT},
        {"Custom", LOUD_WIN_TYPE_INTEGRATED},
    };
    return FindFirstWord(text, kWords, LOUD_WIN_TYPE_MOMENTARY);
}

LuAlarm_e cLuConf::ConvertToAlarmFromString(const char* text)
{
    static constexpr WordValue_t<LuAlarm_e> kWords[] = {
        {"Over", LU_ALARM_OVER},
        {"Under", LU_ALARM_UNDER},
        {"Both", LU_ALARM_BOTH},
        {"Off", LU_ALARM_OFF},
    };
    return FindFirstWord(text, kWords, LU_ALARM_BOTH);
}

teLoudModes cLuConf::ConvertToModeFromString(const char* text)
{
    static constexpr WordValue_t<teLoudModes> kWords[] = {
        {"Continuous", LOUD_MODE_CONTINUOUS},
        {"Manual", LOUD_MODE_START_STOP},
    };
    return FindFirstWord(text, kWords, LOUD_MODE_CONTINUOUS);
}

const char* cLuConf::ConvertToLoudnessStandardStrFromEnum(LoudStandards_e standard)
{
    switch (standard) {
    case EBU_R128_9: return "EBU R128 (+9)";
    case EBU_R128_18: return "EBU R128 (+18)";
    default: return "ITU BS1770-3";
    }
}

const char* cLuConf::ConvertToLoudnessWindowStrFromEnum(LoudWinType_e window)
{
    switch (window) {
    case LOUD_WIN_TYPE_SHORT: return "Short Term";
    case LOUD_WIN_TYPE_INTEGRATED: return "Custom";
    default: return "Momentary";
    }
}

const char* cLuConf::ConvertToAlarmStrFromEnum(LuAlarm_e alarm)
{
    switch (alarm) {
    case LU_ALARM_OVER: return "Over";
    case LU_ALARM_UNDER: return "Under";
    case LU_ALARM_OFF: return "Off";
    default: return "Both";
    }
}

const char* cLuConf::ConvertToModeStrFromEnum(teLoudModes mode)
{
    return mode == LOUD_MODE_START_STOP ? "Manual" : "Continuous";
}
