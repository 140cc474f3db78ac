/*
 * Supplies the default loudness settings and the conversions between setting words and
 * enumerations. Reset stores each enumerated default as a matching pair of text and value. The
 * From-String converters pass a word table and a fallback to FindFirstWord, and the From-Enum
 * converters answer unlisted values with the word of that same fallback, so a conversion has no
 * failure result.
 */
#include "LuConf.h"

#include "MqLoudnessDocuments.h"
#include "WordTable.h"

#include <cstdio>

// The constructor relies on this to give the members their first values, and the configuration
// parser takes its substitutes for missing keys from here. Change a default text together with its
// enumeration, or the two will disagree after a reset.
void cLuConf::Reset()
{
    mlLraWindow = 9;
    msLoudnessStandard = mqloudness::kStandardBs1770;
    mLoudnessStandard = BS1770_3;
    msLoudnessWindow = mqloudness::kWindowMomentary;
    mLoudnessWindow = LOUD_WIN_TYPE_MOMENTARY;
    mlClusterId = 1;
    mlDefaultClusterId = 1;
    mlAlarmTolerance = 2;
    msAlarm = mqloudness::kAlarmBoth;
    mAlarm = LU_ALARM_BOTH;
    mlReferenceLevel = -24;
    msMode = mqloudness::kModeContinuous;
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
        {mqloudness::kStandardBs1770, BS1770_3},
        {mqloudness::kStandardR128Plus9, EBU_R128_9},
        {mqloudness::kStandardR128Plus18, EBU_R128_18},
    };
    // Text without a known word ends as BS1770_3, so a caller cannot tell it from a real match by
    // the enumeration alone.
    return FindFirstWord(text, kWords, BS1770_3);
}

LoudWinType_e cLuConf::ConvertToLoudnessWindowFromString(const char* text)
{
    // The custom word stands for LOUD_WIN_TYPE_INTEGRATED; ConvertToLoudnessWindowStrFromEnum must
    // keep the same pairing.
    static constexpr WordValue_t<LoudWinType_e> kWords[] = {
        {mqloudness::kWindowMomentary, LOUD_WIN_TYPE_MOMENTARY},
        {mqloudness::kWindowShortTerm, LOUD_WIN_TYPE_SHORT},
        {mqloudness::kWindowCustom, LOUD_WIN_TYPE_INTEGRATED},
    };
    return FindFirstWord(text, kWords, LOUD_WIN_TYPE_MOMENTARY);
}

LuAlarm_e cLuConf::ConvertToAlarmFromString(const char* text)
{
    // No word leads to LU_ALARM_NONE.
    static constexpr WordValue_t<LuAlarm_e> kWords[] = {
        {mqloudness::kAlarmOver, LU_ALARM_OVER},
        {mqloudness::kAlarmUnder, LU_ALARM_UNDER},
        {mqloudness::kAlarmBoth, LU_ALARM_BOTH},
        {mqloudness::kAlarmOff, LU_ALARM_OFF},
    };
    return FindFirstWord(text, kWords, LU_ALARM_BOTH);
}

teLoudModes cLuConf::ConvertToModeFromString(const char* text)
{
    static constexpr WordValue_t<teLoudModes> kWords[] = {
        {mqloudness::kModeContinuous, LOUD_MODE_CONTINUOUS},
        {mqloudness::kModeManual, LOUD_MODE_START_STOP},
    };
    return FindFirstWord(text, kWords, LOUD_MODE_CONTINUOUS);
}

const char* cLuConf::ConvertToLoudnessStandardStrFromEnum(LoudStandards_e standard)
{
    switch (standard) {
    case EBU_R128_9: return mqloudness::kStandardR128Plus9;
    case EBU_R128_18: return mqloudness::kStandardR128Plus18;
    default: return mqloudness::kStandardBs1770;
    }
}

const char* cLuConf::ConvertToLoudnessWindowStrFromEnum(LoudWinType_e window)
{
    switch (window) {
    case LOUD_WIN_TYPE_SHORT: return mqloudness::kWindowShortTerm;
    case LOUD_WIN_TYPE_INTEGRATED: return mqloudness::kWindowCustom;
    default: return mqloudness::kWindowMomentary;
    }
}

// LU_ALARM_NONE and values outside the enumeration get the text for both alarms, so LU_ALARM_NONE
// turned into text and back arrives as LU_ALARM_BOTH.
const char* cLuConf::ConvertToAlarmStrFromEnum(LuAlarm_e alarm)
{
    switch (alarm) {
    case LU_ALARM_OVER: return mqloudness::kAlarmOver;
    case LU_ALARM_UNDER: return mqloudness::kAlarmUnder;
    case LU_ALARM_OFF: return mqloudness::kAlarmOff;
    default: return mqloudness::kAlarmBoth;
    }
}

const char* cLuConf::ConvertToModeStrFromEnum(teLoudModes mode)
{
    // A value other than LOUD_MODE_START_STOP, such as NUM_LOUD_MODES, reads as continuous.
    return mode == LOUD_MODE_START_STOP ? mqloudness::kModeManual : mqloudness::kModeContinuous;
}
