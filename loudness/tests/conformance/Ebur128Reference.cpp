/*
 * Holds one libebur128 state: AddFrames feeds it, and the readings are taken from what it has been
 * fed so far. The methods pass mpState on unchecked, so Ok() must be true before any of them is
 * called.
 */
#include "Ebur128Reference.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

cEbur128Reference::cEbur128Reference(const std::vector<int>& channelMap, bool truePeak)
    : mChannels(channelMap.size())
{
    // libebur128 gives only the readings whose modes are set here, so a new reading may need its
    // flag added.
    int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA;
    if (truePeak)
        mode |= EBUR128_MODE_TRUE_PEAK;
    mpState = ebur128_init(static_cast<unsigned>(mChannels), 48000, mode);
    if (mpState == nullptr)
        return;
    for (size_t c = 0; c < mChannels; ++c)
        ebur128_set_channel(mpState, static_cast<unsigned>(c), channelMap[c]);
}

cEbur128Reference::~cEbur128Reference()
{
    if (mpState != nullptr)
        ebur128_destroy(&mpState);
}

void cEbur128Reference::AddFrames(const float* samples, size_t frames)
{
    ebur128_add_frames_float(mpState, samples, frames);
}

double cEbur128Reference::Momentary() const
{
    // Stays as the result if the library call fails, and then looks like silence, which libebur128
    // also reports as -HUGE_VAL.
    double out = -HUGE_VAL;
    ebur128_loudness_momentary(mpState, &out);
    return out;
}

double cEbur128Reference::ShortTerm() const
{
    double out = -HUGE_VAL;
    ebur128_loudness_shortterm(mpState, &out);
    return out;
}

double cEbur128Reference::Integrated() const
{
    double out = -HUGE_VAL;
    ebur128_loudness_global(mpState, &out);
    return out;
}

double cEbur128Reference::LoudnessRange() const
{
    double out = 0.0;
    ebur128_loudness_range(mpState, &out);
    return out;
}

double cEbur128Reference::MaxTruePeakDb() const
{
    double peak = 0.0;
    for (size_t c = 0; c < mChannels; ++c) {
        double channelPeak = 0.0;
        // The library's peak is linear with 1.0 as full scale, so 0.5 comes out as about -6.02
        // dBTP. Without the true-peak mode the call fails for each channel, peak stays 0 and the
        // result is minus infinity.
        if (ebur128_true_peak(mpState, static_cast<unsigned>(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    return 20.0 * std::log10(peak);
}
