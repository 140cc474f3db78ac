#pragma once
// The page's header button (its way back to the menu): "Menu" in 20-pixel
// text at the top right of the page.

#include "widgets/ButtonStyled.h"

class cButtonMain : public cButtonStyled
{
    Q_OBJECT

public:
    explicit cButtonMain(QWidget* parent = nullptr);
};
