/*
 * Draws one channel's meter by handing its geometry to the bar, peak and phase parts, and derives
 * the header's text, mark and colour from the channel's state. The header is drawn in two stages:
 * HeaderText and MarkKind say what to show, SetHeader stores a finished placement, and
 * DrawChannelRouteInfo paints it. Scale lines are collected by AddScaleLines and stay until
 * RemoveScaleLines.
 */
#include "meters/CompositeMeter.h"

#include "meters/SpeakerType.h"
#include "style/SystemColor.h"

#include <QPainter>

CompositeMeter::CompositeMeter()
    : msDolbyIconColour(QStringLiteral("Red"))
{
}

void CompositeMeter::Draw(QPainter& painter)
{
    // Geometry is copied into the parts on every draw, so moving the meter needs no other call.
    // Fractions are cut to whole pixels: by default a height of 101 gives a bar of 70 and a strip
    // of 15.
    const int barHeight = int(mfBarFraction * miHeight);
    mPeak.miX = miX, mPeak.miY = miY, mPeak.miWidth = miWidth, mPeak.miHeight = barHeight;
    mBar.miX = miX, mBar.miY = miY, mBar.miWidth = miWidth, mBar.miHeight = barHeight;
    mPhase.miX = miX, mPhase.miY = miY, mPhase.miWidth = miWidth;
    mPhase.miHeight = int(mfPhaseFraction * miHeight);
    mPeak.muRows = muScaleRows;
    mBar.muRows = muScaleRows;
    mPeak.Draw(painter);
    mBar.Draw(painter);
    mPhase.Draw(painter);
}

QString CompositeMeter::HeaderText() const
{
    if (!mbShowChannelNumber)
        return msHeaderText;
    return miChannelNumber == -1 ? QString() : QString::number(miChannelNumber);
}

HeaderMark::Kind CompositeMeter::MarkKind() const
{
    using Kind = HeaderMark::Kind;
    // The detection state goes before the route. DOLBY_STATE_NONE gives no mark whatever the
    // route; a state not listed here leaves the choice to the route.
    switch (miDolbyState) {
    case DOLBY_STATE_PAIR:
    case DOLBY_STATE_PAIR_BLUE:
        return mbSecondOfPair ? Kind::DolbySecond : Kind::DolbyPair;
    case DOLBY_STATE_CENTRE_RED:
        return Kind::Centre;
    case DOLBY_STATE_NONE:
        return Kind::None;
    default:
        break;
    }
    switch (miRoute) {
    case FP_ROUTE_RIGHT:
        return Kind::RightArrow;
    case FP_ROUTE_LEFT:
        return Kind::LeftArrow;
    case FP_ROUTE_CENTRE_RED:
        return Kind::Centre;
    case FP_ROUTE_NONE:
        return Kind::None;
    default:
        return Kind::Square;
    }
}

QColor CompositeMeter::MarkColour() const
{
    // Keep these cases in step with MarkKind, which picks the shape from the same state and route.
    // Only DOLBY_STATE_PAIR uses the settable icon colour.
    switch (miDolbyState) {
    case DOLBY_STATE_PAIR:
        return cSysColor::GetColor(msDolbyIconColour);
    case DOLBY_STATE_PAIR_BLUE:
        return cSysColor::GetColor(QStringLiteral("Blue"));
    case DOLBY_STATE_CENTRE_RED:
        return cSysColor::GetColor(QStringLiteral("Red"));
    default:
        break;
    }
    return cSysColor::GetColor(miRoute == FP_ROUTE_CENTRE_RED ? QStringLiteral("Red") : QStringLiteral("BlueSky"));
}

void CompositeMeter::SetHeader(const QFont& font, const MeterHeaderPlace_s& place)
{
    mHeaderFont = font;
    mHeaderPlace = place;
}

// A meter without a mark shows its text in white on the page's black; on a
// mark (and on a Dolby pair's white halves) the text is black.
void CompositeMeter::DrawChannelRouteInfo(QPainter& painter)
{
    msHeaderText = HeaderText();
    // Shape and text origin come from the last SetHeader, but the text and mark colour from the
    // present state, so a change of either needs a new layout before this draw.
    const HeaderMark& mark = mHeaderPlace.mark;
    painter.setPen(Qt::NoPen);
    if (!mark.Body().isEmpty())
        painter.fillPath(mark.Body(), MarkColour());
    if (!mark.Halves().isEmpty())
        painter.fillPath(mark.Halves(), cSysColor::GetColor(QStringLiteral("White")));
    // The mark is already painted here, so a blank text still leaves it visible.
    if (msHeaderText.trimmed().isEmpty())
        return;
    const bool onMark = mark.MarkKind() != HeaderMark::Kind::None;
    painter.setFont(mHeaderFont);
    painter.setPen(cSysColor::GetColor(onMark ? QStringLiteral("Black") : QStringLiteral("White")));
    painter.drawText(mHeaderPlace.origin, msHeaderText);
}

void CompositeMeter::DrawMeterSelection(QPainter& painter) const
{
    if (mBar.mbHighlight || mBar.mbSolo)
        mBar.DrawMeterSelection(painter);
}

void CompositeMeter::AddScaleLines(int row, const char* text, int areaWidth)
{
    mLines.mLineColour = cSysColor::GetColor(QStringLiteral("Gray"));
    mLines.mLabelColour = cSysColor::GetColor(QStringLiteral("White"));
    // Row 0 is the top of the scale, muScaleRows above the bar's bottom: with miY 216 and 157
    // rows, row 0 lies at 59 and row 157 at 216.
    const int y = miY - int(muScaleRows) + row;
    mLines.AddLine(QLine(25, y, areaWidth - 35, y));
    // A null text is added as an empty one, so each line keeps a text of its own.
    mLines.AddText(QString::fromLatin1(text == nullptr ? "" : text));
    ++miNumScaleLines;
}

void CompositeMeter::RemoveScaleLines()
{
    mLines.Clear();
    miNumScaleLines = 0;
}

void CompositeMeter::DrawLines(QPainter& painter, int, int, int, int, bool rightTexts,
                               const QVector<QRectF>& keepClear)
{
    mLines.Draw(painter, rightTexts, keepClear);
}
