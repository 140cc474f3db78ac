#include "meters/PeakIndicator.h"

#include <QPainter>

void PeakIndicator::ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour)
{
    if (miNumColorBounds >= kMaxColorBounds)
        FailColorBoundLimit();
    mColorBounds[miNumColorBounds++] = ColorBound_t{level, uint16_t(row), colour};
}

void PeakIndicator::ColorBoundaryClear()
{
    miNumColorBounds = 0;
}

void PeakIndicator::Draw(QPainter& painter) const
{
    if (miNumColorBounds == 0)
        return;
    const int markerHeight = muRows / 50;
    int top = 0;
    const ColorBound_t* zone = nullptr;
    for (int i = 0; i < miNumColorBounds; ++i) {
        if (mfLevelRow > float(mColorBounds[i].Row)) {
            zone = &mColorBounds[i];
            top = int(float(muRows) - mfLevelRow);
            break;
        }
    }
    if (zone == nullptr) {
        zone = &mColorBounds[miNumColorBounds - 1];
        top = int(muRows) - int(zone->Row);
    }
    painter.fillRect(miX + 2, miY - top, miWidth - 2, markerHeight, zone->Colour);
}
