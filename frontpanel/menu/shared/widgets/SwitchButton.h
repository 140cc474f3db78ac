#pragma once
// An animated on/off switch: a rounded track that grows under a round knob
// sliding from left (off) to right (on) in 100 ms. A press while enabled
// flips the value and emits valueChanged; SetValue places it without an
// animation or a signal. The style picks the texts and size:
//   0 "Yes"/"No" 60 x 24, 2 "True"/"False" 75 x 24, 3 no texts 45 x 24,
//   any other "On"/"Off" at the given geometry.
// Track and knob take the switch's height (less its 2-pixel border), and
// the texts keep its middle, whatever that height.

#include <QColor>
#include <QLinearGradient>
#include <QRect>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

class SwitchButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 100;

    SwitchButton(QWidget* parent, int style, QRect geometry);

    bool GetValue() const { return mbValue; }
    void SetValue(bool value);
    void SetEnabled(bool enabled);
    void SetLabelFont(const QFont& font);

    QWidget* Knob() const;
    QWidget* Track() const;
    QLabel* OnLabel() const { return mpLabelOn; }
    QLabel* OffLabel() const { return mpLabelOff; }

signals:
    void valueChanged(bool newvalue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A layout that widens the switch takes the knob, the track and the
    // "Off" text along to its new right end.
    void resizeEvent(QResizeEvent* event) override;

private:
    class SwitchBackground;
    class SwitchCircle;

    // The track with the knob at the right (on) or the left.
    QSize TrackSize(bool on) const;
    void UpdatePositions();
    void RefreshLabels();

    bool mbValue = false;
    bool mbEnabled = true;
    int miOffFromRight = 0; // the "Off" text's x, from the right edge
    QColor mBorderColour{120, 120, 120};
    QLinearGradient mLightGradient;
    QLabel* mpLabelOff = nullptr;
    QLabel* mpLabelOn = nullptr;
    SwitchBackground* mpBackground = nullptr;
    SwitchCircle* mpCircle = nullptr;
    QPropertyAnimation* mpKnobAnimation = nullptr;
    QPropertyAnimation* mpTrackAnimation = nullptr;
};
