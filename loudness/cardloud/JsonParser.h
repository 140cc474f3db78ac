#pragma once
// The analysis-card loudness program's dispatcher: loudness commands and
// configurations, probe enabling and the probe matrix preset from the
// application servers, the heartbeat monitor's status and commands, and the
// raw loudness blocks of the card's hardware manager, which it weights by
// the speaker type of each meter of its cluster and hands to the
// calculation. Runs on the reactor thread.

#include "JsonParseLuMessages.h"
#include "JsonParseSysStatus.h"
#include "cardloud/ProbeMatrixConf.h"
#include "Singleton.h"

#include <cstdint>

class cLcReactor;
class MqFrames;

namespace cardloud {

class cJsonParser : public cJsonParseSysStatus, public cLuSettingsParser
{
public:
    static constexpr uint32_t kMeters = 16;
    static constexpr float kMaxChannelWeight = 1.5f;

    // Needs the reactor singleton; null without it.
    static cJsonParser* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }
    static void SetClusterNo(uint32_t cluster) { mlClusterNo = cluster; }

    // Text messages: 0 to go on, -1 to end the loop (a null topic). The
    // program skeleton handles "HbAppCmd" before this.
    int ParseMessage(const char* topic, const char* data);
    // Binary messages: the frames after the topic.
    int ParseBinaryMessage(const char* topic, const MqFrames& data);

    // meterNo 1..16, weight 0..1.5; anything else is refused (false).
    [[nodiscard]] bool SetChannelWeight(uint32_t meterNo, float weight);
    void ResetChannelWeight();
    void ResetLu();

    uint32_t GetMetersInProgram() const { return mlMetersInProgram; }
    double GetChannelWeight(uint32_t meterNo) const;

    static float SpeakerWeight(int speakerType);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser() = default;
    ~cJsonParser() = default;
    cJsonParser(const cJsonParser&) = delete;
    cJsonParser& operator=(const cJsonParser&) = delete;

    void OnLoudnessCommand(const char* topic, const char* data);
    void OnConfiguration(const char* topic, const char* data);
    void OnProbeEnable(const char* topic, const char* data);
    void OnPreset(const char* topic, const char* data);
    void BuildChannelWeights();
    void OnRawBlock(const MqFrames& data);
    bool IsPerSetTopic(const char* topic, const char* prefix, uint32_t meterSet) const;

    cProbeMatrixConf mProbeMatrixConf;
    uint32_t mlMetersInProgram = 0;
    double mChannelWeights[kMeters] = {};

    static uint32_t mlMeterSetNo;
    static uint32_t mlClusterNo;
};

} // namespace cardloud
