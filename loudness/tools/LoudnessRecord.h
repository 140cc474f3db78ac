#pragma once
// A received "LoudnessData" message, decoded from the wire: the topic and
// one little-endian int16 per frame. The analysis card's form has 12
// frames (the record, valid source, command, cluster), the main board's 10
// (the record, cluster).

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

    int16_t MaxMomentary() const { return values[0]; }
    int16_t Momentary() const { return values[1]; }
    int16_t ShortTerm() const { return values[2]; }
    int16_t Integrated() const { return values[3]; }
    int16_t Lra() const { return values[4]; }
    int16_t Program() const { return values[5]; }
    int16_t MaxTruePeak() const { return values[6]; }
    int16_t TruePeak() const { return values[7]; }
    // Card form only.
    int16_t ValidSource() const { return values[8]; }
    int16_t Command() const { return values[9]; }
    // Both forms: the last value.
    int16_t Cluster() const { return values.back(); }

    // frames: the topic first, then the value frames.
    static LoudnessMessage_t Decode(const std::vector<std::string>& frames)
    {
        LoudnessMessage_t m;
        m.frames = frames.size();
        m.wellFormed = !frames.empty() && frames.front() == mqnames::kTopicLoudnessData;
        for (size_t i = 1; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            m.wellFormed = m.wellFormed && f.size() == 2;
            const uint16_t v = f.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(f[0]) |
                                                                     (static_cast<uint8_t>(f[1]) << 8))
                                             : 0;
            m.values.push_back(static_cast<int16_t>(v));
        }
        return m;
    }
};

