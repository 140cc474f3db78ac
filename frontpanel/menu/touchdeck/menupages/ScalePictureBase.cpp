/*
 * Paints a meter picture in three ways over the same bars: the cleared background with ticks and
 * labels, the normal drawing of the bars, and a forced one. It also moves a single colour boundary
 * by rebuilding the whole boundary list.
 */
#include "ScalePictureBase.h"

#include <QPainter>

#include <vector>

namespace touchdeck {

ScalePictureBase::ScalePictureBase(QObject* parent)
    : MeterPictureBase(parent)
{
    SetReferenceColumn(false);
}

void ScalePictureBase::PaintFull(QPainter& painter)
{
    painter.fillRect(0, 0, Header().width, Header().height, Qt::black);
    PaintTicks(painter);
    PaintScaleLabels(painter);
    // The black fill has wiped the bars, so the rows of all slots go back to 0, not just those of
    // the placed ones.
    for (int i = 0; i < kMaxMovements; ++i)
        Bar(i).SetRows(0, 0);
}

void ScalePictureBase::Paint(QPainter& painter)
{
    for (int i = 0; i < PlacedCount(); ++i)
        Bar(i).Draw(&painter);
    PaintTicks(painter);
    PaintScaleLabels(painter);
}

void ScalePictureBase::PaintForced(QPainter& painter)
{
    for (int i = 0; i < PlacedCount(); ++i)
        Bar(i).ForceDraw(&painter);
    PaintTicks(painter);
}

void ScalePictureBase::SetBoundaryLevel(int index, int16_t level)
{
    if (index < 0 || index >= BoundaryCount())
        return;
    // Copied before the clear, which would lose the other levels and their colours; the copies go
    // back in their old order.
    std::vector<MeterBoundary_s> boundaries;
    for (int k = 0; k < BoundaryCount(); ++k)
        boundaries.push_back(Boundary(k));
    boundaries[static_cast<size_t>(index)].level = level;
    ClearBoundaries();
    for (const MeterBoundary_s& b : boundaries)
        AddBoundary(b.level, b.colour);
}

int16_t ScalePictureBase::BoundaryLevel(int index) const
{
    return index >= 0 && index < BoundaryCount() ? Boundary(index).level : kLevelNone;
}

void ScalePictureBase::SetScaleTable(const int16_t* table)
{
    if (table != nullptr)
        mpScaleTable = table;
}

} // namespace touchdeck
