#pragma once
// One loudness histogram of 0.02 LU bins. Readings enter as bin indices;
// gated means and loudness-range percentiles come from the bin counts and the
// bin-centre powers of the board's power scale, so adding or removing a
// reading is O(1) whatever the window length.
//
// Bin 0 holds every reading below -70 LU (the absolute gate); bin i (1..4000)
// holds -70 + (i-1)*0.02 <= L < -70 + i*0.02, bin 4000 also everything above.
// A reading is thus represented by its bin centre: at most 0.01 LU off.

#include <cstdint>

class cPowerScale;

class Cbin
{
public:
    static constexpr uint16_t kMaxBinIndx = 4000;
    // The result of a gated mean that has nothing to average.
    static constexpr float kNoLoudness = -99.0f;

    explicit Cbin(const cPowerScale& scale);

    void Reset();

    // Bin of a loudness reading, in single precision as the logic's tables
    // were built; NaN and anything below -70 LU give 0.
    static uint16_t GetBinIndx(float LkfsValue);

    // Indices above 4000 count as 4000.
    void Increment(uint16_t BinIndx);
    // Removing from an empty histogram or bin prints "LOUD C ERR: ..." and
    // leaves the count at 0.
    void Decrement(uint16_t BinIndx);

    // Power mean of the readings in the gate's bin and above; -99 when none.
    float GetLoudnessLkfs(float GateInLkfs) const;

    // Spread in LU between the 10 % point (from below) and the 95 % point of
    // the readings in bins LowestBinIndx..4000; 0 when there are none.
    float GetLra(uint16_t LowestBinIndx) const;

    uint32_t GetNumBinnedValues() const { return NumBinnedValues; }
    uint32_t GetBinCount(uint16_t BinIndx) const;

private:
    // Count of readings in bins lowest..4000.
    uint32_t CountFrom(uint32_t lowest) const;
    uint32_t LowerPercentileBin(uint32_t lowest, uint32_t total) const;
    uint32_t UpperPercentileBin(uint32_t total) const;

    const cPowerScale* mpScale;
    uint32_t Bins[kMaxBinIndx + 1];
    uint32_t NumBinnedValues;
};
