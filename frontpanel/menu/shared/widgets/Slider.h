#pragma once
// A titled horizontal slider of the menu pages (tone and level settings):
// a value label showing "<title>\n<value x multiplier> <unit>" beside a
// QSlider, both in a frame named "MyFrame", with two range texts painted
// above the slider. A press on it takes the focus, shows the focused style
// and emits sigSliderPressed. Values set from outside (SetValue) move the
// slider without emitting valueChanged; the operator's moves and the knob's
// steps (Increment, Decrement) emit it.

#include <QFrame>
#include <QString>

class QLabel;
class QSlider;

class cSlider : public QFrame
{
    Q_OBJECT

public:
    explicit cSlider(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void SetUnit(const QString& unit);
    // Display multiplier of the value (the pages give 2).
    void SetStep(int multiplier);
    void SetRange(int min, int max);
    // Ignored unless min <= v <= max.
    void SetValue(int v);
    // One unit up or down, within the range; nothing at the end.
    void Increment();
    void Decrement();
    void SetGradientColors(const QString& filled, const QString& rest);
    void SetRangeLabels(const QString& left, const QString& right);
    void SetFontSize(int pixelSize);
    void SetDefaultStyle();
    void SetFocusStyle();
    void UpdateGeometry();

    int Value() const { return miValue; }
    QLabel* ValueLabel() const { return mpValueLabel; }
    QSlider* InnerSlider() const { return mpSlider; }
    QFrame* Frame() const { return mpFrame; }

    static const char* UnfocusedStyle();
    static const char* FocusedStyle();

signals:
    void sliderReleased();
    void sigSliderPressed(QWidget* pSlider);
    void valueChanged(int value);

public slots:
    void slotUpdateSliderPos(int iVal);
    void sltFocus();
    void sltSendPressedSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateLabel();

    QString msTitle;
    QString msLeftRange;
    QString msRightRange;
    QString msUnit;
    int miValue = 0;
    int miMultiplier = 1;
    int miFontSize = 10;
    int miMin = 0;
    int miMax = 100;
    int miLeftTextX = 0;
    int miRightTextX = 0;
    QFrame* mpFrame = nullptr;
    QLabel* mpValueLabel = nullptr;
    QSlider* mpSlider = nullptr;
};
