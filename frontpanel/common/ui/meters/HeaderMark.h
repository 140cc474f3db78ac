#pragma once
// The mark behind a meter's header text, drawn in the cell the header takes
// (its column on one header row, or two columns on one of two rows): a
// route arrow pointing left or right, the centre mark (pointing down where
// the cell is tall enough), a square, or the Dolby pair's mark (a box over
// both meters' cells with two white halves facing each other, each
// carrying one meter's number; on two rows each meter's cell is a box of
// its own). The text stands on the mark with a blank pixel to its edge, so
// the mark shows all round it; a meter without a mark keeps its text in its
// cell. Geometry only: the meter draws the mark in its colours.

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <optional>

class HeaderMark
{
public:
    enum class Kind {
        None,
        LeftArrow,
        RightArrow,
        Centre,
        Square,
        DolbyPair,   // the pair's first meter: draws the whole mark
        DolbySecond, // the pair's second meter: its text on the mark the first drew
        DolbyBox,    // a Dolby meter on two rows
    };

    HeaderMark() = default;
    // `partner`: the other meter's cell of a Dolby pair (none when it is
    // not shown; the mark then takes the one cell).
    HeaderMark(Kind kind, const QRectF& cell, const QRectF& partner = QRectF());

    Kind MarkKind() const { return meKind; }
    const QRectF& Cell() const { return mCell; }
    // What is filled in the mark's colour, and (a Dolby pair's halves) in
    // white; both empty when the meter draws nothing.
    const QPainterPath& Body() const { return mBody; }
    const QPainterPath& Halves() const { return mHalves; }
    // Where letters of that size stand: centred on the mark (from its left
    // with `alignLeft`), a blank pixel inside its edge; none when they do
    // not fit there.
    std::optional<QRectF> Place(const QSizeF& ink, bool alignLeft) const;

private:
    std::optional<QRectF> PlaceOnArrow(const QSizeF& ink, bool pointsLeft, bool alignLeft) const;
    std::optional<QRectF> PlaceOnHalf(const QSizeF& ink, const QRectF& half, bool facesRight) const;

    Kind meKind = Kind::None;
    QRectF mCell;
    QRectF mHalf; // the white half the text stands on (Dolby pair)
    QPainterPath mBody;
    QPainterPath mHalves;
};
