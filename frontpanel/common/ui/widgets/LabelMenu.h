#pragma once
// A page title: italic 16-pixel text in the "BlackPlum" label style at the
// top left of the page.

#include "widgets/LabelStyled.h"

class cLabelMenu : public cLabelStyled
{
    Q_OBJECT

public:
    explicit cLabelMenu(QWidget* parent = nullptr);
};
