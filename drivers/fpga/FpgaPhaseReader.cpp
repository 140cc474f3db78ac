/*
 * Turns the products of the phase ring into one mask of negatively correlated display pairs per
 * program. Update lets ReadBlock feed the correlators when the write pointer has moved, then works
 * out the masks from them, even if no new block came. Start rewinds the pointers and error count
 * and calls Reset, which clears products, correlators and masks but leaves the pointers alone.
 */
#include "FpgaPhaseReader.h"

#include "FpgaMatrix.h"
#include "FpgaMemoryWindow.h"

#include <cstdio>

Logger* cFpgaPhaseReader::mpLogger = nullptr;
LogLevel_e cFpgaPhaseReader::mLogLevel = MsgLevel_Warn;

cFpgaPhaseReader::cFpgaPhaseReader()
{
    mpLogger = Logger::GetInstance();
    for (cPhaseCorrelation& c : mCorrelators)
        c.Reset();
}

void cFpgaPhaseReader::Start()
{
    muReadPos = muWritePtr = muNextRead = 0;
    muErrors = 0;
    for (uint32_t& m : muPhaseMask)
        m = 0;
    mbStarted = true;
    mTimer.Start();
    Reset();
}

void cFpgaPhaseReader::Reset()
{
    for (int k = 0; k < kPairs; ++k) {
        muXX[k] = muYY[k] = 0;
        miXY[k] = 0;
        mCorrelators[k].Reset();
    }
    for (uint32_t& m : muPhaseMask)
        m = 0;
}

uint32_t cFpgaPhaseReader::BankOffsetOf(uint32_t w)
{
    // Banks are 128 words apart and hold 120 used words, three for each of 40 pairs. Pointer 200
    // gives offset 128; pointers above 510 give 0.
    if (w <= 126)
        return 0;
    if (w <= 254)
        return 128;
    if (w <= 382)
        return 256;
    if (w <= 510)
        return 384;
    return 0;
}

int cFpgaPhaseReader::ReadBlock()
{
    uint32_t w = 0;
    if (ReadWord(36, &w) != 0) {
        ++muErrors;
        return 1;
    }
    if (w < muMinWp)
        muMinWp = w;
    if (w > muMaxWp)
        muMaxWp = w;
    muReadPos = muWritePtr;
    // An unmoved pointer means no new block; adding the same products again would count them twice
    // in the correlators.
    if (w == muWritePtr)
        return 0;
    muWritePtr = w;
    const uint32_t base = 4096u + BankOffsetOf(w);
    for (uint32_t k = 0; k < uint32_t(kPairs); ++k) {
        uint32_t xx = 0, xy = 0, yy = 0;
        // With pointer 200 the base is 4224, so pair 2 is read from words 4230, 4231 and 4232.
        int rc = FpgaReadMeasureWord(base + 3 * k, &xx);
        rc |= FpgaReadMeasureWord(base + 3 * k + 1, &xy);
        rc |= FpgaReadMeasureWord(base + 3 * k + 2, &yy);
        if (rc != 0) {
            ++muErrors;
            continue;
        }
        muXX[k] = xx;
        // The cross product can be negative, so its word is taken as signed, unlike the two
        // others.
        miXY[k] = int32_t(xy);
        muYY[k] = yy;
        mCorrelators[k].AddSample(double(xx), double(int32_t(xy)), double(yy));
    }
    return 0;
}

int cFpgaPhaseReader::Update()
{
    int rc = ReadBlock();
    if (rc != 0)
        return rc;
    for (int p = 0; p < kPrograms; ++p) {
        for (int j = 0; j < 8; ++j) {
            // Only the even slot of a display pair is looked up, and its meter picks the
            // correlator: meter 12 or 13 gives correlator 6.
            const int m = DispMtrs2FpgaMtrs()[16 * p + 2 * j] & 0xFF;
            if (m > 79)
                continue;
            const double c = mCorrelators[m / 2].GetCorrelation();
            // The bit is set only below -0.25; exactly -0.25 clears it.
            if (c < -0.25)
                muPhaseMask[p] |= 1u << j;
            else
                muPhaseMask[p] &= ~(1u << j);
        }
    }
    return 0;
}

uint32_t cFpgaPhaseReader::GetPhaseMask(int program) const
{
    return program >= 0 && program < kPrograms ? muPhaseMask[program] : 0;
}

void cFpgaPhaseReader::PrintState()
{
    std::printf("\nFPGA Phase Reader state: Wr 0x%x Rd 0x%x RdNext 0x%x Err %llu\n", muWritePtr, muReadPos, muNextRead,
                static_cast<unsigned long long>(muErrors));
}
