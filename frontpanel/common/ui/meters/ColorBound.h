#pragma once
// One colour zone of a bar meter: the zone's colour fills the bar from the
// previous bound's row (the bottom for the first) up to this row.

#include <QColor>

#include <cstdint>

struct ColorBound_t
{
    int16_t Level = 0; // hundredths of a dB relative to the scale's reference
    uint16_t Row = 0;
    QColor Colour;
};

constexpr int kMaxColorBounds = 5;

// Stops the program: a sixth colour bound is a programming error.
[[noreturn]] void FailColorBoundLimit();
