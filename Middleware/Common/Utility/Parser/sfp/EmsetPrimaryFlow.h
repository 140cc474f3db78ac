#pragma once
// One primary IP flow of an SFP: its kind, format, network settings and
// receive filter (one element of "Signals"."Flows"."Primary").

#include "EmsetFilter.h"
#include "EmsetNetworkSettings.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

enum EmsetFlow_e : int32_t {
    EmsetFlow_VIDEO = 0,
    EmsetFlow_AUDIO_1 = 1,
    EmsetFlow_AUDIO_2 = 2,
    EmsetFlow_AUDIO_3 = 3,
    EmsetFlow_AUDIO_4 = 4,
    EmsetFlow_ANCILLARY = 5,
    EmsetFlow_MAX = 6,
    EmsetFlow_UNKNOWN = 7,
};

class cEmsetPrimaryFlow : public cEmsetNetworkSettings, public cEmsetFilter
{
public:
    cEmsetPrimaryFlow() { ResetEmsetPrimaryFlow(); }

    bool GetEnableFlow() const { return mbEnableFlow; }
    void SetEnableFlow(bool on) { mbEnableFlow = on; }
    // Microseconds.
    uint32_t GetAudioPacketTime() const { return mlAudioPacketTime; }
    void SetAudioPacketTime(uint32_t us) { mlAudioPacketTime = us; }
    uint32_t GetNumberOfSDIChannels() const { return mlNumberOfSDIChannels; }
    void SetNumberOfSDIChannels(uint32_t count) { mlNumberOfSDIChannels = count; }
    const char* GetSenderType() const { return msSenderType.c_str(); }
    void SetSenderType(const char* text) { msSenderType = text != nullptr ? text : ""; }
    const char* GetFlow() const { return msFlow.c_str(); }
    void SetFlow(const char* text) { msFlow = text != nullptr ? text : ""; }
    const char* GetAudioFormat() const { return msAudioFormat.c_str(); }
    void SetAudioFormat(const char* text) { msAudioFormat = text != nullptr ? text : ""; }
    const char* GetVideoFormat() const { return msVideoFormat.c_str(); }
    void SetVideoFormat(const char* text) { msVideoFormat = text != nullptr ? text : ""; }
    EmsetFlow_e GetFlowType() const { return mEmsetFlow; }
    void SetFlowType(EmsetFlow_e type) { mEmsetFlow = type; }

    // False only when value is not an object.
    bool ParsePrimaryFlow(const rapidjson::Value& value);
    // The flow, its network settings and its filter back to the defaults.
    void ResetEmsetPrimaryFlow();

    // Exact, case-sensitive names: "Video", "Audio 1" .. "Audio 4", "Ancillary".
    static EmsetFlow_e ConvertFlowStrToType(const char* text);
    // "Unknown" for any other value.
    static const char* ConvertFlowTypeToStr(EmsetFlow_e type);

private:
    bool mbEnableFlow;
    uint32_t mlAudioPacketTime;
    uint32_t mlNumberOfSDIChannels;
    std::string msSenderType;
    std::string msFlow;
    std::string msAudioFormat;
    std::string msVideoFormat;
    EmsetFlow_e mEmsetFlow;
};
