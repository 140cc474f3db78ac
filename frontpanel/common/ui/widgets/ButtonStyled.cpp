/*
 * Takes its font from SetPanelFont, the same helper the styled labels use, so both get matching
 * type.
 */
#include "widgets/ButtonStyled.h"

#include "style/ButtonStyle.h"
#include "widgets/FontFit.h"

#include <QIcon>

cButtonStyled::cButtonStyled(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    setCheckable(false);
    setChecked(false);
    setFocusPolicy(Qt::NoFocus);
    AdjustFontSize(12);
}

void cButtonStyled::AdjustFontSize(int pixelSize)
{
    SetPanelFont(this, pixelSize, false);
}

void cButtonStyled::SetBackgroundImage(const char* path)
{
    if (path == nullptr)
        return;
    setIcon(QIcon(QString::fromUtf8(path)));
    setFlat(true);
    // An upper limit: a smaller bitmap keeps its own size, since QIcon does not enlarge pixmaps.
    setIconSize(QSize(220, 63));
}
