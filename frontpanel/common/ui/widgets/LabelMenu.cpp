/*
 * Replaces the base constructor's font and style sheet with the title's own.
 */
#include "widgets/LabelMenu.h"

#include "style/LabelStyle.h"

cLabelMenu::cLabelMenu(QWidget* parent)
    : cLabelStyled(parent)
{
    setGeometry(10, 11, 200, 28);
    AdjustFont(16, FONT_STYLE_ITALIC);
    setStyleSheet(cLabelStyle::Get(QStringLiteral("BlackPlum")));
}
