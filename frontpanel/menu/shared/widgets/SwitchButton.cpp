/*
 * Draws an on/off switch from a painted border, a track, a knob and two labels, of which one shows
 * at a time. A press flips the value, starts animations of the knob's position and the track's
 * size, and emits valueChanged; SetValue jumps to the final places without a signal.
 * UpdatePositions defines the resting places for both values, and whatever calls it once the
 * switch is built first stops the animations, which would otherwise go on moving the parts.
 */
#include "SwitchButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

// The look of one style: the texts, their top left corners in a switch 24 pixels high, and the
// size it insists on.
struct SwitchStyle
{
    const char* offText;
    QPoint offAt;
    const char* onText;
    QPoint onAt;
    QSize fixedSize; // empty: the given geometry
};

SwitchStyle StyleOf(int style, const QRect& geometry)
{
    switch (style) {
    case 0:
        return {"No", {33, 5}, "Yes", {12, 5}, {60, 24}};
    case 2:
        return {"False", {37, 5}, "True", {12, 5}, {75, 24}};
    case 3:
        return {"", {31, 5}, "", {12, 5}, {45, 24}};
    default:
        // The "Off" text is placed from the right edge, at x = 46 for a width of 80. The empty
        // braces make an invalid QSize, which counts as empty and so selects the caller's
        // geometry.
        return {"Off", {geometry.width() - 34, 5}, "On", {15, 5}, {}};
    }
}

// The styles place their texts for a 24-pixel switch; a taller one keeps
// them in its middle.
QPoint Centred(QPoint at, int height)
{
    // At height 40 a text meant for y = 5 moves down by 8 to y = 13.
    return at + QPoint(0, (height - 24) / 2);
}

