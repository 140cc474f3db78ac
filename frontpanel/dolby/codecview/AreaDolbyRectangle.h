#pragma once
// The drawing area of the Atmos grid page: 480 x 230 pixels at 0, 40, black,
// repainted every 100 ms from construction on; the picture moves only once
// the area has been shown.

#include "DolbyGrid.h"

#include "widgets/Area.h"

#include <QTimer>

class AreaDolbyRectangle : public Area
{
public:
    static constexpr int kPeriodMs = 100;

    explicit AreaDolbyRectangle(QWidget* parent = nullptr, uint32_t seed = DolbyGrid::kDefaultSeed);

    // One movement step and the picture, on any painter, shown or not.
    void Repaint(QPainter* painter);

    DolbyGrid& Grid() { return mGrid; }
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
