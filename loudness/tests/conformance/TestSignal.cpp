/*
 * Builds interleaved float signals by appending segments to one sample buffer, so chained calls
 * play one after another. The segment methods share a running frame index, which silence and noise
 * also advance, so a later tone starts at the phase it would have reached had it sounded
 * throughout.
 */
#include "TestSignal.h"

#include <cmath>
#include <random>

namespace {

// RBJ low-pass biquad at 48 kHz, Q = 1/sqrt(2).
class LowPass
{
public:
    explicit LowPass(double cutoff)
    {
        const double w = 2.0 * M_PI * cutoff / cTestSignal::kSampleRate;
        // With Q = 1/sqrt(2), the usual sin(w) / (2Q) becomes sin(w) / sqrt(2). Every coefficient
        // is divided by a0, so Process needs no division.
        const double alpha = std::sin(w) / std::sqrt(2.0);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 - std::cos(w)) / 2.0 / a0;
        b1 = (1.0 - std::cos(w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double Process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // Older values move first; setting x1 before x2 has copied it would lose a sample of
        // history.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Levels at or below kSilent give exactly 0; otherwise -20 dBFS gives 0.1.
double Amplitude(double dbfs)
{
    return dbfs <= cTestSignal::kSilent ? 0.0 : std::pow(10.0, dbfs / 20.0);
}

} // namespace

size_t cTestSignal::FramesOf(double seconds) const
{
    // Rounding keeps a product just below a whole number from losing a frame; 0.25 s gives 12000.
    return static_cast<size_t>(std::llround(seconds * kSampleRate));
}

// peakDbfs needs at least one level per channel, since amplitudes is indexed by channel; phase is
// in radians.
cTestSignal& cTestSignal::Sine(double seconds, const std::vector<double>& peakDbfs, double frequency,
                               double phase)
{
    // Whole-Hz tones repeat every second: one second of the waveform serves
    // every segment, and the phase runs on with the frame index.
    const size_t period = static_cast<size_t>(kSampleRate);
    std::vector<double> wave(period);
    for (size_t n = 0; n < period; ++n)
        wave[n] = std::sin(2.0 * M_PI * frequency * static_cast<double>(n) / kSampleRate + phase);
    std::vector<double> amplitudes;
    for (double level : peakDbfs)
        amplitudes.push_back(Amplitude(level));
    const size_t frames = FramesOf(seconds);
    for (size_t f = 0; f < frames; ++f, ++mFrameIndex) {
        const double s = wave[mFrameIndex % period];
        for (size_t c = 0; c < mChannels; ++c)
            mSamples.push_back(static_cast<float>(amplitudes[c] * s));
    }
    return *this;
}

cTestSignal& cTestSignal::Sine(double seconds, double peakDbfs, double frequency)
{
    return Sine(seconds, std::vector<double>(mChannels, peakDbfs), frequency);
}

cTestSignal& cTestSignal::Silence(double seconds)
{
    const size_t frames = FramesOf(seconds);
    mSamples.insert(mSamples.end(), frames * mChannels, 0.0f);
    mFrameIndex += frames;
    return *this;
}

cTestSignal& cTestSignal::Programme(double seconds, double rmsDbfs, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    std::uniform_real_distribution<double> swing(-6.0, 6.0);
    // Each channel gets its own copy, because the filter history must not mix between channels.
    std::vector<LowPass> filters(mChannels, LowPass(4000.0));
    // Uniform white noise has RMS 1/sqrt(3); the 4 kHz low-pass keeps 1/6 of it.
    const double unitRms = std::sqrt(1.0 / 3.0 / 6.0);
    const size_t frames = FramesOf(seconds);
    const size_t envelopeFrames = FramesOf(0.25);
    double gain = 0.0;
    for (size_t f = 0; f < frames; ++f, ++mFrameIndex) {
        // Frame 0 draws the first gain, then every 12000th frame a new one. For -23 dBFS and a
        // swing of +3, it is 0.1 / 0.2357, about 0.42.
        if (f % envelopeFrames == 0)
            gain = Amplitude(rmsDbfs + swing(random)) / unitRms;
        for (size_t c = 0; c < mChannels; ++c)
            mSamples.push_back(static_cast<float>(filters[c].Process(gain * white(random))));
    }
    return *this;
}
