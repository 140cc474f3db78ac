#pragma once
// The definitions the loudness tests hold the engine and the programs to,
// written out rather than taken from the engine (cPowerScale), so that a
// wrong constant there shows as wrong readings: each board's logic delivers
// block powers P of loudness L = 10*log10(P) - C - 0.6974, C its own.

#include <cmath>
#include <cstdint>
#include <vector>

constexpr double kCardScaleC = 152.6905962;
constexpr double kMainBoardScaleC = 151.1937805;
constexpr double kLoudnessOffset = 0.6974;

// The block power of a loudness on the analysis card's scale.
inline uint64_t CardPower(double loudness)
{
    return static_cast<uint64_t>(std::llround(std::pow(10.0, (loudness + kCardScaleC + kLoudnessOffset) / 10.0)));
}

// The block power of a loudness on the main board's scale.
inline uint64_t MainBoardPower(double loudness)
{
    return static_cast<uint64_t>(
        std::llround(std::pow(10.0, (loudness + kMainBoardScaleC + kLoudnessOffset) / 10.0)));
}

// Loudness of a mean of powers given as loudness values (the definition of a
// power mean, independent of the histogram).
inline double PowerMean(const std::vector<double>& loudness)
{
    double sum = 0.0;
    for (double l : loudness)
        sum += std::pow(10.0, l / 10.0);
    return 10.0 * std::log10(sum / loudness.size());
}
