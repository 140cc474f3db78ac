#pragma once
// The main-board loudness program's dispatcher (the shared dispatch of
// LoudnessParser.h): loudness commands, cluster selections and
// configurations forwarded by the main-board hardware manager, probe
// enabling from the application server, and the hardware manager's raw
// loudness blocks ("LoudnessDspData", already weighted and summed: a true
// peak frame and a power frame). Meter set 0 turns probe data on at every
// text message. Reactor thread.

#include "LoudnessParser.h"
#include "Singleton.h"

#include <cstdint>

namespace loudd {

class cJsonParser : public cLoudnessParser
{
public:
    static cJsonParser* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser() = default;
    ~cJsonParser() override = default;

    cLoudnessCalc* Calculation() const override;
    bool OnProgramTopic(const char* topic, const char* data) override;
    const char* RawBlockTopic() const override;
    bool ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped) override;

    // The "IOMX<topic>_<meter set>" form of this program's meter set.
    bool IsOwnProbeTopic(const char* topic, const char* base) const;
    void OnCluster(const char* data, bool compareMeterSet);
    void OnCommand(const char* topic, const char* data, bool compareMeterSet);
    void OnConfiguration(const char* data);

    static uint32_t mlMeterSetNo;
};

} // namespace loudd
