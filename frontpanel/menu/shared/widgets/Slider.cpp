/*
 * Keeps three things in step: the inner QSlider's position, miValue and the label text. Moves by
 * the operator and by Increment or Decrement go through the QSlider, whose valueChanged first
 * updates miValue and the label and is then passed on; SetValue silences the QSlider and does that
 * update itself. There is no resize handler, so the owner calls UpdateGeometry after a change of
 * size, font size or left range text. The focused look also stays until SetDefaultStyle is called.
 */
#include "Slider.h"

#include "FpConnect.h"
#include "FpConsole.h"

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

namespace {

// FocusedText searches this text for the commented hover rule and the #MyFrame rule letter by
// letter. Changing either one, even by a space, means changing it there too, or the focused style
// loses its yellow frame without any error.
const char kUnfocusedStyle[] =
    "QSlider::groove:horizontal {border: 1px solid #bbb;background: white;height: 40px;border-radius: 1px;}"
    "QSlider::sub-page:horizontal {background: qlineargradient(x1: 0, y1: 0,    x2: 0, y2: 1,stop: 0 #0f0, "
    "stop: 1 #00f100);border: 1px solid #777;height: 10px;border-radius: 4px;}"
    "QSlider::add-page:horizontal {background: #008000;border: 1px solid #777;height: 10px;border-radius: 4px;}"
    "QSlider::handle:horizontal {background: qlineargradient(x1:0, y1:0, x2:1, y2:1,stop:0 #eee, stop:1 "
    "#c0c0c0);border-left:4px solid #777; border-right:4px solid #777; width:25px;height:50px;margin-top: "
    "-2px;margin-bottom: -2px;border-radius: 4px;}"
    "QSlider::handle:horizontal:hover {background: qlineargradient(x1:0, y1:0, x2:1, y2:1,stop:0 #fff, "
    "stop:1 #ddd);border: 5px solid #444;border-radius: 4px;}"
    "QSlider::groove:horizontal:hover {gridline-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
    "stop:0 rgba(255, 255, 255, 255), stop:0.495 rgba(255, 255, 255, 255), stop:0.505 rgba(255, 0, 0, 255), "
    "stop:1 rgba(255, 0, 0, 255));}"
    "QSlider::sub-page:horizontal:disabled {background: #bbb;border-color: #999;}"
    "QSlider::add-page:horizontal:disabled {background: #eee;border-color: #999;}"
    "QSlider::handle:horizontal:disabled {background: #eee;border: 1px solid #aaa;border-radius: 4px;}"
    "/*QFrame::hover{border: 1px solid red;}*/"
    "QFrame::focus{border: 1px solid yellow;}QFrame::blur{border: 0px;}#MyFrame{ border: 0px solid black;}";

// The same rules without the commented one, the frame outlined in yellow.
QString FocusedText()
{
    QString text = QString::fromLatin1(kUnfocusedStyle);
    text.remove(QStringLiteral("/*QFrame::hover{border: 1px solid red;}*/"));
    text.replace(QStringLiteral("#MyFrame{ border: 0px solid black;}"),
                 QStringLiteral("#MyFrame{ border: 1px solid yellow;}"));
    return text;
}

QFont PixelFont(const QFont& base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias); // style strategy 128
    font.setFixedPitch(true);
    return font;
}

} // namespace

const char* cSlider::UnfocusedStyle()
{
    return kUnfocusedStyle;
}

const char* cSlider::FocusedStyle()
{
    // The static array is built on the first call and lives on, so the returned pointer stays
    // valid for callers.
    static const QByteArray text = FocusedText().toLatin1();
    return text.constData();
}

cSlider::cSlider(QWidget* parent)
    : QFrame(parent)
{
    mpFrame = new QFrame(this);
    mpFrame->setObjectName(QStringLiteral("MyFrame"));
    mpValueLabel = new QLabel(mpFrame);
    mpValueLabel->setTextFormat(Qt::PlainText);
    mpValueLabel->setText(QStringLiteral("Treble \n +2dB"));
    mpValueLabel->setStyleSheet(QStringLiteral("background-color:#00f100"));
    mpValueLabel->setAlignment(Qt::AlignCenter);
    mpSlider = new QSlider(Qt::Horizontal, mpFrame);
    mpSlider->setContentsMargins(5, 5, 5, 5);
    mpSlider->setRange(0, 100);
    mpSlider->setSingleStep(2);
    // Focus belongs to the cSlider as a whole; the inner slider does not take it on a click or by
    // tabbing.
    mpSlider->setFocusPolicy(Qt::NoFocus);
    mpSlider->setTickPosition(QSlider::TicksBothSides);
    mpSlider->setTickInterval(50);
    SetDefaultStyle();
    bool ok = true;
    // The order of these connections matters, as slots run in the order they were connected. The
    // focus style is set before sigSliderPressed goes out, and miValue is updated before
    // valueChanged, so a receiver that calls Value() reads the new value.
    FpConnect(ok, mpSlider, &QSlider::sliderPressed, this, &cSlider::sltFocus);
    FpConnect(ok, mpSlider, &QSlider::sliderPressed, this, &cSlider::sltSendPressedSignal);
    FpConnect(ok, mpSlider, &QSlider::valueChanged, this, &cSlider::slotUpdateSliderPos);
    FpConnect(ok, mpSlider, &QSlider::valueChanged, this, &cSlider::valueChanged);
    FpConnect(ok, mpSlider, &QSlider::sliderReleased, this, &cSlider::sliderReleased);
    if (!ok)
        FpZevError("sig/slot connect failed in Slider.");
}

void cSlider::SetTitle(const QString& title)
{
    msTitle = title;
    UpdateLabel();
}

