/*
 * Lays out two overlapping wedges and a marker once in the constructor, after which SetBalance
 * only moves the marker. The position comes from MarkerLeft over mTravel, and update() schedules
 * paintEvent, which draws from the stored shapes.
 */
#include "widgets/BalanceSlider.h"

#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/PanelSetup.h"
#include "widgets/SliderMarker.h"

#include <QPainter>

BalanceSlider::BalanceSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                             QWidget* parent)
    : QWidget(parent)
    , mLeftLabel(this)
    , mRightLabel(this)
{
    SetUpPanel(this, position, size, background, autoFill);
    const int w = size.width();
    const int h = size.height();
    SetUpValueLabel(mLeftLabel, QRect(5, 5, 20, 20));
    SetUpValueLabel(mRightLabel, QRect(w - 25, 5, 20, 20));
    mLeftLabel.hide();
    mRightLabel.hide();
    // right() is the last pixel inside, 24 here, so the travel starts at 24 + 1 + 5 = 30. It ends
    // at w - 26, the pixel before the right label.
    const int left = mLeftLabel.geometry().right() + 1 + miMargin;
    const int right = w - 26;
    mTravel = QRect(QPoint(left, 5), QPoint(right, h - 1));
    mMarker = QRect(QPoint(left, 0), QPoint(left + 9, 69));
    mLeftWedge[0] = QPointF(left, h - 5);
    mLeftWedge[1] = QPointF(right, h - 5);
    mLeftWedge[2] = QPointF(right, 5);
    mRightWedge[0] = QPointF(right, h - 5);
    mRightWedge[1] = QPointF(left, h - 5);
    mRightWedge[2] = QPointF(left, 5);
    // The ramp stays at the marker's first place; both its stops get the same colour, so the
    // moving marker looks even.
    mRamp = QLinearGradient(mMarker.topLeft(), mMarker.bottomRight());
    SetBalance(0.0f, 100.0f);
}

void BalanceSlider::SetBalance(float first, float second)
{
    // Negated because every comparison with NaN is false, so NaN is rejected too.
    if (!(first >= 0.0f && first <= 100.0f)) {
        FpZevError("Balance Slider value passed is invalid.\n");
        return;
    }
    SetRampColours(mRamp, QStringLiteral("Orange"), QStringLiteral("Orange"));
    mMarker.moveLeft(MarkerLeft(mTravel, first, 5.0f));
    mLeftLabel.setText(QString::number(first, 'g', 6));
    mRightLabel.setText(QString::number(second, 'g', 6));
    update();
}

void BalanceSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(cSysColor::GetColor(QStringLiteral("YellowCesspool")));
    painter.drawPolygon(mLeftWedge, 3);
    painter.setBrush(cSysColor::GetColor(QStringLiteral("BlueSky")));
    // Drawn second, so it covers the left wedge where they overlap.
    painter.drawPolygon(mRightWedge, 3);
    painter.fillRect(mMarker, QBrush(mRamp));
}
