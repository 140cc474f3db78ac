/*
 * Replaces the base constructor's 12-pixel font with a 20-pixel one and fixes place and caption.
 */
#include "widgets/ButtonMain.h"

#include "style/ButtonStyle.h"

cButtonMain::cButtonMain(QWidget* parent)
    : cButtonStyled(parent)
{
    setStyleSheet(cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    setGeometry(180, 5, 130, 30);
    setText(QStringLiteral("Menu"));
    AdjustFontSize(20);
}
