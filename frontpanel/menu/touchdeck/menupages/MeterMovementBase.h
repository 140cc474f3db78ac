#pragma once
// One vertical bar of a meter picture. It remembers the level and peak rows
// it drew last and, on Draw, paints only the rows that changed, relying on
// the host widget to keep every other pixel. Row r lies at y = bottom - r;
// row 0 is the bar's empty state. The tables belong to the picture and
// outlive the bar. GUI thread only.

#include "MeterPictureTypes.h"

#include <QObject>

class QPainter;

namespace touchdeck {

class MeterMovementBase : public QObject
{
public:
    explicit MeterMovementBase(QObject* parent = nullptr);

    void SetGeometry(int x, int y, int width, int height);
    // The picture's lookup table with its entry count, its boundaries and
    // its row colours (kLevelTableSize entries).
    void SetTables(const int16_t* table, int count, const MeterBoundary_s* boundaries, int boundaryCount,
                   const QColor* rowColours);
    // Rows outside 0..count-1 are taken at the nearest end.
    void SetRows(int16_t peakRow, int16_t levelRow);

    // Paints the change since the last paint; nothing when nothing changed.
    void Draw(QPainter* painter);
    // Paints as Draw whether or not anything changed; an empty target level
    // becomes the full bar.
    void ForceDraw(QPainter* painter);

    int Left() const { return miLeft; }
    int Right() const { return miRight; }
    int Top() const { return miTop; }
    int Bottom() const { return miBottom; }
    int16_t LevelRow() const { return miLevel; }
    int16_t PeakRow() const { return miPeak; }
    int16_t DrawnLevelRow() const { return miDrawnLevel; }
    int16_t DrawnPeakRow() const { return miDrawnPeak; }

private:
    void DrawChange();
    void Line(int row, const QColor& colour);
    QColor RowColour(int row) const;
    int16_t ClampRow(int row) const;

    int miLeft = 0;
    int miRight = 0;
    int miTop = 0;
    int miBottom = 0;
    int16_t miLevel = 0;
    int16_t miPeak = 0;
    int16_t miDrawnLevel = 0;
    int16_t miDrawnPeak = 0;
    QPainter* mpPainter = nullptr;
    const int16_t* mpTable = nullptr;
    int miCount = 0;
    const MeterBoundary_s* mpBoundaries = nullptr;
    int miBoundaryCount = 0;
    const QColor* mpRowColours = nullptr;
};

} // namespace touchdeck