void cSlider::SetUnit(const QString& unit)
{
    msUnit = unit;
    UpdateLabel();
}

void cSlider::SetStep(int multiplier)
{
    // Scales the label alone; the range, Value() and valueChanged stay in unscaled units.
    miMultiplier = multiplier;
    UpdateLabel();
}

void cSlider::SetRange(int min, int max)
{
    miMin = min;
    miMax = max;
    // QSlider pulls its value into the new range and reports the change: with the value at 0,
    // SetRange(5, 10) moves it to 5, emits valueChanged(5) and takes the focus.
    mpSlider->setRange(min, max);
}

void cSlider::SetValue(int v)
{
    if (v < miMin || v > miMax)
        return;
    // While blocked, slotUpdateSliderPos does not run, so miValue and the label are set by hand
    // below. The earlier block state is put back rather than cleared, in case a caller had already
    // blocked the slider.
    const bool blocked = mpSlider->blockSignals(true);
    mpSlider->setValue(v);
    mpSlider->blockSignals(blocked);
    miValue = v;
    UpdateLabel();
}

void cSlider::Increment()
{
    if (miValue < miMax)
        mpSlider->setValue(miValue + 1);
}

void cSlider::Decrement()
{
    if (miValue > miMin)
        mpSlider->setValue(miValue - 1);
}

void cSlider::SetGradientColors(const QString& filled, const QString& rest)
{
    const QString sub = QStringLiteral(
        "QSlider::sub-page:horizontal {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 %1, "
        "stop: 1 %2);}");
    const QString add = QStringLiteral(
        "QSlider::add-page:horizontal {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 %1, "
        "stop: 1 %2);}");
    // The new rules come after the copied frame rules and so win over them. As the slider's own
    // sheet outranks its parent's, the colours also survive later calls of SetFocusStyle and
    // SetDefaultStyle.
    mpSlider->setStyleSheet(mpFrame->styleSheet() + sub.arg(filled, filled) + add.arg(rest, rest));
    mpValueLabel->setStyleSheet(QStringLiteral("background-color:%1").arg(filled));
}

void cSlider::SetRangeLabels(const QString& left, const QString& right)
{
    msLeftRange = left;
    msRightRange = right;
    // Repaints but moves nothing; a left text that becomes empty or stops being empty changes the
    // strip UpdateGeometry reserves.
    update();
}

void cSlider::SetFontSize(int pixelSize)
{
    miFontSize = pixelSize;
    setFont(PixelFont(font(), pixelSize));
    mpValueLabel->setFont(PixelFont(mpValueLabel->font(), pixelSize));
}

void cSlider::SetDefaultStyle()
{
    mpFrame->setStyleSheet(QString::fromLatin1(UnfocusedStyle()));
}

void cSlider::SetFocusStyle()
{
    mpFrame->setStyleSheet(QString::fromLatin1(FocusedStyle()));
}

void cSlider::UpdateGeometry()
{
    const int w = width();
    const int h = height();
    // A strip one font size high is left free above the frame for the range texts, since the
    // frame, as a child, would paint over them.
    const int f = msLeftRange.isEmpty() ? 0 : miFontSize;
    const int x = w - 15;
    const int labelWidth = static_cast<int>(x * 0.2);
    const int sliderWidth = static_cast<int>(x * 0.8);
    // QRect takes both corner points as inside. With w = 415, h = 100 and f = 20, x is 400, the
    // label gets 80 and the slider 320 pixels: the frame spans y 20 to 94, and within it the label
    // spans x 5 to 84 and the slider 90 to 409.
    mpFrame->setGeometry(QRect(QPoint(0, f), QPoint(w - 1, h - 6)));
    mpValueLabel->setGeometry(QRect(QPoint(5, 5), QPoint(labelWidth + 4, h - 11 - f)));
    mpSlider->setGeometry(QRect(QPoint(labelWidth + 10, 5), QPoint(labelWidth + sliderWidth + 9, h - 11 - f)));
    miLeftTextX = labelWidth + 12;
    miRightTextX = labelWidth + sliderWidth - 9;
    update();
}

void cSlider::slotUpdateSliderPos(int iVal)
{
    // Knob steps arrive here as well, so they take the focus too, but without the focused style
    // that sltFocus sets.
    setFocus();
    miValue = iVal;
    UpdateLabel();
}

void cSlider::sltFocus()
{
    setFocus();
    SetFocusStyle();
}

void cSlider::sltSendPressedSignal()
{
    emit sigSliderPressed(this);
}

void cSlider::mousePressEvent(QMouseEvent* event)
{
    // Reached by presses on the label and the frame, which do not handle them; a press on the
    // slider's handle comes through sliderPressed instead and has the same two effects.
    sltFocus();
    sltSendPressedSignal();
    event->accept();
}

void cSlider::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (msLeftRange.isEmpty() && msRightRange.isEmpty())
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(miFontSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The left text may run as far as x = 240, so a start at 92 gives it 148 pixels; the right one
    // has 70.
    painter.drawText(QRect(miLeftTextX, -2, 240 - miLeftTextX, 102), Qt::AlignLeft | Qt::AlignTop, msLeftRange);
    painter.drawText(QRect(miRightTextX, -2, 70, 102), Qt::AlignLeft | Qt::AlignTop, msRightRange);
}

void cSlider::UpdateLabel()
{
    // Value 3 with multiplier 2, title "Bass" and unit "dB" gives "Bass", a line break and "6 dB".
    mpValueLabel->setText(msTitle + QLatin1Char('\n') + QString::number(miValue * miMultiplier) +
                          QLatin1Char(' ') + msUnit);
}
