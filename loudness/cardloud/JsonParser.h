#pragma once
// The analysis-card loudness program's dispatcher (the shared dispatch of
// LoudnessParser.h): loudness commands and configurations, probe enabling
// and the probe matrix preset from the application servers, and the raw
// loudness blocks of the card's hardware manager, which it weights by the
// speaker type of each meter of its cluster and hands to the calculation
// (blocks before a preset put a meter in the programme are dropped without
// a word). Runs on the reactor thread.

#include "LoudnessParser.h"
#include "cardloud/ProbeMatrixConf.h"
#include "Singleton.h"

#include <cstdint>

class cLcReactor;
class MqFrames;

namespace cardloud {

class cJsonParser : public cLoudnessParser
{
public:
    static constexpr uint32_t kMeters = 16;
    static constexpr float kMaxChannelWeight = 1.5f;

    // Needs the reactor singleton; null without it.
    static cJsonParser* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }
    static void SetClusterNo(uint32_t cluster) { mlClusterNo = cluster; }

    // meterNo 1..16, weight 0..1.5; anything else is refused (false).
    [[nodiscard]] bool SetChannelWeight(uint32_t meterNo, float weight);
    void ResetChannelWeight();
    void ResetLu();

    uint32_t GetMetersInProgram() const { return mlMetersInProgram; }
    double GetChannelWeight(uint32_t meterNo) const;

    static float SpeakerWeight(int speakerType);

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser() = default;
    ~cJsonParser() override = default;

    cLoudnessCalc* Calculation() const override;
    bool OnProgramTopic(const char* topic, const char* data) override;
    const char* RawBlockTopic() const override;
    bool ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped) override;

    void OnLoudnessCommand(const char* topic, const char* data);
    void OnConfiguration(const char* topic, const char* data);
    void OnProbeEnable(const char* topic, const char* data);
    void OnPreset(const char* topic, const char* data);
    void BuildChannelWeights();
    bool IsPerSetTopic(const char* topic, const char* prefix, uint32_t meterSet) const;

    cProbeMatrixConf mProbeMatrixConf;
    uint32_t mlMetersInProgram = 0;
    double mChannelWeights[kMeters] = {};

    static uint32_t mlMeterSetNo;
    static uint32_t mlClusterNo;
};

} // namespace cardloud
