/*
 * Maps levels to rows of a vertical scale and lays out and paints the bars, ticks and labels
 * around it. Init asks the concrete picture for its table, labels and boundaries, places the bars
 * and then turns the label and boundary levels into rows. After that SetLevels converts incoming
 * levels into each bar's target rows, and Paint lets the bars draw the change. The bars hold
 * pointers into this object's table and colour arrays, so all of them follow one scale.
 */
#include "MeterPictureBase.h"

#include "JsonHelpers.h"
#include "FpConsole.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace touchdeck {

namespace {

QFont LabelFont(int pixels)
{
    QFont font(QStringLiteral("DejaVuSansMono"));
    // A pixel size keeps the labels the same whatever the screen's resolution, which the pixel
    // layout relies on.
    font.setPixelSize(pixels);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The widest label text with a descender: the label column's width and the
// text height.
QRect LabelBox(const QFont& font)
{
    return QFontMetrics(font).boundingRect(QStringLiteral("+9y"));
}

} // namespace

MeterPictureBase::MeterPictureBase(QObject* parent)
    : QObject(parent)
    , mScaleFont(LabelFont(14))
    , mRefFont(LabelFont(16))
{
    // Every bar object exists from the start, so Movement and PaintFull can reach those beyond
    // meterCount too.
    for (auto& movement : mMovements)
        movement = std::make_unique<MeterMovementBase>();
    mTable.fill(kLevelAbove);
}

MeterPictureBase::~MeterPictureBase() = default;

// Calls the pure virtual hooks, so it can run only once the concrete picture's own constructor has
// been entered, not from this class's constructor.
void MeterPictureBase::Init(const MeterPictureHeader& header)
{
    mHeader = header;
    mHeader.meterCount = static_cast<int16_t>(std::clamp<int>(header.meterCount, 0, kMaxMovements));
    // Both ends of the scale are rows: height 240 with margins of 20 and 20 gives miH 200 and 201
    // entries, if the table is that large.
    miH = std::clamp(header.height - header.topMargin - header.bottomMargin, 0, kLevelTableSize - 1);
    miN = miH + 1;
    const QRect scaleBox = LabelBox(mScaleFont);
    const QRect refBox = LabelBox(mRefFont);
    miScaleTextOffset = scaleBox.height() / 2 + 5;
    miRefTextOffset = refBox.height() / 2 + 5;
    // The table comes first because the label and colour rows further down are found by searching
    // it.
    FillLevelTable(mTable.data(), miN);
    AddScaleLabels();
    AddColourBoundaries();
    LayOutBars();
    UpdateLabelRows();
    UpdateColours();
}

void MeterPictureBase::LayOutBars()
{
    const int pw = mHeader.width;
    // At least 1, so that a picture without meters does not divide by zero below.
    const int n = std::max<int>(mHeader.meterCount, 1);
    const int g = mHeader.gapUnit;
    const int w1 = LabelBox(mScaleFont).width();
    const int w2 = mbRefColumn ? LabelBox(mRefFont).width() : 0;
    // The width beside the label columns is shared by n bars and n + 4 gaps. With width 320,
    // labels of 24 and 26, gap unit 4 and 2 meters this gives (270 - 24) / 2 = 123, which is then
    // cut to 30.
    miBarWidth = (pw - w1 - w2 - g * (n + 4)) / n;
    if (miBarWidth <= 2) {
        FpConsoleLine("METER_ERR : ", "Meters do not fit the picture!!\n");
    }
    miBarWidth = std::min(miBarWidth, 30);
    // Worked out again from the final bar width, so what the cap frees widens the gaps: (270 - 60)
    // / 6 = 35 in the example.
    miGap = (pw - w1 - w2 - n * miBarWidth) / (n + 4);
    // Only n + 2 gaps are taken off, so two gaps and any division remainder become the outer
    // padding: 270 - 60 - 140 = 70, or 35 on each side. An odd pixel goes right.
    const int rest = pw - w1 - w2 - n * miBarWidth - (n + 2) * miGap;
    const int leftPad = rest / 2;
    const int rightPad = rest - leftPad;
    if (mHeader.labelsRight == 1) {
        miRefLabelX = leftPad - 1;
        miScaleLabelX = pw - w1 - 1 - rightPad;
        miTickStart = 2 * leftPad + w2 - 1;
        miTickEnd = pw - w1 - 1 - rightPad - miGap;
        miFirstBarX = 2 * leftPad + w2 - 1 + miGap;
    } else {
        miScaleLabelX = leftPad;
        miTickStart = w1 + miGap + leftPad;
        miTickEnd = pw - rightPad;
        miFirstBarX = w1 + leftPad + 2 * miGap;
    }
    int x = miFirstBarX;
    for (int i = 0; i < mHeader.meterCount; ++i) {
        MeterMovementBase& bar = *mMovements[static_cast<size_t>(i)];
        bar.SetGeometry(x, mHeader.topMargin, miBarWidth, miH);
        bar.SetTables(mTable.data(), miN, mBoundaries.data(), miBoundaries, mRowColours.data());
        x += miGap + miBarWidth;
    }
}

int MeterPictureBase::PlacedCount() const
{
    return mHeader.meterCount;
}

int16_t MeterPictureBase::LevelToRow(int16_t level) const
{
    // Checked before the search, because a table of fewer than two entries has no valid entry 1.
    if (miN < 2 || level < mTable[1])
        return 0;
    int hi = miN - 1;
    int lo = 0;
    int mid = hi / 2;
    // Binary search over ascending entries. Without an exact match it ends with lo one above hi,
    // and mid falls on hi, the highest entry below the level. For entries -30, -20, -10, 0 and
    // level -15, mid goes 1, 2, 1 and row 1 is returned.
    while (lo <= hi) {
        if (mTable[static_cast<size_t>(mid)] < level)
            lo = mid + 1;
        else if (mTable[static_cast<size_t>(mid)] == level)
            break;
        else
            hi = mid - 1;
        mid = (lo + hi) / 2;
    }
    return static_cast<int16_t>(std::clamp(mid, 0, miN - 1));
}

void MeterPictureBase::SetLevels(const int16_t* peaks, const int16_t* levels, int count)
{
    if (peaks == nullptr || levels == nullptr)
        return;
    // A short count leaves the remaining bars at their earlier targets, and a negative one changes
    // nothing.
    const int n = std::min<int>(count, mHeader.meterCount);
    for (int i = 0; i < n; ++i)
        mMovements[static_cast<size_t>(i)]->SetRows(LevelToRow(peaks[i]), LevelToRow(levels[i]));
}

void MeterPictureBase::AddLabel(Labels& labels, int& count, int16_t level, const char* text)
{
    // A label beyond the list's capacity is dropped without notice.
    if (count >= kMaxMeterLabels)
        return;
    MeterLabel_s& label = labels[static_cast<size_t>(count++)];
    label.level = level;
    // A placeholder until UpdateLabelRows runs, which is therefore needed after labels are added
    // later than Init.
    label.row = 0;
    jsonhelpers::CopyText(label.text, text);
}

void MeterPictureBase::ClearScaleLabels()
{
    // Only the count is reset; the old entries are overwritten as new labels come in.
    miScaleLabels = 0;
}

void MeterPictureBase::AddScaleLabel(int16_t level, const char* text)
{
    AddLabel(mScaleLabels, miScaleLabels, level, text);
}

void MeterPictureBase::ClearRefLabels()
{
    miRefLabels = 0;
}

void MeterPictureBase::AddRefLabel(int16_t level, const char* text)
{
    AddLabel(mRefLabels, miRefLabels, level, text);
}

void MeterPictureBase::UpdateLabelRows()
{
    // Label rows count down from the top, bar rows up from the bottom. With miH 200, a level in
    // bar row 50 is stored as 150, the same line on screen once the top margin is added.
    for (int i = 0; i < miScaleLabels; ++i)
        mScaleLabels[static_cast<size_t>(i)].row =
            static_cast<int16_t>(miH - LevelToRow(mScaleLabels[static_cast<size_t>(i)].level));
    for (int i = 0; i < miRefLabels; ++i)
        mRefLabels[static_cast<size_t>(i)].row =
            static_cast<int16_t>(miH - LevelToRow(mRefLabels[static_cast<size_t>(i)].level));
}

void MeterPictureBase::ClearBoundaries()
{
    miBoundaries = 0;
}

void MeterPictureBase::AddBoundary(int16_t level, const QColor& colour)
{
    if (miBoundaries >= kMaxBoundaries)
        return;
    // The index 0 is filled in by UpdateColours.
    mBoundaries[static_cast<size_t>(miBoundaries++)] = MeterBoundary_s{level, 0, colour};
}

void MeterPictureBase::UpdateColours()
{
    for (int k = 0; k < miBoundaries; ++k)
        mBoundaries[static_cast<size_t>(k)].index = LevelToRow(mBoundaries[static_cast<size_t>(k)].level);
    mRowColours.fill(QColor());
    mRowColours[0] = Qt::black;
    // Boundary k's colour runs from its own row to one below the next one's;
    // the first colour starts at row 1 whatever its level.
    QColor current = miBoundaries > 0 ? mBoundaries[0].colour : QColor(Qt::white);
    // Only the next boundary is watched, so boundaries must have been added in ascending order.
    // With the second one at row 50, row 49 still gets the first colour and the switch made there
    // takes effect at row 50.
    int next = 1;
    for (int j = 1; j < miN; ++j) {
        mRowColours[static_cast<size_t>(j)] = current;
        if (next < miBoundaries && j >= mBoundaries[static_cast<size_t>(next)].index - 1) {
            current = mBoundaries[static_cast<size_t>(next)].colour;
            ++next;
        }
    }
    // The bars keep their own copy of the boundary count, so it has to be handed over again.
    for (int i = 0; i < mHeader.meterCount; ++i)
        mMovements[static_cast<size_t>(i)]->SetTables(mTable.data(), miN, mBoundaries.data(), miBoundaries,
                                                       mRowColours.data());
}

QColor MeterPictureBase::RowColour(int row) const
{
    if (row < 0 || row >= kLevelTableSize)
        return QColor();
    return mRowColours[static_cast<size_t>(row)];
}

void MeterPictureBase::RebuildLevelTable()
{
    // Label and boundary rows are not touched here; if the levels moved, UpdateLabelRows and
    // UpdateColours must follow.
    std::fill(mTable.begin(), mTable.begin() + miN, int16_t{0});
    FillLevelTable(mTable.data(), miN);
}

void MeterPictureBase::PaintTicks(QPainter& painter) const
{
    painter.setPen(Qt::gray);
    for (int i = 0; i < miScaleLabels; ++i) {
        const int y = mHeader.topMargin + mScaleLabels[static_cast<size_t>(i)].row;
        painter.drawLine(miTickStart, y, miTickEnd, y);
    }
}

void MeterPictureBase::PaintLabels(QPainter& painter, const Labels& labels, int count, const QFont& font, int x,
                                   int offset, const QColor& colour) const
{
    painter.setFont(font);
    painter.setPen(colour);
    for (int i = 0; i < count; ++i) {
        const MeterLabel_s& label = labels[static_cast<size_t>(i)];
        painter.drawText(x, label.row + offset, QString::fromLatin1(label.text));
    }
}

void MeterPictureBase::FillLinearTable(int16_t* table, int count, int span, int bottom)
{
    const int n = std::clamp(count, 0, kLevelTableSize);
    for (int i = 0; i < n; ++i) {
        // Levels are in hundredths. With span 60, bottom 50 and count 60, entry 0 is -5000, entry
        // 30 is -2000 and the last is 900, one step short of the span's end. The 64-bit arithmetic
        // lets the clamp see the true value before it is narrowed.
        const int64_t level = -100LL * bottom + (100LL * span * i) / n;
        table[i] = static_cast<int16_t>(std::clamp<int64_t>(level, INT16_MIN, INT16_MAX));
    }
    // Writes up to kLevelTableSize whatever the count, so the caller's array must have that many
    // entries.
    std::fill(table + n, table + kLevelTableSize, kLevelAbove);
}

void MeterPictureBase::PaintScaleLabels(QPainter& painter) const
{
    PaintLabels(painter, mScaleLabels, miScaleLabels, mScaleFont, miScaleLabelX, miScaleTextOffset, Qt::gray);
}

void MeterPictureBase::PaintFull(QPainter& painter)
{
    painter.fillRect(0, 0, mHeader.width, mHeader.height, Qt::black);
    PaintTicks(painter);
    PaintScaleLabels(painter);
    PaintLabels(painter, mRefLabels, miRefLabels, mRefFont, miRefLabelX, miRefTextOffset, QColor(255, 101, 0));
    // Sets targets only; the bars themselves are drawn by Paint.
    for (auto& movement : mMovements)
        movement->SetRows(0, 0);
}

void MeterPictureBase::Paint(QPainter& painter)
{
    // Ticks come before the bars, so the rows a bar paints now cover the tick lines crossing it.
    PaintTicks(painter);
    PaintScaleLabels(painter);
    for (int i = 0; i < mHeader.meterCount; ++i)
        mMovements[static_cast<size_t>(i)]->Draw(&painter);
}

} // namespace touchdeck
