#pragma once
// The colour-segment boundaries of one meter scale, in hundredths of a dB
// relative to the scale's reference: where red, yellow and green begin.
// Every level starts at -99 (no boundary set). The green level does not
// change drawing: the green segment always starts at the bottom of a bar.

#include <cstdint>

namespace touchdeck {

class cScaleColorBoundary
{
public:
    static constexpr int16_t kUnset = -99;

    explicit cScaleColorBoundary(int32_t scale = 0)
        : miScale(scale)
    {
    }

    int16_t miRed = kUnset;
    int16_t miYellow = kUnset;
    int16_t miGreen = kUnset;
    int32_t miScale;
};

} // namespace touchdeck
