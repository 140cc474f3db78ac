#pragma once
// The power scale of one board's loudness logic: the logic delivers 100 ms
// block powers P whose loudness is L = 10*log10(P) - C - 0.6974 (LU/LKFS).
// K is the power of 0 LU + 0.6974 on that scale and fills the table of
// histogram bin-centre powers. Each loudness program builds one scale for its
// board; the engine's histograms and calculator read it and never change it.

#include <cstdint>

class cPowerScale
{
public:
    // Analysis card and main board (K, C) pairs.
    static constexpr double kCardK = 1857398385681617.0;
    static constexpr double kCardC = 152.6905962;
    static constexpr double kMainBoardK = 1316370223728999.0;
    static constexpr double kMainBoardC = 151.1937805;

    // Offset of the loudness formula, shared by both boards.
    static constexpr double kLoudnessOffset = 0.6974;

    static constexpr uint32_t kNumBins = 4001;

    cPowerScale(double k, double c);

    // Loudness of a power on this scale; the caller makes sure power > 0.
    double LoudnessOf(double power) const;

    double GetK() const { return mK; }
    double GetC() const { return mC; }

    // Power of the centre of bin i (0 for bin 0 and for i >= kNumBins).
    uint64_t BinCenter(uint32_t i) const { return i < kNumBins ? BinCenters[i] : 0; }

    static const cPowerScale& Card();
    static const cPowerScale& MainBoard();

private:
    void InitBinCenters();

    double mK;
    double mC;
    uint64_t BinCenters[kNumBins];
};
