#pragma once
// A bar-meter picture inside a host widget: up to 16 bars (only the first
// meterCount are placed and drawn), a level scale of tick lines with labels
// on one side and reference labels on the other, and coloured segments.
// Levels become rows through a lookup table (row i shows table entry i,
// entries ascending from the bottom of the scale). Paint redraws only what
// changed; the host keeps its pixels between paints (opaque paint, no
// fill). A concrete picture supplies the table, labels and boundaries and
// calls Init with its header from its constructor. GUI thread only.

#include "MeterMovementBase.h"
#include "MeterPictureTypes.h"

#include <QColor>
#include <QFont>
#include <QObject>

#include <array>
#include <memory>

class QPainter;

namespace touchdeck {

class MeterPictureBase : public QObject
{
public:
    explicit MeterPictureBase(QObject* parent = nullptr);
    ~MeterPictureBase() override;
    MeterPictureBase(const MeterPictureBase&) = delete;
    MeterPictureBase& operator=(const MeterPictureBase&) = delete;

    void Init(const MeterPictureHeader& header);

    // Bar i < min(count, meterCount) gets the rows of peaks[i] and levels[i].
    void SetLevels(const int16_t* peaks, const int16_t* levels, int count);
    // Background, ticks and every label; every bar's target becomes empty.
    virtual void PaintFull(QPainter& painter);
    // Ticks and scale labels, then the change of every placed bar.
    virtual void Paint(QPainter& painter);

    // Label texts keep at most 3 characters; lists hold at most 16.
    void ClearScaleLabels();
    void AddScaleLabel(int16_t level, const char* text);
    void ClearRefLabels();
    void AddRefLabel(int16_t level, const char* text);
    void UpdateLabelRows();
    // At most 5 boundaries; UpdateColours recomputes their rows and the
    // row colours.
    void ClearBoundaries();
    void AddBoundary(int16_t level, const QColor& colour);
    void UpdateColours();
    // Zeroes the used entries and fills them again.
    void RebuildLevelTable();

    // The row of the highest table entry at or below the level; 0 below
    // entry 1, the top row at or above the last entry.
    int16_t LevelToRow(int16_t level) const;

    const MeterPictureHeader& Header() const { return mHeader; }
    int ScaleHeight() const { return miH; }
    int EntryCount() const { return miN; }
    const int16_t* LevelTable() const { return mTable.data(); }
    QColor RowColour(int row) const;
    int BarWidth() const { return miBarWidth; }
    int FirstBarX() const { return miFirstBarX; }
    int TickStartX() const { return miTickStart; }
    int TickEndX() const { return miTickEnd; }
    int ScaleLabelX() const { return miScaleLabelX; }
    int RefLabelX() const { return miRefLabelX; }
    int ScaleLabelCount() const { return miScaleLabels; }
    const MeterLabel_s& ScaleLabel(int i) const { return mScaleLabels[static_cast<size_t>(i)]; }
    int RefLabelCount() const { return miRefLabels; }
    const MeterLabel_s& RefLabel(int i) const { return mRefLabels[static_cast<size_t>(i)]; }
    int BoundaryCount() const { return miBoundaries; }
    const MeterBoundary_s& Boundary(int i) const { return mBoundaries[static_cast<size_t>(i)]; }
    const MeterMovementBase& Movement(int i) const { return *mMovements[static_cast<size_t>(i)]; }
    int PlacedCount() const;

protected:
    // Without the reference-label column (called before Init) the layout
    // leaves it no room.
    void SetReferenceColumn(bool present) { mbRefColumn = present; }
    MeterMovementBase& Bar(int i) { return *mMovements[static_cast<size_t>(i)]; }
    void PaintTicks(QPainter& painter) const;
    void PaintScaleLabels(QPainter& painter) const;
    // The linear lookup table from -bottom to -bottom + span (whole dB or
    // LU): entry i = -100 x bottom + 100 x span x i / count; kLevelAbove
    // from count on.
    static void FillLinearTable(int16_t* table, int count, int span, int bottom);

    virtual void FillLevelTable(int16_t* table, int count) = 0;
    virtual void AddScaleLabels() = 0;
    virtual void AddColourBoundaries() = 0;

private:
    using Labels = std::array<MeterLabel_s, kMaxMeterLabels>;
    static void AddLabel(Labels& labels, int& count, int16_t level, const char* text);
    void LayOutBars();
    void PaintLabels(QPainter& painter, const Labels& labels, int count, const QFont& font, int x, int offset,
                     const QColor& colour) const;

    MeterPictureHeader mHeader{};
    int miH = 0;
    int miN = 0;
    int miBarWidth = 0;
    int miGap = 0;
    int miScaleLabelX = 0;
    int miRefLabelX = 0;
    int miTickStart = 0;
    int miTickEnd = 0;
    int miFirstBarX = 0;
    int miScaleTextOffset = 0;
    int miRefTextOffset = 0;
    std::array<int16_t, kLevelTableSize> mTable{};
    Labels mScaleLabels{};
    int miScaleLabels = 0;
    Labels mRefLabels{};
    int miRefLabels = 0;
    std::array<MeterBoundary_s, kMaxBoundaries> mBoundaries{};
    int miBoundaries = 0;
    std::array<QColor, kLevelTableSize> mRowColours{};
    std::array<std::unique_ptr<MeterMovementBase>, kMaxMovements> mMovements;
    QFont mScaleFont;
    QFont mRefFont;
    bool mbRefColumn = true;
};

} // namespace touchdeck
