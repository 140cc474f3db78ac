#pragma once
// A received "LoudnessData" message (MqLoudnessData.h), decoded: the topic
// and one value per frame. The analysis card's form has 12 frames (the
// record, valid source, command, cluster), the main board's 10 (the record,
// cluster).

#include "MqLoudnessData.h"
#include "MqNames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LoudnessMessage_t
{
    bool wellFormed = false; // topic "LoudnessData" and every value frame 2 bytes
    size_t frames = 0;
    std::vector<int16_t> values; // frames 2.. in order

    int16_t Value(size_t frame) const { return values[frame - 1]; }
    int16_t MaxMomentary() const { return Value(MqLoudnessData::kMaxMomentary); }
    int16_t Momentary() const { return Value(MqLoudnessData::kMomentary); }
    int16_t ShortTerm() const { return Value(MqLoudnessData::kShortTerm); }
    int16_t Integrated() const { return Value(MqLoudnessData::kIntegrated); }
    int16_t Lra() const { return Value(MqLoudnessData::kLra); }
    int16_t Program() const { return Value(MqLoudnessData::kProgram); }
    int16_t MaxTruePeak() const { return Value(MqLoudnessData::kMaxTruePeak); }
    int16_t TruePeak() const { return Value(MqLoudnessData::kTruePeak); }
    // Card form only.
    int16_t ValidSource() const { return Value(MqLoudnessData::kValidSource); }
    int16_t Command() const { return Value(MqLoudnessData::kCommand); }
    // Both forms: the last value.
    int16_t Cluster() const { return values.back(); }

    // frames: the topic first, then the value frames.
    static LoudnessMessage_t Decode(const std::vector<std::string>& frames)
    {
        LoudnessMessage_t m;
        m.frames = frames.size();
        m.wellFormed = !frames.empty() && frames.front() == mqnames::kTopicLoudnessData;
        for (size_t i = 1; i < frames.size(); ++i) {
            int16_t v = 0;
            m.wellFormed = MqLoudnessData::ReadValue(frames[i], &v) && m.wellFormed;
            m.values.push_back(v);
        }
        return m;
    }
};

