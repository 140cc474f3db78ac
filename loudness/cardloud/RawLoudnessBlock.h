#pragma once
// One "ProbeLuRawData-<n>" block of the card's hardware manager (its form:
// MqProbeLuRawData.h), read from the frames after the topic: the peak words
// of the 16 display channels, their 100 ms power sums and the preset count.
// Frames shorter than their form are refused; the bytes are copied out,
// never read in place.

#include <cstdint>

#include "MqFrames.h"
#include "MqProbeLuRawData.h"

namespace cardloud {

class cRawLoudnessBlock
{
public:
    static constexpr int kChannels = static_cast<int>(MqProbeLuRawData::kChannels);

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

    uint32_t Peak(int channel) const { return mBlock.peaks[channel]; }
    uint64_t Power(int channel) const { return mBlock.powers[channel]; }
    uint32_t PresetCount() const { return mBlock.presetCount; }

private:
    MqProbeLuRawData::Record mBlock = {};
    const char* mError = "";
};

} // namespace cardloud
