#pragma once
// One "ProbeLuRawData-<n>" block of the card's hardware manager, read from
// the frames after the topic: the peak words of the 16 display channels
// (uint32 each), their 100 ms power sums (uint64 each) and the preset count
// (uint32), little-endian. Frames shorter than that are refused; the bytes
// are copied out, never read in place.

#include <cstdint>

#include "MqFrames.h"

namespace cardloud {

class cRawLoudnessBlock
{
public:
    static constexpr int kChannels = 16;
    static constexpr size_t kPeaksBytes = kChannels * sizeof(uint32_t);
    static constexpr size_t kPowersBytes = kChannels * sizeof(uint64_t);
    static constexpr size_t kCountBytes = sizeof(uint32_t);

    // False, with Error() saying why, when a frame is missing or short.
    [[nodiscard]] bool Read(const MqFrames& frames);
    const char* Error() const { return mError; }

    // The sum of power x weight over the channels whose bit (channel n at bit
    // n-1) is set and whose weight is above 0, saturating instead of
    // wrapping; a zero sum is passed on as 1.
    uint64_t WeightedPower(uint32_t channels, const double* weights) const;
    // The largest peak word of those channels as the engine's 16-bit sample,
    // saturating at 65535; a zero peak is passed on as 1.
    uint16_t TruePeak(uint32_t channels) const;

    uint32_t Peak(int channel) const { return mPeaks[channel]; }
    uint64_t Power(int channel) const { return mPowers[channel]; }
    uint32_t PresetCount() const { return mPresetCount; }

private:
    uint32_t mPeaks[kChannels] = {};
    uint64_t mPowers[kChannels] = {};
    uint32_t mPresetCount = 0;
    const char* mError = "";
};

} // namespace cardloud
