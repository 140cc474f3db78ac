#pragma once
// The loudness results: "LoudnessData" (kTopicLoudnessData), written by both
// loudness programs (Loudd on the main board, Cardloud on the analysis card)
// once per measured block and read by the front panels, the stream
// publishers and the unit's tools.
//
// After the topic come one frame per value, each an int16, little-endian
// (MqLittleEndian.h): first the eight readings, then the writer's own
// trailing values:
//   1 max momentary   2 momentary   3 short term   4 integrated
//   5 loudness range  6 program     7 max true peak   8 true peak
//   Loudd:    9 cluster                                 (kMainBoardValues)
//   Cardloud: 9 valid source  10 last command  11 cluster (kCardValues)
// Loudness values are in tenths of a LU (kNoLoudness: none), true peaks in
// hundredths of a dB (kNoTruePeak: none); a reader takes a value only from
// a frame of exactly kValueSize bytes.

#include "MqLittleEndian.h"
#include "MqPubHandler.h" // MqBytes
#include "MqSubscriber.h" // MqMessage

#include <cstddef>
#include <cstdint>
#include <string>

class MqLoudnessData
{
public:
    // Frame numbers, counted with the topic as frame 0.
    enum eFrame : size_t {
        kMaxMomentary = 1,
        kMomentary,
        kShortTerm,
        kIntegrated,
        kLra,
        kProgram,
        kMaxTruePeak,
        kTruePeak,
        kTrailing, // the first of the writer's own values
    };
    static constexpr size_t kReadings = kTruePeak;
    // Loudd's trailing value.
    static constexpr size_t kMainBoardCluster = kTrailing;
    static constexpr size_t kMainBoardValues = kMainBoardCluster;
    // Cardloud's trailing values.
    enum eCardFrame : size_t { kValidSource = kTrailing, kCommand, kCardCluster };
    static constexpr size_t kCardValues = kCardCluster;

    static constexpr int16_t kNoLoudness = -990;
    static constexpr int16_t kNoTruePeak = -9900;

    static constexpr size_t kValueSize = sizeof(int16_t);
    static constexpr size_t kMaxValues = 16;

    // The frames of one message of `count` values in frame order, to send
    // after the topic (Frames(): Count() entries, valid as long as this
    // object). More than kMaxValues values are not a message: Count() is 0.
    MqLoudnessData(const int16_t* values, size_t count);
    MqLoudnessData(const MqLoudnessData&) = delete;
    MqLoudnessData& operator=(const MqLoudnessData&) = delete;
    const MqBytes* Frames() const { return mFrames; }
    size_t Count() const { return mCount; }

    // The value of one frame: true, with *value set, when the frame holds
    // exactly kValueSize bytes; false, with *value untouched, otherwise.
    [[nodiscard]] static bool ReadValue(const std::string& frame, int16_t* value)
    {
        if (frame.size() != kValueSize)
            return false;
        *value = MqGetLe<int16_t>(frame.data());
        return true;
    }
    // Frame `frame` of a message (the topic is frame 0), likewise; false too
    // when there is no such frame.
    [[nodiscard]] static bool ReadValue(const MqMessage& message, size_t frame, int16_t* value);
    // Frames 1..count of a message into out[0..count-1]: true when each is
    // there at kValueSize bytes (frames after them are not read); false,
    // with out untouched, otherwise.
    [[nodiscard]] static bool ReadValues(const MqMessage& message, size_t count, int16_t* out);

private:
    uint8_t mBytes[kMaxValues][kValueSize];
    MqBytes mFrames[kMaxValues];
    size_t mCount = 0;
};
