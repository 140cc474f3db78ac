#pragma once
// The records the menu's bar pictures are built from: the constant header
// of a concrete picture, a colour boundary and a scale or reference label.
// Levels are int16 hundredths of a dB (or LU) relative to the picture's
// reference; a table entry of kLevelAbove lies above every level and a level
// of kLevelNone below every table.

#include <QColor>

#include <cstdint>

namespace touchdeck {

constexpr int16_t kLevelAbove = 9900;
constexpr int16_t kLevelNone = -9900;
// Lookup entries a picture holds (rows 0..240); the row colours cover them
// all.
constexpr int kLevelTableSize = 241;
constexpr int kMaxMeterLabels = 16;
constexpr int kMaxBoundaries = 5;
constexpr int kMaxMovements = 16;
constexpr int kLabelChars = 3;

struct MeterPictureHeader
{
    int16_t width;
    int16_t height;
    int16_t topMargin;
    int16_t bottomMargin;
    int16_t gapUnit;
    int16_t meterCount;
    int32_t labelsRight; // 1: scale labels right, reference labels left
};

struct MeterBoundary_s
{
    int16_t level;
    int16_t index; // the level's row in the lookup table
    QColor colour;
};

struct MeterLabel_s
{
    int16_t level;
    int16_t row; // counted from the top of the scale
    char text[kLabelChars + 1];
};

} // namespace touchdeck
