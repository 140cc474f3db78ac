/*
 * Finds one font size and one arrangement of cells at which the header texts stand on their marks.
 * The constructor does all the work: for each arrangement Marks builds the marks from the cells,
 * and Place tries them at falling font sizes until one attempt succeeds. After that the object is
 * only read, so changed headers or a changed column width need a new one.
 */
#include "meters/MeterHeaderLayout.h"

#include "widgets/TextFit.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

using Kind = HeaderMark::Kind;

QFont DesignedFont(const QPaintDevice* device)
{
    QFont font(QStringLiteral("Serif"), 10);
    font.setWeight(QFont::Normal);
    return PaintedFont(font, device);
}

} // namespace

MeterHeaderLayout::MeterHeaderLayout(const std::vector<MeterHeaderSlot_s>& headers, int columnWidth,
                                     const QPaintDevice* device)
    : mSlots(headers)
    , miColumnWidth(std::max(columnWidth, 3))
    , mFont(DesignedFont(device))
{
    const int designed = mFont.pixelSize();
    // One row is tried at every size before two rows are tried at all, so small type on one row
    // wins over larger type on two.
    for (bool twoRows : {false, true}) {
        const std::vector<HeaderMark> marks = Marks(twoRows);
        for (int pixels = designed; pixels >= kReadablePixels; --pixels) {
            mFont.setPixelSize(pixels);
            if (Place(marks, mFont)) {
                mbTwoRows = twoRows;
                return;
            }
        }
    }
    // Nothing fits: the smallest readable type, each text centred on its cell.
    mbTwoRows = true;
    mbFits = false;
    mFont.setPixelSize(kReadablePixels);
    const QFontMetricsF metrics(mFont);
    mPlaces.clear();
    for (const HeaderMark& mark : Marks(true)) {
        // One place is added per mark, so the number of places so far is the index of this mark's
        // slot.
        const QString& text = mSlots[mPlaces.size()].text;
        const QRectF ink = metrics.tightBoundingRect(text);
        QRectF placed(QPointF(), ink.size());
        placed.moveCenter(mark.Cell().center());
        mPlaces.push_back({mark, placed.topLeft() - ink.topLeft(), placed});
    }
}

QRectF MeterHeaderLayout::Cell(size_t index, bool twoRows) const
{
    const double centre = mSlots[index].centreX;
    if (!twoRows) {
        const double width = std::min(miColumnWidth - 2, kMaxCellWidth);
        return QRectF(centre - width / 2, kTop, width, kHeight);
    }
    const double width = std::min(2 * miColumnWidth - 2, 2 * kMaxCellWidth);
    const double rowHeight = (kHeight - 1) / 2;
    // Even slots stand on the upper row and odd ones on the lower: a height of 21 gives rows of 10
    // pixels at y = 34 and y = 45, with one pixel between them.
    const double top = kTop + double(index % 2) * (rowHeight + 1);
    return QRectF(centre - width / 2, top, width, rowHeight);
}

std::vector<HeaderMark> MeterHeaderLayout::Marks(bool twoRows) const
{
    std::vector<HeaderMark> marks;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Kind kind = mSlots[i].mark;
        const bool pairedBefore = i > 0 && mSlots[i - 1].mark == Kind::DolbyPair;
        const bool pairedAfter = i + 1 < mSlots.size() && mSlots[i + 1].mark == Kind::DolbySecond;
        if (kind == Kind::DolbySecond && !pairedBefore)
            kind = Kind::DolbyPair; // its first meter is not shown: it draws the mark itself
        if (twoRows && (kind == Kind::DolbyPair || kind == Kind::DolbySecond))
            kind = Kind::DolbyBox;
        // Only a pair on one row gets a partner cell, as on two rows both kinds have become boxes
        // by now.
        const QRectF partner = kind == Kind::DolbyPair && pairedAfter ? Cell(i + 1, twoRows) : QRectF();
        marks.emplace_back(kind, Cell(i, twoRows), partner);
    }
    return marks;
}

bool MeterHeaderLayout::Place(const std::vector<HeaderMark>& marks, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Collected aside and stored only when every text fits, so a failed attempt leaves mPlaces as
    // it was.
    std::vector<MeterHeaderPlace_s> places;
    for (size_t i = 0; i < marks.size(); ++i) {
        const QString& text = mSlots[i].text;
        if (text.trimmed().isEmpty()) {
            places.push_back({marks[i], QPointF(), QRectF()});
            continue;
        }
        const QRectF ink = metrics.tightBoundingRect(text);
        const std::optional<QRectF> placed = marks[i].Place(ink.size(), mSlots[i].alignLeft);
        if (!placed)
            return false;
        // The ink rectangle is measured from the baseline's start, so taking its corner off the
        // placed corner gives the point to draw the text from.
        places.push_back({marks[i], placed->topLeft() - ink.topLeft(), *placed});
    }
    mPlaces = places;
    return true;
}
