#pragma once
// Interleaved 48 kHz test material built from segments: sine tones at the
// levels EBU Tech 3341/3342 give (peak level in dBFS per channel), low-passed
// noise with a varying envelope as programme-like material, and digital
// silence. Phase runs on across segments, as in the EBU test files.

#include <cstddef>
#include <cstdint>
#include <vector>

class cTestSignal
{
public:
    static constexpr double kSilent = -1000.0; // level of a silent channel
    static constexpr double kSampleRate = 48000.0;

    explicit cTestSignal(size_t channels) : mChannels(channels) {}

    size_t Channels() const { return mChannels; }
    size_t Frames() const { return mSamples.size() / mChannels; }
    const std::vector<float>& Samples() const { return mSamples; }

    // A sine of the given peak level per channel (dBFS).
    cTestSignal& Sine(double seconds, const std::vector<double>& peakDbfs, double frequency = 1000.0,
                      double phase = 0.0);
    // The same level on every channel.
    cTestSignal& Sine(double seconds, double peakDbfs, double frequency = 1000.0);
    cTestSignal& Silence(double seconds);
    // Noise low-passed at 4 kHz whose level wanders within +-6 dB of the
    // given RMS level (dBFS) every 250 ms; each channel its own noise.
    cTestSignal& Programme(double seconds, double rmsDbfs, uint32_t seed);

private:
    size_t FramesOf(double seconds) const;

    size_t mChannels;
    std::vector<float> mSamples;
    uint64_t mFrameIndex = 0;
};
