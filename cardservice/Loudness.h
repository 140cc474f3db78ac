#pragma once
// The card's raw loudness publication: every 100 ms (whether or not a new
// block was read) the 16 display channels' power sums and peak words with
// the preset count as "ProbeLuRawData-<probe>", which the card's loudness
// calculators measure.
//
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/FpgaLoudness.h"
#include "Singleton.h"

#include <cstdint>

namespace cardd {

class cLoudness
{
public:
    static cLoudness* GetInstance();
    static cLoudness* Existing();
    static void DeleteInstance();

    // luDataUpdateTimer; nothing without the block reader, the publisher or
    // the probe-matrix preset.
    void Publish();

private:
    friend class cSingleton<cLoudness>;
    cLoudness() = default;
    ~cLoudness() = default;
    cLoudness(const cLoudness&) = delete;
    cLoudness& operator=(const cLoudness&) = delete;

    uint64_t mSums[cFpgaLoudness::kDisplayChannels] = {};
    uint32_t mPeaks[cFpgaLoudness::kDisplayChannels] = {};
};

} // namespace cardd
