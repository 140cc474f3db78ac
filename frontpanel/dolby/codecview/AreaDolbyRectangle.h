#pragma once
// The drawing area of the Atmos grid page: the screen below the title row
// (320 x 200 pixels at 0, 40), black, repainted every 100 ms from
// construction on; the picture moves only once the area has been shown.
// The grid's 480 x 230 picture is shown whole, scaled to the area's width.

#include "DolbyGrid.h"

#include "widgets/Area.h"

#include <QTimer>
#include <QTransform>

class AreaDolbyRectangle : public Area
{
public:
    static constexpr int kPeriodMs = 100;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    explicit AreaDolbyRectangle(QWidget* parent = nullptr, uint32_t seed = DolbyGrid::kDefaultSeed);

    // One movement step and the picture, on any painter, shown or not.
    void Repaint(QPainter* painter);

    DolbyGrid& Grid() { return mGrid; }
    // The picture whole, as large as the area holds it, centred.
    QTransform PictureToArea() const;
    bool WasShown() const { return mbShown; }
    bool IsAnimating() const { return mTimer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DolbyGrid mGrid;
    QTimer mTimer;
    bool mbShown = false;
};
