#pragma once
// The analysis card's raw loudness block: "ProbeLuRawData-<probe>"
// (kTopicProbeLuRawDataPrefix and the probe, on kProbeLuRawDataPubPrefix's
// socket). Cardd writes one every 100 ms; each Cardloud weights its
// cluster's channels from it.
//
// After the topic come three frames, each number little-endian
// (MqLittleEndian.h):
//   1 peaks          16 x uint32, the largest sample of each channel
//   2 powers         16 x uint64, the power sum of each channel
//   3 preset count   uint32, the preset the block was measured under
// A reader takes the first bytes of each frame (a longer frame is read up
// to its size); a frame missing or shorter than its size refuses the block.

#include "MqFrames.h"
#include "MqPubHandler.h" // MqBytes

#include <cstddef>
#include <cstdint>

class MqProbeLuRawData
{
public:
    static constexpr size_t kChannels = 16;

    // Frame numbers, counted with the topic as frame 0.
    enum eFrame : size_t { kPeaks = 1, kPowers, kPresetCount };
    // Frames after the topic.
    static constexpr size_t kFrames = 3;
    static constexpr size_t kPeaksSize = kChannels * sizeof(uint32_t);
    static constexpr size_t kPowersSize = kChannels * sizeof(uint64_t);
    static constexpr size_t kCountSize = sizeof(uint32_t);
    // The size of frame `frame` (1..kFrames); 0 for any other number.
    static constexpr size_t FrameSize(size_t frame)
    {
        return frame == kPeaks ? kPeaksSize : frame == kPowers ? kPowersSize : frame == kPresetCount ? kCountSize : 0;
    }

    struct Record
    {
        uint32_t peaks[kChannels];
        uint64_t powers[kChannels];
        uint32_t presetCount;
    };

    // The frames of one message carrying `record`, to send after the topic
    // (Frames(): kFrames entries, valid as long as this object).
    explicit MqProbeLuRawData(const Record& record);
    MqProbeLuRawData(const MqProbeLuRawData&) = delete;
    MqProbeLuRawData& operator=(const MqProbeLuRawData&) = delete;
    const MqBytes* Frames() const { return mFrames; }

    // The record of the frames after the topic (frames.Copy(0) is frame 1):
    // kRead, with *out filled, when every frame holds at least its size;
    // otherwise the number of the first frame missing or short, with *out
    // untouched.
    static constexpr size_t kRead = 0;
    [[nodiscard]] static size_t Read(const MqFrames& frames, Record* out);

private:
    uint8_t mPeaks[kPeaksSize];
    uint8_t mPowers[kPowersSize];
    uint8_t mCount[kCountSize];
    MqBytes mFrames[kFrames];
};
