/*
 * Turns PCM into the blocks the engine reads: AddFrames filters each sample, adds up squares per
 * channel and tracks the peak, and CloseBlock weights the sums and scales them to a power. Filters
 * and counters carry over between calls, so a stream may be cut anywhere but needs one object from
 * start to end.
 */
#include "LogicStandIn.h"

#include "PowerScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBs1770Offset = -0.691;
constexpr double kTruePeakFullScale = 32768.0;

} // namespace

// The factor comes from setting 10*log10(P) - C - offset equal to -0.691 + 10*log10(m) and solving
// for P / m. The oversamplers are left empty without true peak, so mTruePeak must be tested before
// indexing them.
cLogicStandIn::cLogicStandIn(const cPowerScale& scale, std::vector<double> weights, bool truePeak)
    : mWeights(std::move(weights)), mTruePeak(truePeak),
      mScaleFactor(std::pow(10.0, (kBs1770Offset + scale.GetC() + cPowerScale::kLoudnessOffset) / 10.0)),
      mFilters(mWeights.size()), mOversamplers(truePeak ? mWeights.size() : 0),
      mSquares(mWeights.size(), 0.0)
{
}

double cLogicStandIn::Loudness(double weightedMeanSquare)
{
    return kBs1770Offset + 10.0 * std::log10(weightedMeanSquare);
}

uint64_t cLogicStandIn::PowerOf(double weightedMeanSquare) const
{
    return static_cast<uint64_t>(std::llround(weightedMeanSquare * mScaleFactor));
}

void cLogicStandIn::AddFrames(const float* samples, size_t frames, std::vector<LogicBlock_t>& blocks)
{
    const size_t channels = mWeights.size();
    for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < channels; ++c) {
            const double x = samples[f * channels + c];
            const double y = mFilters[c].Process(x);
            mSquares[c] += y * y;
            if (mTruePeak)
                mPeak = std::max(mPeak, mOversamplers[c].Process(x));
        }
        if (++mFramesInBlock == kBlockFrames)
            CloseBlock(blocks);
    }
}

// Only the sums, peak and frame count restart here. The filters keep their state, because the
// audio runs on across the block boundary.
void cLogicStandIn::CloseBlock(std::vector<LogicBlock_t>& blocks)
{
    double weighted = 0.0;
    for (size_t c = 0; c < mWeights.size(); ++c) {
        weighted += mWeights[c] * mSquares[c] / kBlockFrames;
        mSquares[c] = 0.0;
    }
    // Capped so that the cast to 16 bits can't overflow: a peak of 2.5 would be 81920 and is
    // delivered as 65535.
    const double peak = std::min(std::round(mPeak * kTruePeakFullScale), 65535.0);
    blocks.push_back({PowerOf(weighted), static_cast<uint16_t>(peak)});
    mPeak = 0.0;
    mFramesInBlock = 0;
}
