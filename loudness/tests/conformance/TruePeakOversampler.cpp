/*
 * Estimates the peak between samples by running each input through four short FIR filters, one per
 * quarter-sample position. The constructor derives them from one windowed sinc, and Process keeps
 * the history they share.
 */
#include "TruePeakOversampler.h"

#include <cmath>

cTruePeakOversampler::cTruePeakOversampler()
{
    constexpr int taps = kFactor * kTapsPerPhase;
    const double centre = (taps - 1) / 2.0;
    for (int phase = 0; phase < kFactor; ++phase) {
        double sum = 0.0;
        for (int k = 0; k < kTapsPerPhase; ++k) {
            const int n = k * kFactor + phase;
            const double m = n - centre;
            const double arg = M_PI * m / kFactor;
            const double sinc = std::fabs(arg) < 1e-12 ? 1.0 : std::sin(arg) / arg;
            // The half-step offset keeps both end taps above zero.
            const double window = 0.5 * (1.0 - std::cos(2.0 * M_PI * (n + 0.5) / taps));
            mPhases[phase][k] = sinc * window;
            sum += mPhases[phase][k];
        }
        // Without this, a constant input would come out at a slightly different level in each
        // phase.
        for (double& c : mPhases[phase])
            c /= sum;
    }
}

double cTruePeakOversampler::Process(double x)
{
    // From 0 the head wraps to 11: the sample goes to 11 and 23, and slots 11 to 22 are read.
    mHead = mHead == 0 ? kTapsPerPhase - 1 : mHead - 1;
    mHistory[mHead] = x;
    mHistory[mHead + kTapsPerPhase] = x;
    const double* recent = &mHistory[mHead];
    double peak = 0.0;
    for (const auto& phase : mPhases) {
        double y = 0.0;
        for (int k = 0; k < kTapsPerPhase; ++k)
            y += phase[k] * recent[k];
        peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}
