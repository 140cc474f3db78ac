#pragma once
// One audio meter of a preset: where its audio comes from, its speaker
// position and output side, its volume and delay, and its cluster.

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

class cMeter
{
public:
    explicit cMeter(int meterNo);

    int GetMeterNo() const { return miMeterNo; }
    int GetVolumeDb() const { return miVolumeDb; }
    void SetVolumeDb(int db) { miVolumeDb = db; }
    int GetDelayMs() const { return miDelayMs; }
    void SetDelayMs(int ms) { miDelayMs = ms; }
    SysInputType_e GetInputType() const { return mInputType; }
    void SetInputType(SysInputType_e type) { mInputType = type; }
    SysIOConnectorType_e GetConnectorType() const { return mConnectorType; }
    void SetConnectorType(SysIOConnectorType_e type) { mConnectorType = type; }
    AudioSpeakerType_e GetSpeakerType() const { return mSpeakerType; }
    void SetSpeakerType(AudioSpeakerType_e type) { mSpeakerType = type; }
    OutputAssignments_e GetOutputAssignments() const { return mOutputAssignments; }
    void SetOutputAssignments(OutputAssignments_e side) { mOutputAssignments = side; }
    int GetSlot() const { return miSlot; }
    void SetSlot(int slot) { miSlot = slot; }
    int GetCage() const { return miCage; }
    void SetCage(int cage) { miCage = cage; }
    int GetInputNo() const { return miInputNo; }
    void SetInputNo(int input) { miInputNo = input; }
    int GetChannel() const { return miChannel; }
    void SetChannel(int channel) { miChannel = channel; }
    int GetClusterId() const { return miClusterId; }
    void SetClusterId(int id) { miClusterId = id; }
    bool IsDolbySource() const { return mbIsDolbySource; }
    void SetAsDolbySource(bool dolby) { mbIsDolbySource = dolby; }
    const char* GetInputTypeStr() const { return msInputType.c_str(); }
    void SetInputTypeStr(const std::string& text) { msInputType = text; }
    const char* GetSpeakerTypeStr() const { return msSpeakerType.c_str(); }
    void SetSpeakerTypeStr(const std::string& text) { msSpeakerType = text; }
    const char* GetConnectorTypeStr() const { return msConnectorType.c_str(); }
    void SetConnectorTypeStr(const std::string& text) { msConnectorType = text; }

    // One meter object of a preset's "MeterSet"; absent keys keep their
    // values. False when value is not an object or its "Source" fails.
    bool ParseMeter(const rapidjson::Value& value);
    bool ParseMeterSource(const rapidjson::Value& value);
    // Back to the defaults; the meter number stays.
    void ResetMeter();

    // Whole-word, case-sensitive.
    static AudioSpeakerType_e ConvertToSpeakerTypeFromString(const char* text);
    static OutputAssignments_e ConvertToOutputAssignmentsFromString(const char* text);
    static OutputAssignments_e ConvertToOutputAssignmentsFromSpeakerType(AudioSpeakerType_e type);
    // Substring search in a fixed order; the first word found decides.
    static SysInputType_e ConvertToSysInputTypeFromString(const char* text, bool isVideo);
    static SysIOConnectorType_e ConvertToConnectorTypeFromString(const char* text);

private:
    int miMeterNo;
    int miVolumeDb;
    int miDelayMs;
    SysInputType_e mInputType;
    SysIOConnectorType_e mConnectorType;
    AudioSpeakerType_e mSpeakerType;
    OutputAssignments_e mOutputAssignments;
    int miSlot;
    int miCage;
    int miInputNo;
    int miChannel;
    int miClusterId;
    bool mbIsDolbySource;
    std::string msInputType;
    std::string msSpeakerType;
    std::string msConnectorType;
};
