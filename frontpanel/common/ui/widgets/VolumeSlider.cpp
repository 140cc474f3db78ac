/*
 * Paints a wedge that rises to the right with a marker over it, and shows the value in a child
 * label. The constructor fixes the geometry; SetVolume then moves and recolours the marker and
 * hands the value to SetVolumeLabel, whose update() also brings the marker's repaint. paintEvent
 * only draws the stored shapes.
 */
#include "widgets/VolumeSlider.h"

#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/PanelSetup.h"
#include "widgets/SliderMarker.h"
#include "widgets/TextFit.h"

#include <QPainter>

VolumeSlider::VolumeSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                           QWidget* parent)
    : QWidget(parent)
    , mValueLabel(this)
{
    SetUpPanel(this, position, size, background, autoFill);
    const int w = size.width();
    const int h = size.height();
    SetUpValueLabel(mValueLabel, QRect(5, 5, 34, 20));
    // The marker, centred on the value, stops two blank columns short of
    // the label at 0.
    const int left = mValueLabel.geometry().right() + 1 + kLabelGap + kMarkerHalfWidth;
    // With the label's right edge at 38, left is 38 + 1 + 2 + 8 = 49.
    mTravel = QRect(QPoint(left, 7), QPoint(w - 8, h - 1));
    mMarker = QRect(QPoint(left, 0), QPoint(left + 14, 69));
    mWedge[0] = QPointF(left, h - 7);
    mWedge[1] = QPointF(w - 8, h - 7);
    mWedge[2] = QPointF(w - 8, 7);
    mRamp = QLinearGradient(mMarker.topLeft(), mMarker.bottomRight());
    SetVolume(0.0f);
}

void VolumeSlider::SetVolume(float volume)
{
    // The range test is negated because comparisons with NaN are false, so NaN is turned away too.
    if (!(volume >= 0.0f && volume <= 100.0f)) {
        FpZevError("Volume Slider value passed is invalid.\n");
        return;
    }
    mfVolume = volume;
    // Fractions between the limits count: 60.5 is still green, 61 and 80 are yellow, 80.5 is red.
    if (volume > 80.0f)
        SetRampColours(mRamp, QStringLiteral("Red"), QStringLiteral("Red"));
    else if (volume < 61.0f)
        SetRampColours(mRamp, QStringLiteral("Green"), QStringLiteral("GreenDark"));
    else
        SetRampColours(mRamp, QStringLiteral("Yellow"), QStringLiteral("Yellow"));
    mMarker.moveLeft(MarkerLeft(mTravel, volume, 7.5f));
    SetVolumeLabel(volume);
}

void VolumeSlider::SetVolumeLabel(float value)
{
    // The register's 1023 is wider than the label at its designed size.
    ShowFitted(&mValueLabel, QString::number(value, 'g', 6));
    update();
}

void VolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.drawPolygon(mWedge, 3);
    painter.fillRect(mMarker, QBrush(mRamp));
}
