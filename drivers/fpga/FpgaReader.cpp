/*
 * Copies energy and peak of the 80 logic meters out of the measurement memory and combines them
 * per program. Init comes first because it also clears weights and enable bits; SetMeterWeight
 * then switches channels on. Poll refreshes only the raw meter values, so SumProgram has to follow
 * it before GetProgramSum and GetProgramPeak show the new block. SumProgram replaces the earlier
 * result and does not add to it.
 */
#include "FpgaReader.h"

#include "FpgaMatrix.h"
#include "FpgaMemoryWindow.h"

#include <cstdio>
#include <cstring>

Logger* cFpgaReader::mpLogger = nullptr;
LogLevel_e cFpgaReader::mLogLevel = MsgLevel_Warn;

namespace {
// The energy words come from the logic: a loud block times a weight above 1,
// or the sum of several, can leave 64 bits. They stay at the largest value
// instead of wrapping to a quiet one (or converting out of range).
uint64_t WeightedEnergy(uint64_t energy, double weight)
{
    const double product = double(energy) * weight;
    // The limit is 2^64, which a double holds exactly. Products at or above it cannot be converted
    // to 64 bits, so they are caught before the cast.
    return product >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(product);
}

// The room left above a is compared with b before adding, so the test itself cannot overflow.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }
} // namespace

cFpgaReader::cFpgaReader() { mpLogger = Logger::GetInstance(); }

void cFpgaReader::Init()
{
    muReadPos = muWritePtr = muNextRead = 0;
    muErrors = 0;
    std::memset(muEnergy, 0, sizeof muEnergy);
    std::memset(muPeak, 0, sizeof muPeak);
    std::memset(muSum, 0, sizeof muSum);
    std::memset(muProgramPeak, 0, sizeof muProgramPeak);
    std::memset(muEnabled, 0, sizeof muEnabled);
    std::memset(mdWeights, 0, sizeof mdWeights);
    mTimer.Start();
}

int cFpgaReader::Poll() { return ReadBlock(); }

uint32_t cFpgaReader::BankOf(uint32_t w)
{
    // Pointers 80 to 207 give bank 1 and 848 to 975 give bank 7. Below 80 and from 976 on the ring
    // wraps to bank 0.
    if (w < 80 || w >= 976)
        return 0;
    return (w - 80) / 128 + 1;
}

int cFpgaReader::ReadBlock()
{
    uint32_t w = 0;
    if (ReadWord(35, &w) != 0) {
        ++muErrors;
        return 1;
    }
    muReadPos = muWritePtr;
    // With an unmoved pointer the energies and peaks of the last block stay in place and the call
    // succeeds.
    if (w == muWritePtr)
        return 0;
    muWritePtr = w;
    const uint32_t base = 256u * BankOf(w);
    bool failed = false;
    for (uint32_t i = 0; i < uint32_t(kMeters); ++i) {
        uint32_t peak = 0, high = 0, low = 0;
        // Peaks lie 0x800 above the energies, which take two words each. Pointer 300 gives bank 2
        // and base 512, so meter 5 has its peak at 2565 and its energy at 522 and 523.
        int rc = FpgaReadMeasureWord(0x800u + base + i, &peak);
        rc |= FpgaReadMeasureWord(base + 2 * i, &high);
        rc |= FpgaReadMeasureWord(base + 2 * i + 1, &low);
        if (rc != 0) {
            failed = true;
            // A meter that fails keeps its previous energy and peak while the others are still
            // updated. The error count rises once per block, however many meters failed.
            continue;
        }
        // The high word is widened before the shift so that its bits are not lost: high 1 and low
        // 2 give 4294967298.
        muEnergy[i] = uint64_t(high) << 32 | low;
        muPeak[i] = peak;
    }
    if (failed) {
        ++muErrors;
        return 1;
    }
    return 0;
}

void cFpgaReader::SetMeterWeight(int meterNo, uint32_t program, float weight)
{
    if (program >= uint32_t(kPrograms) || meterNo < 1 || meterNo > 16)
        return;
    mdWeights[program][meterNo - 1] = double(weight);
    // Meter 1 uses bit 0. The bit is set even for weight 0, so such a channel still takes part in
    // the program's peak.
    muEnabled[program] |= 1u << (meterNo - 1);
}

void cFpgaReader::ClearProgramWeights(uint32_t program)
{
    if (program >= uint32_t(kPrograms))
        return;
    for (int i = 0; i < 16; ++i)
        if (muEnabled[program] & (1u << i))
            mdWeights[program][i] = 0.0;
    muEnabled[program] = 0;
}

void cFpgaReader::ResetProgram(uint32_t program)
{
    if (program >= uint32_t(kPrograms))
        return;
    muSum[program] = 0;
    muProgramPeak[program] = 0;
    // The weights stay stored but have no effect until SetMeterWeight enables their channels
    // again, which also overwrites them.
    muEnabled[program] = 0;
}

void cFpgaReader::RestartProgram(uint32_t program)
{
    if (program >= uint32_t(kPrograms))
        return;
    muSum[program] = 0;
    muProgramPeak[program] = 0;
}

void cFpgaReader::SumProgram(int p)
{
    if (p < 0 || p >= kPrograms)
        return;
    uint64_t sum = 0;
    uint32_t peak = 0;
    for (int i = 0; i < 16; ++i) {
        const int n = 16 * p + i;
        if (n > 79)
            break;
        const int m = DispMtrs2FpgaMtrs()[n] & 0xFF;
        // Slots without a logic meter or without their enable bit add neither energy nor peak.
        if (m >= kMeters || (muEnabled[p] & (1u << i)) == 0)
            continue;
        // Only positive weights add energy, which also keeps negative products away from the
        // unsigned conversion. The peak below is taken unweighted.
        if (mdWeights[p][i] > 0.0)
            sum = SaturatingAdd(sum, WeightedEnergy(muEnergy[m], mdWeights[p][i]));
        if (muPeak[m] > peak)
            peak = muPeak[m];
    }
    muSum[p] = sum;
    muProgramPeak[p] = peak;
}

uint64_t cFpgaReader::GetProgramSum(int program) const
{
    return program >= 0 && program < kPrograms ? muSum[program] : 0;
}

uint32_t cFpgaReader::GetProgramPeak(int program) const
{
    return program >= 0 && program < kPrograms ? muProgramPeak[program] : 0;
}

void cFpgaReader::PrintState()
{
    std::printf("\nFPGA Reader state: Wr 0x%x Rd 0x%x RdNext 0x%x Err %llu\n", muWritePtr, muReadPos, muNextRead,
                static_cast<unsigned long long>(muErrors));
}

void cFpgaReader::PrintWeights(uint32_t program)
{
    // The range check protects the table lookups; meters are printed counting from 1, as
    // SetMeterWeight takes them.
    if (program >= uint32_t(kPrograms))
        return;
    for (int i = 0; i < 16; ++i)
        std::printf("LU Scr %s Meter no. %2d/%2d --> W %f \n", (muEnabled[program] & (1u << i)) ? "***" : "", i + 1,
                    int(program), mdWeights[program][i]);
}
