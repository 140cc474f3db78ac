#pragma once
// The peak marker: a short bar (rows / 50 pixels high) hanging from the
// level's row, in the colour of the zone that holds the level.

#include "meters/ColorBound.h"
#include "meters/MeterDraw.h"

#include <cstdint>

class QPainter;

class PeakIndicator : public meterDraw
{
public:
    void ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour);
    void ColorBoundaryClear();
    // Above every zone the marker sits at the top of the last zone; with no
    // zones nothing is drawn.
    void Draw(QPainter& painter) const;

    float mfLevelRow = 156.0f;
    uint16_t muRows = 157;
    ColorBoundList mZones;
};
