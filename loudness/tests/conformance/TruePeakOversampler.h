#pragma once
// True-peak estimate of one channel at 48 kHz (ITU-R BS.1770-4 Annex 2):
// four-times oversampling with a 48-tap interpolating low-pass (12 taps per
// phase, Hann-windowed sinc, each phase normalised to unity gain at DC), then
// the largest absolute value.

#include <array>

class cTruePeakOversampler
{
public:
    static constexpr int kFactor = 4;
    static constexpr int kTapsPerPhase = 12;

    cTruePeakOversampler();

    // Takes one input sample; returns the largest |value| of the four
    // interpolated samples it completes.
    double Process(double x);

private:
    std::array<std::array<double, kTapsPerPhase>, kFactor> mPhases;
    // Each sample is stored twice, kTapsPerPhase apart, so the last
    // kTapsPerPhase samples are always contiguous (newest first from mHead).
    std::array<double, 2 * kTapsPerPhase> mHistory{};
    int mHead = 0;
};
