#pragma once
// The probes' input-matrix model: one preset model per probe (1..4; only
// the first is ever filled, from "AppProbeIOMatrixStream-1"), whether a new
// matrix waits for the player, which probes have one (bit n-1 = probe n)
// and the count of the last matrix parsed (-1 before any).
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "PresetParser.h"

#include <cstdint>

template <class T> class cSingleton;

namespace rackd {

class cIoMatrix
{
public:
    static constexpr int kProbes = 4;
    static constexpr int kMeters = 16;

    static cIoMatrix* GetInstance();
    static cIoMatrix* Existing();
    static void DeleteInstance();
    cIoMatrix(const cIoMatrix&) = delete;
    cIoMatrix& operator=(const cIoMatrix&) = delete;

    // Probe 1..4's model; null for any other number.
    cPresetParser* Probe(int probe);

    bool mbNewIoMatrix = false;
    uint32_t miProbeMask = 0;
    int32_t miIoMatrixCount = -1;

private:
    friend class cSingleton<cIoMatrix>;
    cIoMatrix() = default;

    cPresetParser mProbes[kProbes] = {cPresetParser(kMeters), cPresetParser(kMeters), cPresetParser(kMeters),
                                      cPresetParser(kMeters)};
};

} // namespace rackd
