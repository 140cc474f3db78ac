#include "RenderArea.h"

#include "VisualiserGeometry.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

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
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetScalingFactor(0.5f, 1.07f);
    resize(sizeHint());
}

QSize RenderArea::sizeHint() const
{
    return QSize(kRenderWidth, kRenderHeight);
}

QSize RenderArea::minimumSizeHint() const
{
    return sizeHint();
}

void RenderArea::SetScalingFactor(float a, float s)
{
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
    DrawVisualiserView(painter);
    DrawBedObjects(painter);
    DrawDynamicObjects(painter);
}

void RenderArea::DrawVisualiserView(QPainter& painter)
{
    const QPen edgePen(Qt::gray, 2);
    painter.setPen(edgePen);
    painter.setBrush(mScreenColour);
    painter.drawRect(mBackWall);

    painter.setBrush(Qt::NoBrush);
    for (int k = 1; k <= kRings; ++k) {
        const double growth = std::pow(static_cast<double>(mfRingGrowth), k);
        const int width = static_cast<int>(mBackWall.width() * growth);
        const int height = static_cast<int>(mBackWall.height() * growth);
        mRings[k - 1] = QRect(kRoomCentreX - width / 2, kRoomCentreY - height / 2, width, height);
        painter.setPen(k < kRings ? QPen(Qt::white) : edgePen);
        painter.drawRect(mRings[k - 1]);
    }

    QLinearGradient gradient(0, 0, 100, 100);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.5, Qt::black);
    gradient.setColorAt(1, Qt::gray);
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(gradient);
    painter.drawPolygon(QPolygonF({mScreen[0], mScreen[1], mScreen[2], mScreen[3]}));

    const QRect& front = mRings[kRings - 1];
    const QRect& back = mBackWall;
    painter.setPen(edgePen);
    painter.drawLine(front.topLeft(), back.topLeft());
    painter.drawLine(front.topRight(), back.topRight());
    painter.drawLine(front.bottomLeft(), back.bottomLeft());
    painter.drawLine(front.bottomRight(), back.bottomRight());

    painter.setPen(QPen(kGridColour, 1));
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

    painter.setPen(Qt::yellow);
    painter.setFont(LabelFont(font()));
    painter.drawText(mCaptionRect, Qt::AlignCenter, msCaption);
}

void RenderArea::DrawMarker(QPainter& painter, const QVector3D& p, const QString& label, bool circle)
{
    if (!IsDrawable(p))
        return;
    const qreal z = p.z();
    painter.save();
    // Scaled by the depth about the picture's centre: the marker's centre
    // lands on ScreenCentre(p) with a side of 32 z.
    painter.translate((kRenderWidth - kRoomWidth * z) / 2, (kRenderHeight - kRoomHeight * z) / 2);
    painter.scale(z, z);
    const QRectF marker((p.x() + 1) * 100 * kRoomWidth / 200 - kMarkerSide / 2,
                        (p.y() + 1) * 100 * kRoomHeight / 200 - kMarkerSide / 2, kMarkerSide, kMarkerSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle ? kObjectColour : kBedColour);
    if (circle)
        painter.drawEllipse(marker);
    else
        painter.drawRect(marker);
    painter.setPen(Qt::black);
    painter.setFont(LabelFont(font()));
    painter.drawText(marker, Qt::AlignCenter, label);
    painter.restore();
}

void RenderArea::DrawBedObjects(QPainter& painter)
{
    if (mpBeds == nullptr || mpBedNames == nullptr)
        return;
    const int count = std::min(mpBeds->size(), mpBedNames->size());
    for (int i = 0; i < count; ++i)
        DrawMarker(painter, mpBeds->at(i), mpBedNames->at(i), false);
}

void RenderArea::DrawDynamicObjects(QPainter& painter)
{
    if (mpObjects == nullptr)
        return;
    for (int i = 0; i < mpObjects->size(); ++i)
        DrawMarker(painter, mpObjects->at(i), QString::number(i + 1), true);
}

} // namespace metaview
