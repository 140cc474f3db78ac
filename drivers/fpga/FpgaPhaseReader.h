#pragma once
// Channel-pair products of the phase ring (write pointer MAP 36) fed to 40
// correlators, one per pair of logic meters (2k, 2k+1), and the per-program
// mask of display pairs in negative correlation.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"
#include "PhaseCorrelation.h"
#include "Timer.h"

#include <cstdint>

class cFpgaPhaseReader : public cFpgaReg, public cFpgaSingleton<cFpgaPhaseReader>
{
public:
    static constexpr int kPairs = 40;
    static constexpr int kPrograms = 5;

    cFpgaPhaseReader();
    void Start();
    void Reset();
    [[nodiscard]] int Poll() { return Update(); }
    // ReadBlock, then the five masks; returns the read's failure.
    [[nodiscard]] int Update();
    // A pair whose words cannot be read is skipped (its correlator keeps its
    // history) and counted as an error, instead of feeding zeros.
    [[nodiscard]] int ReadBlock();
    void PrintState();

    // Offset of the phase bank a write pointer points behind.
    static uint32_t BankOffsetOf(uint32_t writePointer);
    uint32_t GetPhaseMask(int program) const;

    uint32_t muXX[kPairs] = {};
    int32_t miXY[kPairs] = {};
    uint32_t muYY[kPairs] = {};
    cPhaseCorrelation mCorrelators[kPairs];
    uint32_t muPhaseMask[kPrograms] = {};
    uint32_t muReadPos = 0;
    uint32_t muWritePtr = 0;
    uint32_t muNextRead = 0;
    uint32_t muMinWp = 0xFFFFFFFFu;
    uint32_t muMaxWp = 0;
    bool mbStarted = false;
    uint64_t muErrors = 0;
    cTimer mTimer;

    SITE_LOG_MEMBERS
};
