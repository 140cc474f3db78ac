/*
 * Turns one raw block into the two numbers the engine takes, a weighted power sum and a true peak.
 * Read must succeed first; both results then come from the copied block, limited to their type's
 * range and never 0.
 */
#include "cardloud/RawLoudnessBlock.h"

#include <limits>

namespace cardloud {

namespace {

constexpr uint64_t kMaxPower = std::numeric_limits<uint64_t>::max();
// 2^64 as a double: products at or above it do not fit.
constexpr double kPowerLimit = 18446744073709551616.0;

} // namespace

bool cRawLoudnessBlock::Read(const MqFrames& frames)
{
    // A success leaves the old error text in place, so Error() has meaning only right after a
    // false.
    switch (MqProbeLuRawData::Read(frames, &mBlock)) {
    case MqProbeLuRawData::kRead:
        return true;
    case MqProbeLuRawData::kPeaks:
        mError = "peak frame missing or short";
        return false;
    case MqProbeLuRawData::kPowers:
        mError = "power frame missing or short";
        return false;
    default:
        mError = "preset count frame missing or short";
        return false;
    }
}

uint64_t cRawLoudnessBlock::WeightedPower(uint32_t channels, const double* weights) const
{
    uint64_t sum = 0;
    for (int c = 0; c < kChannels; ++c) {
        // Written as a negated comparison so that a NaN weight is skipped too.
        if ((channels & (1u << c)) == 0 || !(weights[c] > 0.0))
            continue;
        const double product = static_cast<double>(mBlock.powers[c]) * weights[c];
        // Converting a double of 2^64 or more to uint64_t is undefined, hence the test before the
        // cast. The cast truncates: power 1 at weight 0.75 adds 0.
        const uint64_t weighted = product >= kPowerLimit ? kMaxPower : static_cast<uint64_t>(product);
        // Compares with the room left, since sum + weighted could itself wrap.
        sum = weighted > kMaxPower - sum ? kMaxPower : sum + weighted;
    }
    return sum == 0 ? 1 : sum;
}

uint16_t cRawLoudnessBlock::TruePeak(uint32_t channels) const
{
    uint32_t peak = 0;
    for (int c = 0; c < kChannels; ++c) {
        if ((channels & (1u << c)) != 0 && mBlock.peaks[c] > peak)
            peak = mBlock.peaks[c];
    }
    if (peak == 0)
        return 1;
    return peak > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max()
                                                         : static_cast<uint16_t>(peak);
}

} // namespace cardloud
