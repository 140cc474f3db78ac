#pragma once
// Base of the menu program's sub-menus (Loudness, Unit Settings, System
// Options): a title, a "Menu" button back to the main menu, and a button
// per target page in an exclusive group whose ids are the page numbers.
// The passcode lock disables group buttons and marks them with a lock icon.

#include "pages/PageBase.h"

#include <cstdint>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class cButtonMain;
class cLabelMenu;

namespace touchdeck {

class cSubMenuPage : public cPageBase
{
    Q_OBJECT

public:
    // ignoredDisableId: a page whose button sltDisableMenuButtons leaves
    // alone (-1: none).
    cSubMenuPage(QWidget* parent, const QString& title, int ignoredDisableId = -1);

    // A target button in the group under its page id.
    cButtonMain* AddTarget(const QString& text, int pageId);
    QAbstractButton* Target(int pageId) const;
    cLabelMenu* Title() const { return mpTitle; }
    cButtonMain* MenuButton() const { return mpMenuButton; }

public slots:
    // Buttons of other ids are ignored.
    void sltDisableMenuButtons(int ePageId, bool bDisable);
    void sltSetLockIcon(uint8_t ePageId, bool bSetIcon);

protected:
    // The title and the "Menu" button (30 high, 140 wide) above a grid, a
    // stretch below (System Options, Unit Settings).
    QGridLayout* GridLayout();
    // Prints "ZEV_ERROR : " and the page's line when a connection failed.
    void CheckConnections(bool ok, const char* line);

private:
    cLabelMenu* mpTitle = nullptr;
    cButtonMain* mpMenuButton = nullptr;
    QButtonGroup* mpGroup = nullptr;
    int miIgnoredDisableId;
};

} // namespace touchdeck
