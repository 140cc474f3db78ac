#pragma once
// The main board's raw loudness block: "LoudnessDspData" (loudness set 0, on
// kProg1LoudnessDataPub) and "IOMXLoudnessDspData_<n>" (kIomxTopicFormat with
// set n, on the probe's socket). Rackd writes one per set every 100 ms, the
// programme's channels already weighted and summed; Loudd reads it.
//
// After the topic come two frames, each number little-endian
// (MqLittleEndian.h):
//   1 true peak   uint16, the programme's largest sample of the block
//   2 power       uint64, the programme's power sum of the block
// A reader takes the first bytes of each frame (a longer frame is read up
// to its size); a frame missing or shorter than its size refuses the block.

#include "MqFrames.h"
#include "MqPubHandler.h" // MqBytes

#include <cstddef>
#include <cstdint>

class MqLoudnessDspData
{
public:
    // Frame numbers, counted with the topic as frame 0.
    enum eFrame : size_t { kTruePeak = 1, kPower };
    // Frames after the topic.
    static constexpr size_t kFrames = 2;
    // The size of frame `frame` (1..kFrames); 0 for any other number.
    static constexpr size_t FrameSize(size_t frame)
    {
        return frame == kTruePeak ? sizeof(uint16_t) : frame == kPower ? sizeof(uint64_t) : 0;
    }

    struct Record
    {
        uint16_t truePeak;
        uint64_t power;
    };

    // The frames of one message carrying `record`, to send after the topic
    // (Frames(): kFrames entries, valid as long as this object).
    explicit MqLoudnessDspData(const Record& record);
    MqLoudnessDspData(const MqLoudnessDspData&) = delete;
    MqLoudnessDspData& operator=(const MqLoudnessDspData&) = delete;
    const MqBytes* Frames() const { return mFrames; }

    // The record of the frames after the topic (frames.Copy(0) is frame 1):
    // true, with *out filled, when both frames hold at least their size;
    // false, with *out untouched, otherwise.
    [[nodiscard]] static bool Read(const MqFrames& frames, Record* out);

private:
    uint8_t mTruePeak[sizeof(uint16_t)];
    uint8_t mPower[sizeof(uint64_t)];
    MqBytes mFrames[kFrames];
};
