/*
 * Draws the room in picture coordinates under one transform, then the caption, markers and labels
 * directly in area coordinates. The setters only store state and ask for a repaint. Each paint
 * begins with LayOut, because the scale, the transform and the caption box it sets are read by the
 * steps after it. The markers are worked out once per paint and shared by the shapes and their
 * labels.
 */
#include "RenderArea.h"

#include "VisualiserGeometry.h"
#include "widgets/MarkerLabels.h"
#include "widgets/TextFit.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace metaview {

namespace {

const QColor kBedColour(127, 0, 255);
const QColor kObjectColour(255, 0, 0);
const QColor kGridColour(136, 119, 153);
constexpr int kCaptionPoints = 12;
constexpr int kBoldWeight = 75;
constexpr int kGridColumns = 10;
constexpr int kGridRows = 6;
// The panel's screen, which the page gives the area.
constexpr int kAreaWidth = 320;
constexpr int kAreaHeight = 240;
// Between the picture and the caption's line.
constexpr double kCaptionGap = 2;
// An area too small for the picture still draws it, a speck.
constexpr double kLeastScale = 0.01;

QFont LabelFont(const QFont& base)
{
    QFont font(base);
    font.setPointSize(kCaptionPoints);
    font.setWeight(kBoldWeight);
    return font;
}

} // namespace

RenderArea::RenderArea(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the exposed
    // rectangle itself before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetScalingFactor(0.5f, 1.07f);
    resize(sizeHint());
}

QSize RenderArea::sizeHint() const
{
    return QSize(kAreaWidth, kAreaHeight);
}

QSize RenderArea::minimumSizeHint() const
{
    return sizeHint();
}

void RenderArea::SetScalingFactor(float a, float s)
{
    // Sizes are cut to whole pixels and the halves are integer divisions. With a = 0.5, 415 x 234
    // becomes 207 x 117, and the corner lands at (236 - 103, 133 - 58) = (133, 75).
    const int width = static_cast<int>(kRoomWidth * static_cast<double>(a));
    const int height = static_cast<int>(kRoomHeight * static_cast<double>(a));
    mBackWall = QRect(kRoomCentreX - width / 2, kRoomCentreY - height / 2, width, height);
    mfRingGrowth = s;
    update();
}

void RenderArea::SetScreenPoints(const QPointF (&points)[4], const QColor& colour, const QString& viewName)
{
    for (int i = 0; i < 4; ++i)
        mScreen[i] = points[i];
    mScreenColour = colour;
    msViewName = viewName;
    update();
}

void RenderArea::SetPresentationName(const QString& name)
{
    // The view name is read at this moment, so a new one shows only if SetScreenPoints ran first.
    // The two-argument arg fills both places in one pass, which leaves a percent sign in a name as
    // it is.
    msCaption = QStringLiteral("%1 : %2 ").arg(msViewName, name);
    update();
}

void RenderArea::SetDynamicObjectList(const QList<QVector3D>* objects)
{
    mpObjects = objects;
    update();
}

void RenderArea::SetBedObjectList(const QList<QVector3D>* beds, const QList<QString>* names)
{
    mpBeds = beds;
    mpBedNames = names;
    update();
}

void RenderArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    LayOut(painter.device());
    // The saved state confines the picture's transform to the room; what follows is already in
    // area coordinates and would be scaled twice.
    painter.save();
    painter.setTransform(mToArea);
    DrawVisualiserView(painter);
    painter.restore();
    DrawCaption(painter);
    const std::vector<Marker> markers = Markers();
    DrawMarkers(painter, markers);
    DrawLabels(painter, markers);
}

void RenderArea::LayOut(const QPaintDevice* device)
{
    const double line = std::ceil(QFontMetricsF(PaintedFont(LabelFont(font()), device)).height());
    mfScale = std::max(kLeastScale,
                       std::min(width() / double(kRenderWidth), (height() - kCaptionGap - line) / kRenderHeight));
    const double pictureHeight = kRenderHeight * mfScale;
    const double left = (width() - kRenderWidth * mfScale) / 2;
    const double top = (height() - pictureHeight - kCaptionGap - line) / 2;
    // Points are scaled first and then moved, so the picture's origin lands exactly on (left,
    // top).
    mToArea = QTransform::fromTranslate(left, top).scale(mfScale, mfScale);
    mCaptionBox = QRectF(0, top + pictureHeight + kCaptionGap, width(), line);
}

// A pen as wide on the area as the picture's design has it.
QPen RenderArea::Pen(const QColor& colour, double pixels) const
{
    // Dividing by the scale cancels the painter's transform: 2 pixels at a scale of 0.5 make a pen
    // 4 picture units wide.
    return QPen(colour, pixels / mfScale);
}

