/*
 * Follows the phase write pointer, feeds each new page of sums to the correlators and keeps a bit
 * mask of the display pairs that are out of phase. Poll drives it all: pointer, then page if it
 * moved, then mask. The mask depends on the meter map held by cFpgaMeters, which creating this
 * object clears.
 */
#include "cardservice/FpgaPhase.h"

#include "cardservice/CreationError.h"

#include "cardservice/FpgaMeters.h"
#include "Singleton.h"

#include <cstdio>

namespace cardd {

cFpgaPhase* cFpgaPhase::GetInstance()
{
    return cSingleton<cFpgaPhase>::GetOrCreate([] { return new cFpgaPhase(); }, PrintCreationException);
}

cFpgaPhase* cFpgaPhase::Existing() { return cSingleton<cFpgaPhase>::Existing(); }
void cFpgaPhase::DeleteInstance() { cSingleton<cFpgaPhase>::Delete(); }

cFpgaPhase::cFpgaPhase() : cFpgaReg(cFpgaCore::kMeasurementBase)
{
    mpLogger = Logger::GetInstance();
    cFpgaMeters::ClearMeterMap();
    Init();
}

uint32_t cFpgaPhase::PageBase(uint32_t writePointer)
{
    if (writePointer <= 126)
        return 0;
    if (writePointer <= 254)
        return 128;
    if (writePointer <= 382)
        return 256;
    if (writePointer <= 510)
        return 384;
    return 0;
}

void cFpgaPhase::Init()
{
    // With 0 as the last pointer, a first reading of 0 counts as unmoved and no page is read.
    mlLastWp = 0;
    mlMask = 0;
    for (int i = 0; i < kPairs; ++i) {
        mFirst[i] = 0;
        mCross[i] = 0;
        mSecond[i] = 0;
        mCorrelators[i].Reset();
    }
}

void cFpgaPhase::ReadPage(uint32_t base)
{
    for (int i = 0; i < kPairs; ++i) {
        // The 40 pairs take 120 entries, which fit the 128 between page bases. Pair 39 of page 384
        // starts at 0x1000 + 384 + 117 = 0x11F5.
        const uint32_t entry = kPhaseEntries + base + 3u * static_cast<uint32_t>(i);
        uint32_t word = 0;
        // A sum whose access fails counts as 0.
        mFirst[i] = ReadEntry(entry, word) ? word : 0;
        // The cross sum is signed: a word of 0xFFFFFFFF counts as -1.
        mCross[i] = ReadEntry(entry + 1, word) ? static_cast<int32_t>(word) : 0;
        mSecond[i] = ReadEntry(entry + 2, word) ? word : 0;
        mCorrelators[i].Add(static_cast<double>(mFirst[i]), static_cast<double>(mCross[i]),
                            static_cast<double>(mSecond[i]));
    }
}

void cFpgaPhase::UpdateMask()
{
    for (int j = 0; j < kDisplayPairs; ++j) {
        // The even meter's entry alone selects the logic pair: display pair 1 looks up entry 2,
        // and a logic meter of 7 there means correlator 3.
        const int e = cFpgaMeters::LogicMeterOf(cFpgaMeters::MapEntry(2 * j));
        if (e < 0)
            continue; // an unmapped pair keeps its bit
        if (mCorrelators[e / 2].Correlation() < kOutOfPhase)
            mlMask |= 1u << j;
        else
            mlMask &= ~(1u << j);
    }
}

bool cFpgaPhase::Poll()
{
    uint32_t wp = 0;
    const bool failed = !ReadWord(kPhaseWpReg, wp);
    if (failed) {
        std::printf("Failed to read regs @ FPGA_PHASE_WR_PTR ...\n");
        std::fflush(stdout);
        ++mErrors;
    } else if (wp != mlLastWp) {
        mlLastWp = wp;
        ReadPage(PageBase(wp));
    }
    // Runs even when the pointer failed or stood still, so a changed meter map still reaches the
    // mask.
    UpdateMask();
    return failed;
}

} // namespace cardd
