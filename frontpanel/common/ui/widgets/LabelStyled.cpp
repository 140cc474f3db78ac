/*
 * Sets the shared look once in the constructor; sizing and measuring are passed on to the FontFit
 * helpers.
 */
#include "widgets/LabelStyled.h"

#include "style/LabelStyle.h"
#include "widgets/FontFit.h"

#include <QFontMetrics>

cLabelStyled::cLabelStyled(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setStyleSheet(cLabelStyle::Get(QStringLiteral("YellowLightBlack")));
    setFocusPolicy(Qt::NoFocus);
    AdjustFont(12, FONT_STYLE_UPRIGHT);
}

void cLabelStyled::AdjustFont(int pixelSize, FontStyle_e style)
{
    SetPanelFont(this, pixelSize, style == FONT_STYLE_ITALIC);
}

void cLabelStyled::SetElidedText(const QString& text)
{
    // Cut for the present font and width only, so call it after both are set. text() then returns
    // the shortened string.
    setText(QFontMetrics(font()).elidedText(text, Qt::ElideRight, width()));
}

int cLabelStyled::GetFontSize(const QString& text, const QLabel* label)
{
    return ShrinkFontToFit(text, label);
}
