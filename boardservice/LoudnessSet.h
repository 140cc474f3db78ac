#pragma once
// One loudness set: the unit's programme (set 0) or a probe's (1..4). Its
// configuration and pending command (the cLuConf / cLuCmd parts and the
// origin flags) are filled by the dispatcher from the application server's
// loudness documents; weighting the programme, following the commands and
// publishing the raw blocks arrive with the loudness control.
//
// Reactor thread only.

#include "JsonCreateLuMessages.h"

#include <cstdint>

namespace rackd {

class cLoudnessSet : public cLuSettingsCreater
{
public:
    static constexpr int kMeters = 16;

    cLoudnessSet() { Reset(); }
    cLoudnessSet(const cLoudnessSet&) = delete;
    cLoudnessSet& operator=(const cLoudnessSet&) = delete;

    // Set index and the topic of its raw loudness blocks: "LoudnessDspData"
    // for 0, "IOMXLoudnessDspData_<n>" otherwise.
    void SetIndex(uint32_t index);
    // Initial state, pending command cleared, then Clear.
    void Reset();
    // Not valid, cluster 0, no meter channels, clusters or speakers.
    void Clear();

    uint32_t GetIndex() const { return muSetIndex; }
    const char* GetDspTopic() const { return msDspTopic; }
    uint32_t GetState() const { return muState; }
    bool IsValid() const { return mbValid; }

private:
    uint32_t muSetIndex = 0;
    bool mbValid = false;
    uint32_t muState = 0;
    int32_t miMeterChannel[kMeters] = {};
    int32_t miMeterCluster[kMeters] = {};
    int32_t miMeterSpeaker[kMeters] = {};
    char msDspTopic[128] = {};
};

} // namespace rackd
