/*
 * Paints a room in perspective and moves numbered circles about in it. SetRandomMovements picks
 * objects with the seeded generator and moves them through StepObject; DrawPicture paints the
 * wall, frames and lines and ends with DrawCircle. The two sides meet in mRectangles: DrawPicture
 * stores the frames there, and a circle's size and colour are looked up in them, so until the
 * first DrawPicture each object counts as outside them all. Shapes are drawn in picture
 * coordinates, the numbers in device pixels.
 */
#include "DolbyGrid.h"

#include "widgets/MarkerLabels.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kLabelPoints = 12;

// How much the painter's transform scales the picture (a picture scaled to
// nothing is drawn as a speck).
double Scale(const QPainter* painter)
{
    // The lower limit keeps 1 / Scale in DrawPicture finite, at most 100. The root of the
    // determinant is the mean scale of the two axes: a picture doubled in width and height has
    // determinant 4 and scale 2.
    constexpr double kLeast = 0.01;
    return std::max(kLeast, std::sqrt(std::abs(painter->worldTransform().determinant())));
}

} // namespace

DolbyGrid::DolbyGrid(uint32_t seed, QObject* parent)
    : QObject(parent)
    , mRandom(seed)
{
    for (QPoint& object : mObjects)
        object = QPoint(kMinX + int(mRandom() % 390), kMinY + int(mRandom() % 180));
}

// Each axis turns back on its own. At x 38 an even move would reach 35, below kMinX, so x becomes
// 43; at x 39 it reaches 36, which is still allowed.
QPoint DolbyGrid::StepObject(const QPoint& position, int move)
{
    int x = position.x();
    int y = position.y();
    if (move % 2 == 0) {
        x = x - 3 < kMinX ? x + 5 : x - 3;
        y = y - 3 < kMinY ? y + 5 : y - 3;
    } else {
        x = x + 3 > kMaxX ? x - 5 : x + 3;
        y = y + 3 > kMaxY ? y - 5 : y + 3;
    }
    return QPoint(x, y);
}

void DolbyGrid::SetRandomMovements()
{
    // Even and odd moves alternate, four of each, and one object may be picked several times in a
    // call.
    for (int move = 0; move < 8; ++move) {
        QPoint& object = mObjects[mRandom() % kObjects];
        object = StepObject(object, move);
    }
}

void DolbyGrid::DrawPicture(QPainter* painter)
{
    if (painter == nullptr)
        return;
    // Lines as wide on the screen as the design has them, at any scale.
    const double pixel = 1 / Scale(painter);
    const QPen thick(Qt::white, 2 * pixel, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen thin(Qt::white, pixel, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect wall(kWallX, kWallY, kWallWidth, kWallHeight);
    painter->fillRect(wall, QColor(92, 8, 99));
    painter->setPen(thick);
    painter->drawRect(wall);

    // The white panel (60, 28, 210 x 101) is not filled: painted here it
    // would cover most of the back wall just drawn and the ceiling grid.
    painter->setPen(thin);

    double width = kWallWidth * 1.13;
    double height = kWallHeight * 1.13;
    // The first frame is 135 x 64 at (172, 82), the last 407 x 193 at (36, 18). The running size
    // stays fractional; only the stored rectangles are cut to whole pixels.
    for (int k = 0; k < kRectangles; ++k) {
        mRectangles[k] = QRect(int(240 - width / 2), int(115 - height / 2), int(width), int(height));
        if (k == kRectangles - 1)
            painter->setPen(thick);
        painter->drawRect(mRectangles[k]);
        width *= 1.13;
        height *= 1.13;
    }

    const QRect& outer = mRectangles[kRectangles - 1];
    const int left = outer.x();
    const int top = outer.y();
    // Left plus width, since QRect::right() would give one pixel less.
    const int right = outer.x() + outer.width();
    const int bottom = outer.y() + outer.height();
    const int wallRight = kWallX + kWallWidth;
    const int wallBottom = kWallY + kWallHeight;
    painter->setPen(thick);
    painter->drawLine(left, top, kWallX, kWallY);
    painter->drawLine(right, top, wallRight, kWallY);
    painter->drawLine(left, bottom, kWallX, wallBottom);
    painter->drawLine(right, bottom, wallRight, wallBottom);

    painter->setPen(thin);
    const int stepX = kWallWidth / 10;
    const int stepY = kWallHeight / 6;
    for (int i = 0; i < 10; ++i) {
        const int x = left + i * (outer.width() / 10);
        painter->drawLine(x, top, kWallX + stepX * i, kWallY);
        painter->drawLine(x, bottom, kWallX + stepX * i, wallBottom);
    }
    for (int i = 0; i < 6; ++i) {
        const int y = top + i * (outer.height() / 6);
        painter->drawLine(left, y, kWallX, kWallY + stepY * i);
        painter->drawLine(right, y, wallRight, kWallY + stepY * i);
    }
    DrawCircle(painter);
}

int DolbyGrid::InnermostRectangle(const QPoint& point) const
{
    // The frames are stored from smallest to largest, so the first hit is the innermost. Null ones
    // have not been drawn yet.
    for (int k = 0; k < kRectangles; ++k) {
        if (!mRectangles[k].isNull() && mRectangles[k].contains(point, true))
            return k;
    }
    return -1;
}

int DolbyGrid::CircleSizeAt(const QPoint& point) const
{
    const int k = InnermostRectangle(point);
    return k < 0 ? 38 : 18 + 2 * k;
}

QColor DolbyGrid::CircleColourAt(const QPoint& point) const
{
    const int k = InnermostRectangle(point);
    if (k >= 0 && k <= 2)
        return QColor(128, 0, 0);
    if (k >= 3 && k <= 5)
        return QColor(255, 102, 102);
    return QColor(255, 0, 0);
}

void DolbyGrid::DrawCircle(QPainter* painter)
{
    if (painter == nullptr)
        return;
    const QTransform toDevice = painter->worldTransform();
    std::vector<LabelledMarker> markers;
    painter->setPen(Qt::NoPen);
    for (int n = 0; n < kObjects; ++n) {
        const QPoint& object = mObjects[n];
        // The lookup uses the object's position, which is the circle's top-left corner and not its
        // centre.
        const int size = CircleSizeAt(object);
        const QRect square(object.x(), object.y(), size, size);
        const QColor colour = CircleColourAt(object);
        painter->setBrush(colour);
        painter->drawEllipse(square);
        markers.push_back({toDevice.mapRect(QRectF(square)), QString::number(n + 1), colour});
    }
    painter->setBrush(Qt::NoBrush);
    // The numbers after every circle, in the device's pixels, within the
    // picture: a circle drawn later covers none.
    QFont font = painter->font();
    font.setPointSize(kLabelPoints);
    font.setBold(true);
    // Must be read before resetTransform, after which it would be 1; toDevice is taken early for
    // the same reason.
    const double scale = Scale(painter);
    painter->save();
    painter->resetTransform();
    DrawMarkerLabels(*painter, font, scale, markers, toDevice.mapRect(QRectF(0, 0, kPictureWidth, kPictureHeight)));
    painter->restore();
}
