#pragma once
// Energy blocks of the sample ring in the measurement memory (write pointer
// MAP 35), summed per program with the loudness channel weights.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"
#include "Timer.h"

#include <cstdint>

class cFpgaReader : public cFpgaReg, public cFpgaSingleton<cFpgaReader>
{
public:
    static constexpr int kMeters = 80;
    static constexpr int kPrograms = 5;

    cFpgaReader();
    void Init();
    // 0 when nothing new or the block was read, 1 on failure.
    [[nodiscard]] int Poll();
    [[nodiscard]] int ReadBlock();
    // meterNo 1-16; other numbers and program > 4 are ignored.
    void SetMeterWeight(int meterNo, uint32_t program, float weight);
    void ClearProgramWeights(uint32_t program);
    void ResetProgram(uint32_t program);
    // Restarts the program's accumulation (its power and peak), keeping its
    // weights.
    void RestartProgram(uint32_t program);
    void SumProgram(int program);
    void PrintState();
    void PrintWeights(uint32_t program);

    // The sample-ring bank a write pointer points behind (0-7).
    static uint32_t BankOf(uint32_t writePointer);

    uint64_t GetProgramSum(int program) const;
    uint32_t GetProgramPeak(int program) const;
    uint64_t GetErrorCount() const { return muErrors; }

    uint32_t muReadPos = 0;
    uint32_t muWritePtr = 0;
    uint32_t muNextRead = 0;
    uint64_t muErrors = 0;
    cTimer mTimer;
    uint64_t muEnergy[kMeters] = {};
    uint32_t muPeak[kMeters] = {};
    uint64_t muSum[kPrograms] = {};
    uint32_t muProgramPeak[kPrograms] = {};
    uint32_t muEnabled[kPrograms] = {};
    double mdWeights[kPrograms][16] = {};

    SITE_LOG_MEMBERS
};
