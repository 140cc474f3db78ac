#pragma once
// The hardware manager's five loudness sets: set 0 is the unit's own
// programme, sets 1..4 the probe's (only set 1 is ever run), and whether the
// probe's data is enabled ("MXProbeInputDataCmd"). The dispatcher fills the
// sets' configuration and commands; the 100 ms step runs set 0 (publishing
// its raw blocks) and, unless the option card is the analysis card (which
// measures the probe itself), set 1 (its raw blocks only while the probe's
// data is enabled). Sets 2..4 never run.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "boardservice/LoudnessSet.h"

#include <cstdint>

template <class T> class cSingleton;

namespace rackd {

class cLoudness
{
public:
    static constexpr uint32_t kSets = 5;

    static cLoudness* GetInstance();
    static cLoudness* Existing();
    static void DeleteInstance();
    cLoudness(const cLoudness&) = delete;
    cLoudness& operator=(const cLoudness&) = delete;

    // Set 0..4; null for any other index.
    cLoudnessSet* GetSet(uint32_t index);
    // The 100 ms step.
    void Process();

    bool mbProbeEnabled = false;

private:
    friend class cSingleton<cLoudness>;
    cLoudness();

    cLoudnessSet mSets[kSets];
};

} // namespace rackd
