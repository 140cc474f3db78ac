#pragma once
// The card logic's phase blocks: for 40 channel pairs three sums per block
// in a ring of 4 pages (measurement entries 0x1000 + page base + 3i..3i+2),
// the newest page designated by the phase write pointer. Poll reads a new
// page into the pairs' correlators and derives the 8-bit mask of display
// pairs out of phase (correlation below -0.25), which the probe meter data
// carries.
//
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/FpgaReg.h"
#include "cardservice/PhaseCorrelation.h"
#include "LogSite.h"

#include <cstdint>

namespace cardd {

class cFpgaPhase : public cFpgaReg, public cLogSite<cFpgaPhase>
{
public:
    static constexpr int kPairs = 40;
    static constexpr int kDisplayPairs = 8;
    static constexpr uint32_t kPhaseEntries = 0x1000;
    static constexpr double kOutOfPhase = -0.25;

    static cFpgaPhase* GetInstance();
    static cFpgaPhase* Existing();
    static void DeleteInstance();

    // The page base a write pointer designates: 0..126 -> 0, 127..254 ->
    // 128, 255..382 -> 256, 383..510 -> 384, 511 and above -> 0.
    static uint32_t PageBase(uint32_t writePointer);

    // Pointer, mask, sums and correlators back to zero (not the error count).
    void Init();
    // Reads the newest page when the pointer moved and updates the mask.
    // TRUE ON FAILURE (the pointer could not be read).
    [[nodiscard]] bool Poll();

    uint32_t GetPhaseMask() const { return mlMask; }
    uint64_t GetErrorCount() const { return mErrors; }
    const cPhaseCorrelation& Correlator(int pair) const { return mCorrelators[pair]; }

private:
    friend class cSingleton<cFpgaPhase>;
    cFpgaPhase();
    ~cFpgaPhase() = default;

    void ReadPage(uint32_t base);
    void UpdateMask();

    uint32_t mFirst[kPairs] = {};
    int32_t mCross[kPairs] = {};
    uint32_t mSecond[kPairs] = {};
    cPhaseCorrelation mCorrelators[kPairs];
    uint32_t mlMask = 0;
    uint32_t mlLastWp = 0;
    uint64_t mErrors = 0;
};

} // namespace cardd
