/*
 * Keeps a count per loudness bin and works out means and percentiles by scanning those counts.
 * Callers turn a reading into an index with GetBinIndx, add it with Increment and later take it
 * out by passing the same index to Decrement. Scans cost the same however many readings are held.
 */
#include "Bin.h"

#include "PowerScale.h"
#include "WideSum.h"

#include <cmath>
#include <cstdio>
#include <cstring>

Cbin::Cbin(const cPowerScale& scale) : mpScale(&scale)
{
    Reset();
}

void Cbin::Reset()
{
    std::memset(Bins, 0, sizeof(Bins));
    NumBinnedValues = 0;
}

uint16_t Cbin::GetBinIndx(float LkfsValue)
{
    // -70.0 gives x = 0 and bin 1; -69.97 gives x of about 1.5 and bin 2.
    const float x = (LkfsValue + 70.0f) / 0.02f;
    if (std::isnan(x) || x < 0.0f)
        return 0;
    // Tested before the cast, since converting a float beyond the range of uint16_t is undefined.
    // Positive infinity also ends here.
    if (x + 1.0f >= static_cast<float>(kMaxBinIndx + 1))
        return kMaxBinIndx;
    return static_cast<uint16_t>(x + 1.0f);
}

void Cbin::Increment(uint16_t BinIndx)
{
    const uint16_t i = BinIndx > kMaxBinIndx ? kMaxBinIndx : BinIndx;
    ++NumBinnedValues;
    ++Bins[i];
}

void Cbin::Decrement(uint16_t BinIndx)
{
    const uint16_t i = BinIndx > kMaxBinIndx ? kMaxBinIndx : BinIndx;
    if (NumBinnedValues == 0) {
        std::printf("LOUD C ERR: ");
        std::printf("Tried to decrement when bins are empty.\n");
    } else {
        --NumBinnedValues;
    }
    if (Bins[i] == 0) {
        std::printf("LOUD C ERR: ");
        std::printf("Tried to decrement bin %d when it was empty.\n", i);
    } else {
        --Bins[i];
    }
}

uint32_t Cbin::GetBinCount(uint16_t BinIndx) const
{
    return BinIndx > kMaxBinIndx ? 0 : Bins[BinIndx];
}

float Cbin::GetLoudnessLkfs(float GateInLkfs) const
{
    if (NumBinnedValues == 0)
        return kNoLoudness;
    // 72000 readings of up to 2^63 each: a 64-bit sum could wrap.
    cWideSum sum;
    uint32_t n = 0;
    for (uint32_t i = GetBinIndx(GateInLkfs); i <= kMaxBinIndx; ++i) {
        n += Bins[i];
        sum.AddProduct(Bins[i], mpScale->BinCenter(i));
    }
    // The count is tested first, so no mean is taken over zero readings.
    if (n == 0 || sum.Below(n))
        return kNoLoudness;
    const uint64_t mean = sum.MeanOver(n);
    return static_cast<float>(mpScale->LoudnessOf(static_cast<double>(mean)));
}

uint32_t Cbin::CountFrom(uint32_t lowest) const
{
    uint32_t n = 0;
    for (uint32_t i = lowest; i <= kMaxBinIndx; ++i)
        n += Bins[i];
    return n;
}

// Bin 0 adds to the running count but is not itself returned. With 50 readings the fifth from
// below gives 500 / 50 = 10 and ends the scan.
uint32_t Cbin::LowerPercentileBin(uint32_t lowest, uint32_t total) const
{
    uint64_t accumulated = 0;
    for (uint32_t i = lowest; i <= kMaxBinIndx; ++i) {
        accumulated += Bins[i];
        if (i != 0 && total != 0 && accumulated * 100 / total >= 10)
            return i;
    }
    return 0;
}

// Walks down from the top until 5 % is covered: with 40 readings, the second from above gives 200
// / 40 = 5.
uint32_t Cbin::UpperPercentileBin(uint32_t total) const
{
    uint64_t accumulated = 0;
    for (uint32_t i = kMaxBinIndx; i > 0; --i) {
        accumulated += Bins[i];
        if (total != 0 && accumulated * 100 / total >= 5)
            return i;
    }
    return 0;
}

float Cbin::GetLra(uint16_t LowestBinIndx) const
{
    if (NumBinnedValues == 0)
        return 0.0f;
    const uint32_t total = CountFrom(LowestBinIndx);
    const uint32_t lower = LowestBinIndx > kMaxBinIndx ? 0 : LowerPercentileBin(LowestBinIndx, total);
    const uint32_t upper = UpperPercentileBin(total);
    // Bins 2000 and 2500 give 500 * 0.02 = 10 LU.
    return static_cast<float>(static_cast<int32_t>(upper) - static_cast<int32_t>(lower)) * 0.02f;
}
