#pragma once
// The balance as two wedges (left "YellowCesspool", right "BlueSky") with an
// orange marker; the two value labels exist but stay hidden.

#include <QColor>
#include <QLabel>
#include <QLinearGradient>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

class BalanceSlider : public QWidget
{
    Q_OBJECT

public:
    BalanceSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                  QWidget* parent = nullptr);

    // first: the left share 0..100, which places the marker; second only goes
    // into the right label. A first value outside 0..100 (or not a number)
    // prints a console line and changes nothing.
    void SetBalance(float first, float second);

    const QRect& MarkerRect() const { return mMarker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel mLeftLabel;
    QLabel mRightLabel;
    QRect mTravel;
    QRect mMarker;
    QLinearGradient mRamp;
    int miMargin = 5;
    QPointF mLeftWedge[3];
    QPointF mRightWedge[3];
};
