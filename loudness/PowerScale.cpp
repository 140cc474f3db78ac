/*
 * Converts between block powers and loudness for one board, with a table of bin-centre powers
 * filled once at construction.
 */
#include "PowerScale.h"

#include <cmath>

namespace {

// Half a bin (0.01 LU) plus the loudness offset, as the logic's tables have it.
constexpr double kBinCenterOffset = 0.7073999997764826;

} // namespace

cPowerScale::cPowerScale(double k, double c) : mK(k), mC(c)
{
    InitBinCenters();
}

double cPowerScale::LoudnessOf(double power) const
{
    return 10.0 * std::log10(power) - mC - kLoudnessOffset;
}

void cPowerScale::InitBinCenters()
{
    BinCenters[0] = 0;
    for (uint32_t i = 1; i < kNumBins; ++i) {
        // Bins are 0.02 LU wide from -70 up: bin 1 is centred at -69.99 LU and bin 4000 at 9.99,
        // each raised by the 0.6974 that LoudnessOf takes off again.
        const double e = (i - 1) * 0.02 - 70.0 + kBinCenterOffset;
        const double power = e < 0.0 ? mK / std::pow(10.0, -e / 10.0) : mK * std::pow(10.0, e / 10.0);
        BinCenters[i] = static_cast<uint64_t>(power);
    }
}

const cPowerScale& cPowerScale::Card()
{
    static const cPowerScale scale(kCardK, kCardC);
    return scale;
}

const cPowerScale& cPowerScale::MainBoard()
{
    static const cPowerScale scale(kMainBoardK, kMainBoardC);
    return scale;
}
