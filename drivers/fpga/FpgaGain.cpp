/*
 * Turns a decibel gain into the logic's linear word, clamped at both ends so it fits 16 bits.
 */
#include "FpgaGain.h"

#include <cmath>

uint16_t FpgaGainFromDb(double dB)
{
    constexpr double kMax = 32613.0;
    if (!(dB > -70.0)) // NaN counts as silence
        return 0;
    if (dB >= 12.0)
        return uint16_t(kMax);
    // -6 dB gives 0.50119 * 8192 = 4105.7, which rounds to 4106.
    double word = std::round(std::pow(10.0, dB / 20.0) * 8192.0);
    return uint16_t(word > kMax ? kMax : word);
}
