#include "meters/CompositeMeter.h"

#include "meters/SpeakerType.h"
#include "style/SystemColor.h"

#include <QPainter>

namespace {

// A closed outline through the points, each given relative to x0.
QPainterPath Outline(qreal x0, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        const QPointF at(x0 + p.x(), p.y());
        if (first)
            path.moveTo(at);
        else
            path.lineTo(at);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// Half an ellipse in the box, from the start angle through 180 degrees.
QPainterPath HalfEllipse(const QRectF& box, qreal startDegrees)
{
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, 180);
    path.closeSubpath();
    return path;
}

} // namespace

CompositeMeter::CompositeMeter()
    : msDolbyIconColour(QStringLiteral("Red"))
{
    setRoutePath();
}

void CompositeMeter::setRoutePath()
{
    const qreal x0 = miX;
    mRightArrow = Outline(x0, {{5, 33}, {11.6, 33}, {27, 41}, {11.6, 49}, {5, 49}});
    mLeftArrow = Outline(x0, {{-4, 41}, {11.4, 33}, {18, 33}, {18, 49}, {11.4, 49}});
    mCentreMark = Outline(x0, {{4, 33}, {26, 33}, {26, 39.6}, {15, 49}, {4, 39.6}});
    mSquare = QPainterPath();
    mSquare.addRect(QRectF(x0 + 3, 33, 16, 16));
    mDolbyBox = QRect(QPoint(int(x0 + 3), 33), QPoint(int(x0 + 48), 56));
    mDolbyLeft = HalfEllipse(QRectF(x0 - 12, 36, 36, 18), 270);
    mDolbyRight = HalfEllipse(QRectF(x0 + 28, 36, 36, 18), -270);
}

void CompositeMeter::Draw(QPainter& painter)
{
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

void CompositeMeter::DrawMark(QPainter& painter, const QPainterPath& mark, const char* colour)
{
    painter.fillPath(mark, cSysColor::GetColor(QString::fromLatin1(colour)));
}

QString CompositeMeter::HeaderText() const
{
    if (!mbShowChannelNumber)
        return msHeaderText;
    return miChannelNumber == -1 ? QString() : QString::number(miChannelNumber);
}

void CompositeMeter::DrawChannelRouteInfo(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    msHeaderText = HeaderText();
    const QColor black = cSysColor::GetColor(QStringLiteral("Black"));
    const QColor white = cSysColor::GetColor(QStringLiteral("White"));
    mBar.DrawChannelText(painter, msHeaderText, black, miHeaderAlignment);

    QColor textColour = black;
    switch (miDolbyState) {
    case DOLBY_STATE_PAIR:
    case DOLBY_STATE_PAIR_BLUE:
        if (mbSecondOfPair)
            return;
        mBar.DrawDolbyRoute(painter, mDolbyBox, &mDolbyLeft, &mDolbyRight,
                            miDolbyState == DOLBY_STATE_PAIR ? cSysColor::GetColor(msDolbyIconColour)
                                                             : cSysColor::GetColor(QStringLiteral("Blue")));
        break;
    case DOLBY_STATE_CENTRE_RED:
        DrawMark(painter, mCentreMark, "Red");
        break;
    case DOLBY_STATE_NONE:
        DrawMark(painter, mCentreMark, "Black");
        textColour = white;
        break;
    default:
        switch (miRoute) {
        case FP_ROUTE_RIGHT:
            DrawMark(painter, mRightArrow, "BlueSky");
            break;
        case FP_ROUTE_LEFT:
            DrawMark(painter, mLeftArrow, "BlueSky");
            break;
        case FP_ROUTE_CENTRE_RED:
            DrawMark(painter, mCentreMark, "Red");
            break;
        case FP_ROUTE_NONE:
            DrawMark(painter, mCentreMark, "Black");
            textColour = white;
            break;
        default:
            DrawMark(painter, mSquare, "BlueSky");
            break;
        }
        break;
    }
    mBar.DrawChannelText(painter, msHeaderText, textColour, miHeaderAlignment);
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
    const int y = miY - int(muScaleRows) + row;
    mLines.AddLine(QLine(25, y, areaWidth - 35, y));
    mLines.AddText(QString::fromLatin1(text == nullptr ? "" : text));
    ++miNumScaleLines;
}

void CompositeMeter::RemoveScaleLines()
{
    mLines.Clear();
    miNumScaleLines = 0;
}

void CompositeMeter::DrawLines(QPainter& painter, int, int, int, int, bool rightTexts)
{
    mLines.Draw(painter, rightTexts);
}
