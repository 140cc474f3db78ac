#pragma once
// The monitoring volume as a black wedge with a coloured marker and the
// value in a label at the left: green up to 60, yellow from 61 to 80, red
// above.

#include <QColor>
#include <QLabel>
#include <QLinearGradient>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

class VolumeSlider : public QWidget
{
    Q_OBJECT

public:
    VolumeSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                 QWidget* parent = nullptr);

    // Volume 0..100: moves the marker, colours it and shows the value. A value
    // outside 0..100 (or not a number) prints a console line and changes
    // nothing.
    void SetVolume(float volume);
    // Only the label text, without range check: fitted to the label
    // (widgets/TextFit.h), so that a register value up to 1023 shows whole.
    void SetVolumeLabel(float value);
    float GetVolume() const { return mfVolume; }

    const QRect& MarkerRect() const { return mMarker; }
    const QLabel* ValueLabel() const { return &mValueLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kLabelGap = 2;
    static constexpr int kMarkerHalfWidth = 8;

    QLabel mValueLabel;
    float mfVolume = 0.0f;
    QRect mTravel;
    QRect mMarker;
    QLinearGradient mRamp;
    QPointF mWedge[3];
};