QLinearGradient Vertical(int height, const QColor& top, const QColor& bottom)
{
    // The gradient runs in the painted widget's own pixels, so height must be that widget's height
    // for the colours to span it.
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A page's style sheet that gives its widgets a background would fill the
// track's and the knob's boxes with it (a square around the round knob):
// their own rule wins over the page's.
void KeepClearOfPageBackground(QWidget* part)
{
    part->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace

// The track: green while enabled, grey while disabled, as high as the
// switch less its border.
class SwitchButton::SwitchBackground : public QWidget
{
public:
    explicit SwitchBackground(QWidget* parent) : QWidget(parent) { KeepClearOfPageBackground(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor colour = isEnabled() ? QColor(154, 190, 50) : QColor(150, 150, 150);
        const qreal radius = height() / 2.0;
        painter.setBrush(colour);
        painter.drawRoundedRect(rect(), radius, radius);
        painter.setBrush(Vertical(height(), colour.lighter(120), colour));
        // Inset by 2 with a radius smaller by 2, the inner shape stays concentric and leaves an
        // even rim of the plain colour.
        painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
};

// The knob: concentric grey rings around a light face.
class SwitchButton::SwitchCircle : public QWidget
{
public:
    explicit SwitchCircle(QWidget* parent) : QWidget(parent) { KeepClearOfPageBackground(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Vertical(height(), QColor(250, 250, 250), QColor(150, 150, 150)));
        painter.drawEllipse(rect());
        // This gradient runs opposite to the first, so the one-pixel ring left outside it stands
        // out at top and bottom.
        painter.setBrush(Vertical(height(), QColor(150, 150, 150), QColor(240, 240, 240)));
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        painter.setBrush(QColor(210, 210, 210));
        painter.drawEllipse(rect().adjusted(3, 3, -3, -3));
    }
};

SwitchButton::SwitchButton(QWidget* parent, int style, QRect geometry)
    : QWidget(parent)
{
    const SwitchStyle look = StyleOf(style, geometry);
    // The size has to be settled first: the gradient, label places, knob and track below are all
    // computed from width() and height().
    if (look.fixedSize.isEmpty())
        setGeometry(geometry);
    else
        setFixedSize(look.fixedSize);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    mLightGradient = Vertical(height(), QColor(200, 200, 200), Qt::white);

    QFont labelFont = font();
    labelFont.setPixelSize(18);
    labelFont.setWeight(75);
    mpLabelOff = new QLabel(QString::fromLatin1(look.offText), this);
    mpLabelOff->setFont(labelFont);
    mpLabelOff->setStyleSheet(
        QStringLiteral("color: rgb(120, 120, 120); font-weight: bold; background-color: rgba(0, 0, 0,0);"));
    mpLabelOff->move(Centred(look.offAt, height()));
    // Kept for resizeEvent: "No" at x = 33 in a width of 60 gives 27 pixels from the right edge.
    miOffFromRight = width() - look.offAt.x();
    mpLabelOn = new QLabel(QString::fromLatin1(look.onText), this);
    mpLabelOn->setFont(labelFont);
    mpLabelOn->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255); font-weight: bold; background-color: rgba(0, 0, 0,0);"));
    mpLabelOn->move(Centred(look.onAt, height()));

    mpBackground = new SwitchBackground(this);
    mpBackground->move(2, 2);
    mpCircle = new SwitchCircle(this);
    mpCircle->setFixedSize(height() - 3, height() - 3);
    mpCircle->move(2, 2);
    mpKnobAnimation = new QPropertyAnimation(mpCircle, "pos", this);
    mpKnobAnimation->setDuration(kDurationMs);
    mpTrackAnimation = new QPropertyAnimation(mpBackground, "size", this);
    mpTrackAnimation->setDuration(kDurationMs);
    UpdatePositions();
    RefreshLabels();
}

QWidget* SwitchButton::Knob() const
{
    return mpCircle;
}

QWidget* SwitchButton::Track() const
{
    return mpBackground;
}

QSize SwitchButton::TrackSize(bool on) const
{
    const int high = height() - 4;
    // When off the track is a square, which its round corners turn into a disc behind the knob. A
    // 60 x 24 switch has a track of 56 x 20 when on and 20 x 20 when off.
    return QSize(on ? width() - 4 : high, high);
}

void SwitchButton::UpdatePositions()
{
    // In a 60 x 24 switch the knob, 21 pixels wide, rests at x = 36 when on and at x = 2 when off.
    mpCircle->move(mbValue ? width() - height() : 2, 2);
    mpBackground->resize(TrackSize(mbValue));
}

void SwitchButton::RefreshLabels()
{
    mpLabelOn->setVisible(mbValue);
    mpLabelOff->setVisible(!mbValue);
    // The labels were created before the track and so lie beneath it. "On" must be raised to show
    // on the green, and the knob after it to stay on top; "Off" remains below and is uncovered as
    // the track shrinks.
    mpLabelOn->raise();
    mpCircle->raise();
}

void SwitchButton::SetValue(bool value)
{
    // An equal value also leaves a running animation alone, so confirming a press from its own
    // signal does not cut the movement short.
    if (value == mbValue)
        return;
    mpKnobAnimation->stop();
    mpTrackAnimation->stop();
    mbValue = value;
    UpdatePositions();
    RefreshLabels();
    update();
}

void SwitchButton::SetEnabled(bool enabled)
{
    mbEnabled = enabled;
    // A child disabled explicitly stays disabled when its parent is enabled again, so both parts
    // must be switched here as well as the whole widget. Calling QWidget's setEnabled directly
    // would leave mbEnabled as it was.
    mpBackground->setEnabled(enabled);
    mpCircle->setEnabled(enabled);
    RefreshLabels();
    setEnabled(enabled);
    update();
}

void SwitchButton::SetLabelFont(const QFont& font)
{
    // The weight stays bold whatever the font says, because the labels' style sheets set it; their
    // places are not recomputed.
    mpLabelOn->setFont(font);
    mpLabelOff->setFont(font);
}

void SwitchButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!mbEnabled)
        return;
    const int w = width();
    const int h = height();
    // A second press during the movement drops it and starts the way back from the full end
    // position.
    mpKnobAnimation->stop();
    mpTrackAnimation->stop();
    if (!mbValue) {
        mpKnobAnimation->setStartValue(QPoint(5, 2));
        mpKnobAnimation->setEndValue(QPoint(w - h, 2));
    } else {
        mpKnobAnimation->setStartValue(QPoint(w - h, 2));
        mpKnobAnimation->setEndValue(QPoint(2, 2));
    }
    // Both sizes are read before mbValue flips: turning on a 60 x 24 switch grows the track from
    // 20 x 20 to 56 x 20 while the knob goes from x = 5 to 36.
    mpTrackAnimation->setStartValue(TrackSize(mbValue));
    mpTrackAnimation->setEndValue(TrackSize(!mbValue));
    mpKnobAnimation->start();
    mpTrackAnimation->start();
    mbValue = !mbValue;
    RefreshLabels();
    // Sent last, with value and labels already new but the movement just begun; a receiver can
    // refuse the change by calling SetValue with the old value.
    emit valueChanged(mbValue);
}

void SwitchButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The end values of a running animation belong to the old size, so it is stopped and the parts
    // are put at their resting places.
    mpKnobAnimation->stop();
    mpTrackAnimation->stop();
    UpdatePositions();
    // Keeps the distance to the right edge, so with 34 pixels stored a new width of 100 puts "Off"
    // at x = 66; "On" keeps its place at the left.
    mpLabelOff->move(width() - miOffFromRight, mpLabelOff->y());
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mBorderColour);
    // The border is what remains visible of this shape once the lighter one, a pixel smaller on
    // each side, covers it. A radius of 12 rounds the ends of a 24-pixel switch fully.
    painter.drawRoundedRect(rect(), 12, 12);
    painter.setBrush(mLightGradient);
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 10, 10);
}
