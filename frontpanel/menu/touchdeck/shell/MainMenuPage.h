#pragma once
// The menu program's main menu (page 0): the title "Menu", the unit mode
// from the hardware information, and a button per main page (1 to 6) in two
// columns. A button's press emits sigSwitchScreen with its page; the
// passcode lock disables buttons and marks them with a lock icon.

#include "pages/PageBase.h"

#include <array>
#include <cstdint>

class QGridLayout;
class QLabel;
class cButtonStyled;
class cLabelMenu;
struct HardwareInfo_s;

namespace touchdeck {

class cMainMenuPage : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kButtons = 49; // indexed by page; only 1 to 6 are placed

    explicit cMainMenuPage(QWidget* parent = nullptr);

    // Places a "GreenWhiteGreen" button with 20-pixel text for the page at
    // the next cell (column 0, column 1, then the next row).
    void AddButton(const QString& title, int index);
    // Pages without a button are ignored.
    void DisableButton(int index);
    void EnableButton(int index);

    cButtonStyled* Button(int index) const;
    QLabel* UnitModeLabel() const { return mpUnitMode; }

signals:
    void sigSwitchScreen(int page);

public slots:
    // true: the lock image as the button's icon; false: no icon.
    void sltSetLockIcon(uint8_t Index, bool bSetIcon);
    // Unit mode 1 hides the label; 2 "Fail Safe", 3 "Debug", others "Invalid".
    void sltHwInfo(const HardwareInfo_s* pHwInfo);

private:
    QLabel* mpUnitMode = nullptr;
    std::array<cButtonStyled*, kButtons> mButtons{}; // children of the page
    uint8_t muColumn = 0;
    uint8_t muRow = 0;
    cLabelMenu* mpTitle = nullptr;
    QGridLayout* mpGrid = nullptr;
};

} // namespace touchdeck
