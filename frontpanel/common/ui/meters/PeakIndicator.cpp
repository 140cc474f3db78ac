/*
 * Keeps the colour zones and draws the marker as an offset upwards from miY, which is thus the
 * bar's lower edge.
 */
#include "meters/PeakIndicator.h"

#include <QPainter>

void PeakIndicator::ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour)
{
    mZones.Add(level, uint16_t(row), colour);
}

void PeakIndicator::ColorBoundaryClear()
{
    mZones.Clear();
}

void PeakIndicator::Draw(QPainter& painter) const
{
    if (mZones.miCount == 0)
        return;
    const int markerHeight = muRows / 50;
    int top = 0;
    const ColorBound_t* zone = nullptr;
    // Rows grow downwards, so the first zone whose row is smaller than the level's wins; level row
    // 100 of 157 gives an offset of 57.
    for (int i = 0; i < mZones.miCount; ++i) {
        if (mfLevelRow > float(mZones.mBounds[i].Row)) {
            zone = &mZones.mBounds[i];
            top = int(float(muRows) - mfLevelRow);
            break;
        }
    }
    if (zone == nullptr) {
        zone = &mZones.mBounds[mZones.miCount - 1];
        top = int(muRows) - int(zone->Row);
    }
    painter.fillRect(miX + 2, miY - top, miWidth - 2, markerHeight, zone->Colour);
}
