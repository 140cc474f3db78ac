#pragma once
// The colour zones of a bar meter: each zone's colour fills the bar from the
// previous bound's row (the bottom for the first) up to its own row.

#include <QColor>

#include <cstdint>

struct ColorBound_t
{
    int16_t Level = 0; // hundredths of a dB relative to the scale's reference
    uint16_t Row = 0;
    QColor Colour;
};

constexpr int kMaxColorBounds = 5;

// Up to five bounds in order from the bottom.
struct ColorBoundList
{
    // Appends a bound; a sixth is a programming error that stops the program
    // ("NumColorBounds <= 5").
    void Add(int16_t level, uint16_t row, const QColor& colour);
    void Clear() { miCount = 0; }

    int16_t miCount = 0;
    ColorBound_t mBounds[kMaxColorBounds];
};
