#pragma once
// Stands in for the programmable logic's loudness measurement: K-weights
// interleaved 48 kHz PCM (full scale 1.0), forms each 100 ms block's weighted
// mean square sum_i G_i * z_i (ITU-R BS.1770-4), and delivers it on the
// engine's power scale together with the block's true peak as the logic's
// 16-bit sample (32768 = 0 dBTP).
//
// On the engine's scale L = 10*log10(P) - C - 0.6974, so the block power is
// the one whose loudness is BS.1770-4's -0.691 + 10*log10(sum G_i z_i).

#include "KWeighting.h"
#include "TruePeakOversampler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cPowerScale;

struct LogicBlock_t
{
    uint64_t power;
    uint16_t truePeak;
};

class cLogicStandIn
{
public:
    static constexpr size_t kSampleRate = 48000;
    static constexpr size_t kBlockFrames = kSampleRate / 10;

    // One weight per channel (0 for an unused channel such as LFE).
    // Without true peak the block's peak sample is 0 ("no value").
    cLogicStandIn(const cPowerScale& scale, std::vector<double> weights, bool truePeak);

    // Frames of interleaved samples; appends one block per 4800 frames.
    void AddFrames(const float* samples, size_t frames, std::vector<LogicBlock_t>& blocks);

    // BS.1770-4 loudness of a weighted mean square, and its block power.
    static double Loudness(double weightedMeanSquare);
    uint64_t PowerOf(double weightedMeanSquare) const;

private:
    void CloseBlock(std::vector<LogicBlock_t>& blocks);

    std::vector<double> mWeights;
    bool mTruePeak;
    double mScaleFactor;
    std::vector<cKWeighting> mFilters;
    std::vector<cTruePeakOversampler> mOversamplers;
    std::vector<double> mSquares;
    double mPeak = 0.0;
    size_t mFramesInBlock = 0;
};