void RenderArea::DrawVisualiserView(QPainter& painter)
{
    const QPen edgePen = Pen(Qt::gray, 2);
    painter.setPen(edgePen);
    painter.setBrush(mScreenColour);
    painter.drawRect(mBackWall);

    // Without a brush the rings stay outlines; a filled one would cover the back wall and the
    // smaller rings drawn before it.
    painter.setBrush(Qt::NoBrush);
    for (int k = 1; k <= kRings; ++k) {
        // Each ring grows from the back wall by a power, not from the ring before it, so the cut
        // to whole pixels does not add up. A wall of 207 x 117 with a growth of 1.07 gives ring 10
        // a factor of 1.967 and a size of 407 x 230.
        const double growth = std::pow(static_cast<double>(mfRingGrowth), k);
        const int width = static_cast<int>(mBackWall.width() * growth);
        const int height = static_cast<int>(mBackWall.height() * growth);
        mRings[k - 1] = QRect(kRoomCentreX - width / 2, kRoomCentreY - height / 2, width, height);
        // The outermost ring is the room's front opening and takes the same pen as the room's
        // edges.
        painter.setPen(k < kRings ? Pen(Qt::white, 1) : edgePen);
        painter.drawRect(mRings[k - 1]);
    }

    // The gradient is laid in picture coordinates, not relative to the screen's corners. Past its
    // end at (100, 100) it continues in the last colour.
    QLinearGradient gradient(0, 0, 100, 100);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.5, Qt::black);
    gradient.setColorAt(1, Qt::gray);
    painter.setPen(Pen(Qt::blue, 1));
    painter.setBrush(gradient);
    painter.drawPolygon(QPolygonF({mScreen[0], mScreen[1], mScreen[2], mScreen[3]}));

    const QRect& front = mRings[kRings - 1];
    const QRect& back = mBackWall;
    painter.setPen(edgePen);
    painter.drawLine(front.topLeft(), back.topLeft());
    painter.drawLine(front.topRight(), back.topRight());
    painter.drawLine(front.bottomLeft(), back.bottomLeft());
    painter.drawLine(front.bottomRight(), back.bottomRight());

    painter.setPen(Pen(kGridColour, 1));
    // The back wall is divided in whole pixels while the front keeps fractions. A width of 207
    // gives steps of 20, and the last column takes up the remainder.
    const int backColumn = back.width() / kGridColumns;
    for (int i = 0; i < kGridColumns; ++i) {
        const qreal x = front.left() + front.width() * i / qreal(kGridColumns);
        painter.drawLine(QPointF(x, front.top()), QPointF(back.left() + i * backColumn, back.top()));
        painter.drawLine(QPointF(x, front.bottom()), QPointF(back.left() + i * backColumn, back.bottom()));
    }
    const int backRow = back.height() / kGridRows;
    for (int i = 0; i < kGridRows; ++i) {
        const qreal y = front.top() + front.height() * i / qreal(kGridRows);
        painter.drawLine(QPointF(front.left(), y), QPointF(back.left(), back.top() + i * backRow));
        painter.drawLine(QPointF(front.right(), y), QPointF(back.right(), back.top() + i * backRow));
    }
}

void RenderArea::DrawCaption(QPainter& painter)
{
    QFont font = PaintedFont(LabelFont(this->font()), painter.device());
    QString text = msCaption;
    // If no fitting font is found, the end of the text is cut with an ellipsis to keep it within
    // the box.
    if (!FitFontToBox(&font, QStringList{text}, mCaptionBox.size().toSize()))
        text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, mCaptionBox.width());
    painter.setPen(Qt::yellow);
    painter.setFont(font);
    painter.drawText(mCaptionBox, Qt::AlignCenter, text);
}

std::vector<RenderArea::Marker> RenderArea::Markers() const
{
    std::vector<Marker> markers;
    if (mpBeds != nullptr && mpBedNames != nullptr) {
        // The shorter list sets the count, so a speaker without a name, or a name without a
        // position, is left out and no index runs past an end.
        const int count = std::min(mpBeds->size(), mpBedNames->size());
        for (int i = 0; i < count; ++i)
            AddMarker(&markers, mpBeds->at(i), mpBedNames->at(i), false);
    }
    if (mpObjects != nullptr) {
        // The number is the place in the list, counted from 1. An object that cannot be drawn
        // leaves a gap: if the second is skipped, the labels read 1 and 3.
        for (int i = 0; i < mpObjects->size(); ++i)
            AddMarker(&markers, mpObjects->at(i), QString::number(i + 1), true);
    }
    return markers;
}

// The marker's centre lands on ScreenCentre(p) in the picture with a side
// of 32 z.
void RenderArea::AddMarker(std::vector<Marker>* markers, const QVector3D& p, const QString& label, bool circle) const
{
    if (!IsDrawable(p))
        return;
    const QPointF centre = mToArea.map(ScreenCentre(p));
    // Markers are drawn without the transform, so the scale is applied by hand: z = 0.5 at a scale
    // of 0.678 gives a side of 32 x 0.5 x 0.678, about 10.8 pixels.
    const double side = kMarkerSide * static_cast<double>(p.z()) * mfScale;
    markers->push_back({QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), label, circle});
}

void RenderArea::DrawMarkers(QPainter& painter, const std::vector<Marker>& markers)
{
    painter.setPen(Qt::NoPen);
    // Drawing follows list order, so where markers overlap, the objects' circles cover the
    // speakers' squares.
    for (const Marker& marker : markers) {
        painter.setBrush(marker.circle ? kObjectColour : kBedColour);
        if (marker.circle)
            painter.drawEllipse(marker.box);
        else
            painter.drawRect(marker.box);
    }
}

void RenderArea::DrawLabels(QPainter& painter, const std::vector<Marker>& markers)
{
    std::vector<LabelledMarker> labelled;
    for (const Marker& marker : markers)
        labelled.push_back({marker.box, marker.label, marker.circle ? kObjectColour : kBedColour});
    // The bounds end at the top of the caption box, which keeps the caption's line out of the
    // space offered to labels.
    DrawMarkerLabels(painter, LabelFont(font()), mfScale, labelled, QRectF(0, 0, width(), mCaptionBox.top()));
}

} // namespace metaview
