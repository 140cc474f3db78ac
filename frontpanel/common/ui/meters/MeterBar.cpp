/*
 * Draws one channel's level bar as stacked colour zones, and the frame that marks it as selected.
 * The zones must be added from the bottom of the scale upwards, since Draw remembers only the
 * height filled so far and stops at the zone that holds the level.
 */
#include "meters/MeterBar.h"

#include "style/SystemColor.h"

#include <QPainter>
#include <QPen>

MeterBar::MeterBar()
    : mWhite(cSysColor::GetColor(QStringLiteral("White")))
    , mBlue(cSysColor::GetColor(QStringLiteral("Blue")))
{
}

void MeterBar::ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour)
{
    mZones.Add(level, uint16_t(row), colour);
}

void MeterBar::ColorBoundaryClear()
{
    mZones.Clear();
}

void MeterBar::Draw(QPainter& painter) const
{
    int covered = 0;
    for (int i = 0; i < mZones.miCount; ++i) {
        const ColorBound_t& bound = mZones.mBounds[i];
        const bool reached = mfLevelRow <= float(bound.Row);
        // Heights count up from the bottom edge while rows count down: with 157 rows, a zone
        // ending at row 40 is 117 pixels high, and a level at row 60 stops its fill at 97.
        const int top = reached ? int(muRows) - int(bound.Row) : int(float(muRows) - mfLevelRow);
        if (top > covered)
            painter.fillRect(miX + 2, miY - top, miWidth - 2, top - covered, bound.Colour);
        if (!reached)
            return;
        covered = top;
    }
}

void MeterBar::DrawMeterSelection(QPainter& painter) const
{
    painter.setPen(QPen(SelectionColour(), qreal(mfSelectionLineWidth)));
    const int top = miY - miHeight - 7;
    const int bottom = miY + 2;
    const int right = miX + miWidth;
    painter.drawLine(miX + 1, bottom, miX + 1, top);
    painter.drawLine(miX + 2, top, right, top);
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(miX + 2, bottom, right, bottom);
}
