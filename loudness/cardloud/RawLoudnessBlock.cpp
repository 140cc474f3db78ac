#include "cardloud/RawLoudnessBlock.h"

#include "LoudnessFrames.h"

#include <limits>

namespace cardloud {

namespace {

constexpr uint64_t kMaxPower = std::numeric_limits<uint64_t>::max();
// 2^64 as a double: products at or above it do not fit.
constexpr double kPowerLimit = 18446744073709551616.0;

} // namespace

bool cRawLoudnessBlock::Read(const MqFrames& frames)
{
    uint8_t peaks[kPeaksBytes];
    uint8_t powers[kPowersBytes];
    uint8_t count[kCountBytes];
    if (!frames.Copy(0, peaks, kPeaksBytes)) {
        mError = "peak frame missing or short";
        return false;
    }
    if (!frames.Copy(1, powers, kPowersBytes)) {
        mError = "power frame missing or short";
        return false;
    }
    if (!frames.Copy(2, count, kCountBytes)) {
        mError = "preset count frame missing or short";
        return false;
    }
    for (int c = 0; c < kChannels; ++c) {
        mPeaks[c] = static_cast<uint32_t>(ReadLittleEndian(peaks + c * sizeof(uint32_t), sizeof(uint32_t)));
        mPowers[c] = ReadLittleEndian(powers + c * sizeof(uint64_t), sizeof(uint64_t));
    }
    mPresetCount = static_cast<uint32_t>(ReadLittleEndian(count, kCountBytes));
    return true;
}

uint64_t cRawLoudnessBlock::WeightedPower(uint32_t channels, const double* weights) const
{
    uint64_t sum = 0;
    for (int c = 0; c < kChannels; ++c) {
        if ((channels & (1u << c)) == 0 || !(weights[c] > 0.0))
            continue;
        const double product = static_cast<double>(mPowers[c]) * weights[c];
        const uint64_t weighted = product >= kPowerLimit ? kMaxPower : static_cast<uint64_t>(product);
        sum = weighted > kMaxPower - sum ? kMaxPower : sum + weighted;
    }
    return sum == 0 ? 1 : sum;
}

uint16_t cRawLoudnessBlock::TruePeak(uint32_t channels) const
{
    uint32_t peak = 0;
    for (int c = 0; c < kChannels; ++c) {
        if ((channels & (1u << c)) != 0 && mPeaks[c] > peak)
            peak = mPeaks[c];
    }
    if (peak == 0)
        return 1;
    return peak > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max()
                                                         : static_cast<uint16_t>(peak);
}

} // namespace cardloud
