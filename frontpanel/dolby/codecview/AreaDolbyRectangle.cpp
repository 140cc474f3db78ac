#include "AreaDolbyRectangle.h"

#include <QPainter>

AreaDolbyRectangle::AreaDolbyRectangle(QWidget* parent, uint32_t seed)
    : Area(QPoint(0, 40), QSize(480, 230), Qt::black, true, parent)
    , mGrid(seed)
{
    connect(&mTimer, &QTimer::timeout, this, [this] { update(); });
    mTimer.start(kPeriodMs);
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
    Repaint(&painter);
}
