#include "meters/HeaderMark.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Between the letters and the mark's edge.
constexpr double kBlank = 1.0;
// A cell at least this tall points the centre mark down; a lower one (two
// header rows) has no room for the point.
constexpr double kPointedHeight = 16.0;
constexpr double kPointShare = 0.3;

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// The ellipse whose half, from its flat side at `flatX` across the cell,
// is a Dolby half.
QRectF HalfEllipse(const QRectF& cell, bool facesRight)
{
    const double radius = cell.width() - 2 * kBlank;
    const double flatX = facesRight ? cell.left() + kBlank : cell.right() - kBlank;
    const double half = cell.height() / 2 - kBlank;
    return QRectF(flatX - radius, cell.center().y() - half, 2 * radius, 2 * half);
}

QPainterPath HalfPath(const QRectF& ellipse, bool facesRight)
{
    const double start = facesRight ? 270 : 90;
    QPainterPath path;
    path.arcMoveTo(ellipse, start);
    path.arcTo(ellipse, start, 180);
    path.closeSubpath();
    return path;
}

// Letters of that size in the room: centred, or from its left.
std::optional<QRectF> InRoom(const QSizeF& ink, double left, double right, double top, double bottom, bool alignLeft)
{
    if (right - left < ink.width() || bottom - top < ink.height())
        return std::nullopt;
    const double x = alignLeft ? left : (left + right - ink.width()) / 2;
    return QRectF(QPointF(x, (top + bottom - ink.height()) / 2), ink);
}

} // namespace

HeaderMark::HeaderMark(Kind kind, const QRectF& cell, const QRectF& partner)
    : meKind(kind)
    , mCell(cell)
{
    const double l = cell.left(), r = cell.right(), t = cell.top(), b = cell.bottom();
    const double cy = cell.center().y();
    const double tip = std::min(cell.height() / 2, cell.width() / 3);
    switch (kind) {
    case Kind::None:
    case Kind::DolbySecond:
        break;
    case Kind::LeftArrow:
        mBody = Polygon({{l, cy}, {l + tip, t}, {r, t}, {r, b}, {l + tip, b}});
        break;
    case Kind::RightArrow:
        mBody = Polygon({{l, t}, {r - tip, t}, {r, cy}, {r - tip, b}, {l, b}});
        break;
    case Kind::Centre: {
        const double point = cell.height() >= kPointedHeight ? std::round(cell.height() * kPointShare) : 0;
        mBody = Polygon({{l, t}, {r, t}, {r, b - point}, {cell.center().x(), b}, {l, b - point}});
        break;
    }
    case Kind::Square:
    case Kind::DolbyBox:
        mBody.addRect(cell);
        break;
    case Kind::DolbyPair:
        mBody.addRect(partner.isEmpty() ? cell : cell.united(partner));
        mHalves = HalfPath(HalfEllipse(cell, true), true);
        if (!partner.isEmpty())
            mHalves.addPath(HalfPath(HalfEllipse(partner, false), false));
        break;
    }
    if (kind == Kind::DolbyPair || kind == Kind::DolbySecond)
        mHalf = HalfEllipse(cell, kind == Kind::DolbyPair);
}

std::optional<QRectF> HeaderMark::Place(const QSizeF& ink, bool alignLeft) const
{
    const QRectF inner = mCell.adjusted(kBlank, kBlank, -kBlank, -kBlank);
    switch (meKind) {
    case Kind::None:
        return InRoom(ink, mCell.left(), mCell.right(), mCell.top(), mCell.bottom(), alignLeft);
    case Kind::LeftArrow:
    case Kind::RightArrow:
        return PlaceOnArrow(ink, meKind == Kind::LeftArrow, alignLeft);
    case Kind::Centre: {
        const double point = mCell.height() >= kPointedHeight ? std::round(mCell.height() * kPointShare) : 0;
        return InRoom(ink, inner.left(), inner.right(), inner.top(), inner.bottom() - point, alignLeft);
    }
    case Kind::Square:
    case Kind::DolbyBox:
        return InRoom(ink, inner.left(), inner.right(), inner.top(), inner.bottom(), alignLeft);
    case Kind::DolbyPair:
    case Kind::DolbySecond:
        return PlaceOnHalf(ink, mHalf, meKind == Kind::DolbyPair);
    }
    return std::nullopt;
}

// Letters on an arrow may reach into its point as far as the point is still
// taller than they are, with a blank pixel.
std::optional<QRectF> HeaderMark::PlaceOnArrow(const QSizeF& ink, bool pointsLeft, bool alignLeft) const
{
    const double tip = std::min(mCell.height() / 2, mCell.width() / 3);
    const double into = tip * (ink.height() / 2 + kBlank) / (mCell.height() / 2) + kBlank;
    const double left = pointsLeft ? mCell.left() + into : mCell.left() + kBlank;
    const double right = pointsLeft ? mCell.right() - kBlank : mCell.right() - into;
    return InRoom(ink, left, right, mCell.top() + kBlank, mCell.bottom() - kBlank, alignLeft);
}

// Letters on a white half, from its flat side, as wide as the half is at
// their top and bottom less a blank pixel.
std::optional<QRectF> HeaderMark::PlaceOnHalf(const QSizeF& ink, const QRectF& half, bool facesRight) const
{
    const double across = half.width() / 2;
    const double high = half.height() / 2;
    const double reach = ink.height() / 2 + kBlank;
    if (reach >= high)
        return std::nullopt;
    const double room = across * std::sqrt(1 - (reach / high) * (reach / high)) - kBlank;
    const double flat = half.center().x();
    const double left = facesRight ? flat + kBlank : flat - room;
    const double right = facesRight ? flat + room : flat - kBlank;
    return InRoom(ink, left, right, half.top(), half.bottom(), false);
}
