#pragma once
// The start page of the Dolby programs: the title "Dolby Menu" over a grid
// of large buttons, two per row, each naming the page it switches to.

#include "pages/PageBase.h"

#include <cstdint>

class QGridLayout;
class cLabelMenu;

class cMainMenuPage : public cPageBase
{
    Q_OBJECT

public:
    explicit cMainMenuPage(QWidget* parent = nullptr);

    // Adds a "GreenWhiteGreen" button with 20-pixel text (and the image as a
    // flat icon when imagePath is not null) at the next free cell: column 0,
    // column 1, then the next row. Its press emits sigSwitchScreen(pageIndex).
    void AddButton(const char* text, uint8_t pageIndex, const char* imagePath);

    QGridLayout* Grid() const { return mpGrid; }

signals:
    void sigSwitchScreen(int page);

private:
    QGridLayout* mpGrid = nullptr;
    cLabelMenu* mpTitle = nullptr;
    uint8_t muNextColumn = 0;
    uint8_t muNextRow = 0;
};
