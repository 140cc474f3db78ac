/*
 * Paints one bar by difference: SetRows stores the wanted rows, and a draw compares them with the
 * rows drawn last, repaints what lies between and then records the wanted rows as drawn. The
 * painter is borrowed for the length of one draw.
 */
#include "MeterMovementBase.h"

#include <QPainter>

#include <algorithm>

namespace touchdeck {

MeterMovementBase::MeterMovementBase(QObject* parent)
    : QObject(parent)
{
}

void MeterMovementBase::SetGeometry(int x, int y, int width, int height)
{
    miLeft = x;
    miRight = x + width - 1;
    miTop = y;
    // Not reduced by one, since rows 0 to height need height + 1 lines: with y 20 and height 200,
    // row 0 lies at 220 and row 200 at 20.
    miBottom = y + height;
}

void MeterMovementBase::SetTables(const int16_t* table, int count, const MeterBoundary_s* boundaries,
                                  int boundaryCount, const QColor* rowColours)
{
    mpTable = table;
    miCount = std::clamp(count, 0, kLevelTableSize);
    mpBoundaries = boundaries;
    miBoundaryCount = boundaryCount;
    mpRowColours = rowColours;
}

int16_t MeterMovementBase::ClampRow(int row) const
{
    // The inner max keeps the upper bound at 0 for an empty table; std::clamp requires it not to
    // be below the lower one.
    return static_cast<int16_t>(std::clamp(row, 0, std::max(miCount - 1, 0)));
}

void MeterMovementBase::SetRows(int16_t peakRow, int16_t levelRow)
{
    miPeak = ClampRow(peakRow);
    miLevel = ClampRow(levelRow);
}

QColor MeterMovementBase::RowColour(int row) const
{
    if (mpRowColours == nullptr || row < 0 || row >= kLevelTableSize)
        return Qt::black;
    return mpRowColours[row];
}

void MeterMovementBase::Line(int row, const QColor& colour)
{
    mpPainter->setPen(colour);
    mpPainter->drawLine(miLeft, miBottom - row, miRight, miBottom - row);
}

void MeterMovementBase::Draw(QPainter* painter)
{
    if (miLevel == miDrawnLevel && miPeak == miDrawnPeak)
        return;
    mpPainter = painter;
    DrawChange();
}

void MeterMovementBase::ForceDraw(QPainter* painter)
{
    if (miLevel == 0) {
        miDrawnLevel = 0;
        miLevel = ClampRow(miCount - 1);
    }
    mpPainter = painter;
    DrawChange();
}

void MeterMovementBase::DrawChange()
{
    if (mpPainter == nullptr)
        return;
    // The old peak marker above the old level.
    const int p = miDrawnPeak;
    if (p > 0 && miDrawnLevel < p)
        Line(p, Qt::black);
    // The marker's two rows are tested apart: with the old peak at 10 and the level at 9, row 10
    // is erased here and row 9 is left to the loops below.
    if (p - 1 > 0 && miDrawnLevel < p - 1)
        Line(p - 1, Qt::black);
    // A falling (or unchanged) level: erase down to the new top, included.
    for (int r = miDrawnLevel; r >= miLevel; --r)
        Line(r, Qt::black);
    // A rising (or unchanged) level: paint up to the new top, included.
    for (int r = std::max<int>(miDrawnLevel, 1); r <= miLevel; ++r)
        Line(r, RowColour(r));
    // Drawn last, so that erasing a fallen level cannot wipe the marker. A peak of 1 gets none, as
    // its second row would be row 0.
    if (miPeak >= 2) {
        const QColor colour = RowColour(miPeak);
        Line(miPeak, colour);
        Line(miPeak - 1, colour);
    }
    miDrawnLevel = miLevel;
    miDrawnPeak = miPeak;
    // The pointer is dropped because the caller's painter need not outlive this call.
    mpPainter = nullptr;
}

} // namespace touchdeck
