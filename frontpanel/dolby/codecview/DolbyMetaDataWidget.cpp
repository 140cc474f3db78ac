/*
 * Builds a fixed panel of three labels above a program button, placed by arithmetic on the size
 * given to the constructor and not by a layout. SetValues and SetProgramValue replace the texts
 * afterwards without fitting them again. SetWidgetFont is a separate static helper that sets or
 * searches a font size for a widget passed to it.
 */
#include "DolbyMetaDataWidget.h"

#include "style/ButtonStyle.h"
#include "widgets/FontFit.h"
#include "widgets/PanelSetup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* style, int points, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    SetFontPoints(label, points);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

} // namespace

cDolbyMetaDataWidget::cDolbyMetaDataWidget(const QPoint& position, const QSize& size, const QColor& background,
                                           bool autoFill, QWidget* parent)
    : QWidget(parent)
{
    SetUpPanel(this, position, size, background, autoFill);
    setStyleSheet(QStringLiteral("QFrame{border: 2px solid yellow;background-color: black;}QLabel{color: #FFFFFF;"
                                 "background-color: green;border-style: none;}QPushButton{color: Black;"
                                 "background-color: yellow;border: 2px solid #DADADA;border-radius: 12px;}"));
    const int w = size.width();
    const int h = size.height();
    // A quarter of the height each for the title and the pair of labels, the rest for the button.
    // At 200 x 120 a row is 30: labels start at y 2 and 30, the pair spans x 4 to 98 and 102 to
    // 196, and the button runs from y 62 to 116.
    const int row = std::max(1, h / 4);
    mpLabels[0] = MakeLabel(this, QStringLiteral("Metadata"), "BlackWhite", 13, QRect(4, 2, w - 8, row - 2));
    mpLabels[1] = MakeLabel(this, QStringLiteral("29.97 fps"), "GreenWhiteLight", 11, QRect(4, row, w / 2 - 6, row - 2));
    mpLabels[2] =
        MakeLabel(this, QStringLiteral("Atmos Present"), "OliveWhite", 11, QRect(w / 2 + 2, row, w / 2 - 6, row - 2));
    mpProgram = new QPushButton(QStringLiteral("Program 1"), this);
    SetFontPoints(mpProgram, 14);
    mpProgram->setGeometry(4, 2 * row + 2, w - 8, h - 2 * row - 6);
}

void cDolbyMetaDataWidget::SetValues(const QString& a, const QString& b, const QString& c)
{
    mpLabels[0]->setText(a);
    mpLabels[1]->setText(b);
    mpLabels[2]->setText(c);
}

void cDolbyMetaDataWidget::SetProgramValue(const QString& text)
{
    mpProgram->setText(text);
}

void cDolbyMetaDataWidget::SetWidgetFont(QWidget* widget, const QString& text, int size)
{
    if (widget == nullptr)
        return;
    if (size != 0) {
        SetFontPoints(widget, size);
        return;
    }
    QFont font = widget->font();
    int points = std::max(PointSizeOf(font), kSmallestFontPoints);
    // Stops at the first size that fits. The smallest size is not measured: it is used even if the
    // text overflows there.
    for (; points > kSmallestFontPoints; --points) {
        font.setPointSize(points);
        const QRect box = QFontMetrics(font).boundingRect(widget->rect(), Qt::AlignLeft | Qt::TextWordWrap, text);
        // Wrapping breaks between words, so one long word can still exceed the width; both
        // dimensions need the check.
        if (box.width() <= widget->width() && box.height() <= widget->height())
            break;
    }
    SetFontPoints(widget, points);
}
