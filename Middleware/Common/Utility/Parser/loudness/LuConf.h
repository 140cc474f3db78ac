/*
 * Stores the loudness settings behind plain getters and setters and offers static conversions
 * between words and enumerations. Nothing is checked or kept in step on storing: to change an
 * enumerated setting, call both of its setters, with a converter supplying the missing half.
 * Construction goes through Reset, so a new object holds a complete set of defaults.
 */
#pragma once
// The loudness configuration of one loudness calculator. Every enumerated
// setting is kept twice: as the enumeration and as the display text that
// travels in the JSON messages; the setters store one member each.

#include "LuTypes.h"

#include <cstdint>
#include <string>

// The document reader and writer derive from this class and from cLuCmd together. Reset, GetUserId
// and SetUserId exist in both, so calls through those classes must name the base.
class cLuConf
{
public:
    // Most members have no initialiser of their own, so a new one must be set in Reset or given an
    // initialiser.
    cLuConf() { Reset(); }

    uint32_t GetLraWindow() const { return mlLraWindow; }
    void SetLraWindow(uint32_t seconds) { mlLraWindow = seconds; }
    // The pointer looks into the member string; setting the text again, Reset or the end of the
    // object makes it unusable. The other text getters behave alike.
    const char* GetLoudnessStandardStr() const { return msLoudnessStandard.c_str(); }
    void SetLoudnessStandardStr(const std::string& text) { msLoudnessStandard = text; }
    LoudStandards_e GetLoudnessStandard() const { return mLoudnessStandard; }
    void SetLoudnessStandard(LoudStandards_e standard) { mLoudnessStandard = standard; }
    const char* GetLoudnessWindowStr() const { return msLoudnessWindow.c_str(); }
    void SetLoudnessWindowStr(const std::string& text) { msLoudnessWindow = text; }
    LoudWinType_e GetLoudnessWindow() const { return mLoudnessWindow; }
    void SetLoudnessWindow(LoudWinType_e window) { mLoudnessWindow = window; }
    // The selected cluster goes into the command and cluster documents, the default cluster into
    // the configuration document. Setting one does not change the other.
    uint32_t GetClusterId() const { return mlClusterId; }
    void SetClusterId(uint32_t id) { mlClusterId = id; }
    uint32_t GetDefaultClusterId() const { return mlDefaultClusterId; }
    void SetDefaultClusterId(uint32_t id) { mlDefaultClusterId = id; }
    // Signed, as negative tolerances such as -3 are stored and sent unchanged.
    int32_t GetAlarmTolerance() const { return mlAlarmTolerance; }
    void SetAlarmTolerance(int32_t lu) { mlAlarmTolerance = lu; }
    const char* GetAlarmStr() const { return msAlarm.c_str(); }
    void SetAlarmStr(const std::string& text) { msAlarm = text; }
    LuAlarm_e GetAlarm() const { return mAlarm; }
    void SetAlarm(LuAlarm_e alarm) { mAlarm = alarm; }
    int32_t GetReferenceLevel() const { return mlReferenceLevel; }
    void SetReferenceLevel(int32_t level) { mlReferenceLevel = level; }
    const char* GetModeStr() const { return msMode.c_str(); }
    void SetModeStr(const std::string& text) { msMode = text; }
    teLoudModes GetMode() const { return mMode; }
    void SetMode(teLoudModes mode) { mMode = mode; }
    uint32_t GetLoudnessWindowTime() const { return mlLoudnessWindowTime; }
    void SetLoudnessWindowTime(uint32_t seconds) { mlLoudnessWindowTime = seconds; }
    uint32_t GetUserId() const { return mlUserId; }
    void SetUserId(uint32_t id) { mlUserId = id; }

    // Every member back to its default except the user id.
    void Reset();
    void PrintLuCluster() const;

    // Case-sensitive substring search in a fixed order; the first found decides.
    static LoudStandards_e ConvertToLoudnessStandardFromString(const char* text);
    // Falls back to LOUD_WIN_TYPE_MOMENTARY.
    static LoudWinType_e ConvertToLoudnessWindowFromString(const char* text);
    // Falls back to LU_ALARM_BOTH, not to LU_ALARM_NONE or LU_ALARM_OFF.
    static LuAlarm_e ConvertToAlarmFromString(const char* text);
    // Falls back to LOUD_MODE_CONTINUOUS.
    static teLoudModes ConvertToModeFromString(const char* text);
    static const char* ConvertToLoudnessStandardStrFromEnum(LoudStandards_e standard);
    static const char* ConvertToLoudnessWindowStrFromEnum(LoudWinType_e window);
    // The returned texts are constants and do not depend on an object, unlike those of
    // GetAlarmStr.
    static const char* ConvertToAlarmStrFromEnum(LuAlarm_e alarm);
    static const char* ConvertToModeStrFromEnum(teLoudModes mode);

private:
    uint32_t mlLraWindow;
    std::string msLoudnessStandard;
    LoudStandards_e mLoudnessStandard;
    std::string msLoudnessWindow;
    LoudWinType_e mLoudnessWindow;
    uint32_t mlClusterId;
    uint32_t mlDefaultClusterId;
    int32_t mlAlarmTolerance;
    std::string msAlarm;
    LuAlarm_e mAlarm;
    int32_t mlReferenceLevel;
    std::string msMode;
    teLoudModes mMode;
    uint32_t mlLoudnessWindowTime;
    // Initialised here because Reset leaves it out; an id once set therefore outlives a reset.
    uint32_t mlUserId = 0;
};
