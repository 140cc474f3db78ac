/*
 * Once the area is shown, each paint first moves the grid one step and then draws it, so the timer
 * sets the pace and an extra paint also advances the picture.
 */
#include "AreaDolbyRectangle.h"

#include <QPainter>

#include <algorithm>

AreaDolbyRectangle::AreaDolbyRectangle(QWidget* parent, uint32_t seed)
    : Area(QPoint(0, 40), QSize(kWidth, kHeight), Qt::black, true, parent)
    , mGrid(seed)
{
    connect(&mTimer, &QTimer::timeout, this, [this] { update(); });
    mTimer.start(kPeriodMs);
}

QTransform AreaDolbyRectangle::PictureToArea() const
{
    const double scale =
        std::min(width() / double(DolbyGrid::kPictureWidth), height() / double(DolbyGrid::kPictureHeight));
    // At 320 x 200 the scale is 2/3, so the picture is 153.3 pixels high with 23.3 above it.
    // Points are scaled before they are moved, so the offset is in area pixels.
    return QTransform::fromTranslate((width() - DolbyGrid::kPictureWidth * scale) / 2,
                                     (height() - DolbyGrid::kPictureHeight * scale) / 2)
        .scale(scale, scale);
}

void AreaDolbyRectangle::Repaint(QPainter* painter)
{
    mGrid.SetRandomMovements();
    mGrid.DrawPicture(painter);
}

void AreaDolbyRectangle::showEvent(QShowEvent* event)
{
    Area::showEvent(event);
    mbShown = true;
}

void AreaDolbyRectangle::paintEvent(QPaintEvent*)
{
    if (!mbShown)
        return;
    QPainter painter(this);
    painter.setTransform(PictureToArea());
    Repaint(&painter);
}
