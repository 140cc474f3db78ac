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
    // Only the label text, without range check.
    void SetVolumeLabel(float value);
    float GetVolume() const { return mfVolume; }

    const QRect& MarkerRect() const { return mMarker; }
    const QLabel* ValueLabel() const { return &mValueLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel mValueLabel;
    float mfVolume = 0.0f;
    QRect mTravel;
    QRect mMarker;
    QLinearGradient mRamp;
    int miMargin = 7;
    QPointF mWedge[3];
};
