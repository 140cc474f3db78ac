/*
 * Stacks three child labels in a frame and paints the divider between the first two itself. The
 * constructor derives the whole layout from the given size, and later calls change only texts, the
 * title's font or the line's colour. Events reach listeners before the frame handles them.
 */
#include "widgets/LoudnessDisplayWidget.h"

#include "widgets/FontFit.h"
#include "widgets/PanelSetup.h"

#include <QLabel>
#include <QPainter>
#include <QPen>

namespace {

QLabel* MakeLabel(QWidget* parent, const QRect& geometry, int points, const char* text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    SetFontPoints(label, points);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QString::fromLatin1(text));
    return label;
}

} // namespace

cLoudnessDisplayWidget::cLoudnessDisplayWidget(const QPoint& position, const QSize& size, const QColor& background,
                                               bool autoFill, QWidget* parent)
    : QFrame(parent)
{
    SetUpPanel(this, position, size, background, autoFill);
    const int w = size.width();
    const int h = size.height();
    const int m = miBorderMargin;
    const int s = miSpacing;
    // Title, value and unit take about 30, 50 and 20 percent of the height, less margins. For h =
    // 100 the title covers rows 2 to 27, the divider lies at 32, the value covers 38 to 79 and the
    // unit 82 to 97.
    const int a = int(0.3 * h - 2 * m);
    mpTitle = MakeLabel(this, QRect(m, m, w - 2 * m, a), 14, "Dialnorm");
    mpTitle->setWordWrap(true);
    mDivider = QLine(0, a + 3 * m, w, a + 3 * m);
    mpValue = MakeLabel(this, QRect(m, a + 4 * m + s, w - 2 * m, int(0.5 * h - 2 * m - s)), 24, "22");
    const int unitTop = mpValue->geometry().bottom() + 1 + m;
    mpUnit = MakeLabel(this, QRect(m, unitTop, w - 2 * m, int(0.2 * h - 2 * m)), 14, "dBFS");
    // A QLabel is also a QFrame, so the first rule matches the labels too; the later QLabel rule
    // takes their border away again.
    setStyleSheet(QStringLiteral("QFrame{border: 2px solid grey;background-color: black;}"
                                 "QLabel{color: #D3D3D3;background-color: black;border: 1px none black;"
                                 "border-style: none;}"
                                 "QLine{color: yellow;background-color: yellow;}"));
}

void cLoudnessDisplayWidget::SetValues(const QString& title, const QString& value, const QString& unit)
{
    mpTitle->setText(title);
    mpValue->setText(value);
    mpUnit->setText(unit);
}

void cLoudnessDisplayWidget::SetLoudnessValue(const QString& value)
{
    mpValue->setText(value);
}

void cLoudnessDisplayWidget::SetTitle(const QString& title)
{
    mpTitle->setText(title);
    SetTitleFont(title, 0);
}

void cLoudnessDisplayWidget::SetTitleFont(const QString& text, int points)
{
    // Measuring starts from the title's current font, so 0 can only keep or reduce its size.
    SetFontPoints(mpTitle, points == 0 ? GetFontSize(text) : points);
}

int cLoudnessDisplayWidget::GetFontSize(const QString& text) const
{
    return ShrinkFontToFit(text, mpTitle);
}

void cLoudnessDisplayWidget::SetLineColor(const QColor& colour)
{
    mLineColour = colour;
    update();
}

void cLoudnessDisplayWidget::paintEvent(QPaintEvent* event)
{
    // The frame goes first, or its background would cover the divider. The pen is as wide as
    // miSpacing, the gap the layout leaves for it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(mLineColour, miSpacing));
    painter.drawLine(mDivider);
}

bool cLoudnessDisplayWidget::event(QEvent* e)
{
    emit sigWidgetEvent(e);
    return QFrame::event(e);
}
