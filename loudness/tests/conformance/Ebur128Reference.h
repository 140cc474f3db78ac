#pragma once
// libebur128 fed the same PCM as the logic stand-in: the independent
// reference the engine's readings are compared with. Test use only.

#include <ebur128.h>

#include <cstddef>
#include <vector>

class cEbur128Reference
{
public:
    // channelMap: libebur128 channel kinds (EBUR128_LEFT, ...), one per channel.
    cEbur128Reference(const std::vector<int>& channelMap, bool truePeak);
    ~cEbur128Reference();
    cEbur128Reference(const cEbur128Reference&) = delete;
    cEbur128Reference& operator=(const cEbur128Reference&) = delete;

    bool Ok() const { return mpState != nullptr; }
    void AddFrames(const float* samples, size_t frames);

    double Momentary() const;
    double ShortTerm() const;
    double Integrated() const;
    double LoudnessRange() const;
    // Largest true peak of all channels, in dBTP.
    double MaxTruePeakDb() const;

private:
    ebur128_state* mpState = nullptr;
    size_t mChannels;
};
