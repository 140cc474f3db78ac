// The menu's shell pages: the main menu's unit mode and buttons, and the
// three sub-menus' exits, disabling and lock icons.

#include "shell/LoudnessMenu.h"
#include "shell/MainMenuPage.h"
#include "menupages/PageIndex.h"
#include "shell/SysOptions.h"
#include "shell/UnitSettings.h"

#include "ServerRecords.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace touchdeck;

namespace {

// One page takes all the rows in turn, so the last row (BootId 1) shows that a label already on
// display is hidden again, not merely that it starts hidden.
TEST(MainMenuPage, UnitModeByBootId)
{
    cMainMenuPage page;
    // The page is never shown, so isVisible() would be false either way; isHidden() reads the
    // label's own explicit state.
    EXPECT_TRUE(page.UnitModeLabel()->isHidden());
    const struct {
        int mode;
        const char* text; // null: hidden
    } rows[] = {{2, "Unit Mode : Fail Safe"}, {3, "Unit Mode : Debug"}, {0, "Unit Mode : Invalid"},
                {7, "Unit Mode : Invalid"}, {1, nullptr}};
    for (const auto& row : rows) {
        // Zeroed anew for each row, so BootId is the only field that differs between calls.
        HardwareInfo_s info{};
        info.BootId = row.mode;
        page.sltHwInfo(&info);
        if (row.text == nullptr) {
            EXPECT_TRUE(page.UnitModeLabel()->isHidden()) << row.mode;
        } else {
            EXPECT_FALSE(page.UnitModeLabel()->isHidden()) << row.mode;
            EXPECT_EQ(page.UnitModeLabel()->text(), QString::fromLatin1(row.text));
        }
    }
}

TEST(MainMenuPage, ButtonsTwoPerRowEmitTheirPage)
{
    cMainMenuPage page;
    for (int index = 1; index <= 6; ++index)
        page.AddButton(QString::fromLatin1(PageTitle(index)), index);
    auto* grid = page.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    QSignalSpy switched(&page, &cMainMenuPage::sigSwitchScreen);
    for (int index = 1; index <= 6; ++index) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // An index of -1 (button not in the grid) leaves the outputs untouched, and the starting
        // -1 then fails both checks below, since the expected positions start at 0.
        grid->getItemPosition(grid->indexOf(page.Button(index)), &row, &column, &rowSpan, &columnSpan);
        // Indexes start at 1: button 5 belongs at row 2, column 0, and button 6 beside it at
        // column 1.
        EXPECT_EQ(row, (index - 1) / 2) << index;
        EXPECT_EQ(column, (index - 1) % 2) << index;
        page.Button(index)->click();
        // Taking the record out of the spy keeps a later round from reading this click's page.
        EXPECT_EQ(switched.takeLast().at(0).toInt(), index);
    }
    page.DisableButton(3);
    EXPECT_FALSE(page.Button(3)->isEnabled());
    page.EnableButton(3);
    EXPECT_TRUE(page.Button(3)->isEnabled());
    page.DisableButton(40); // no button there
    page.sltSetLockIcon(4, true);
    EXPECT_FALSE(page.Button(4)->icon().isNull());
    page.sltSetLockIcon(4, false);
    EXPECT_TRUE(page.Button(4)->icon().isNull());
}

// Clicks the button of each page id that has one, in ascending id order, and returns the ids the
// signals carried. They come from the signal and not from the loop, so a button wired to another
// page shows up as a wrong number. A disabled button ignores click() and would be missing from the
// result.
template <typename Page>
std::vector<int> Exits(Page& page)
{
    QSignalSpy exits(&page, &cPageBase::sigExitToPage);
    std::vector<int> out;
    for (int id = 0; id < PAGE_COUNT; ++id)
        if (QAbstractButton* button = page.Target(id))
            button->click();
    for (const QList<QVariant>& args : exits)
        out.push_back(args.at(0).toInt());
    return out;
}

TEST(SubMenus, ButtonsLeadToTheirPages)
{
    cSysOptions system;
    // The whole list is compared, so a surplus button fails as much as a lacking one.
    EXPECT_EQ(Exits(system), (std::vector<int>{11, 12, 13, 14, 15, 26}));
    cUnitSettings unit;
    EXPECT_EQ(Exits(unit), (std::vector<int>{10, 16, 19, 20, 24}));
    cLoudnessMenu loudness;
    EXPECT_EQ(Exits(loudness), (std::vector<int>{8, 9}));
    // Exits without a button.
    QSignalSpy exits(&unit, &cPageBase::sigExitToPage);
    unit.sltSwitchSpeakerSettings();
    unit.sltExitToHDMISettings();
    // Stops the test here on a wrong count, because at(1) below needs two records.
    ASSERT_EQ(exits.count(), 2);
    EXPECT_EQ(exits.at(0).at(0).toInt(), 17);
    EXPECT_EQ(exits.at(1).at(0).toInt(), 21);
    QSignalSpy menu(&unit, &cPageBase::sigExitToMainMenu);
    unit.MenuButton()->click();
    EXPECT_EQ(menu.count(), 1);
}

TEST(SubMenus, DisablingAndIconsOnlyForTheirOwnButtons)
{
    cSysOptions system;
    cLoudnessMenu loudness;
    cUnitSettings unit;
    // Only the loudness menu has a button for this page; the other two must take the call without
    // one. The list type is spelled out because pointers to three different classes give no common
    // type to deduce.
    for (cSubMenuPage* page : std::initializer_list<cSubMenuPage*>{&system, &loudness, &unit})
        page->sltDisableMenuButtons(PAGE_LOUDNESS_METER, true);
    EXPECT_FALSE(loudness.Target(PAGE_LOUDNESS_METER)->isEnabled());
    EXPECT_TRUE(loudness.Target(PAGE_LOUDNESS_SETTINGS)->isEnabled());
    // The passcode settings button is never disabled, but takes its icon.
    system.sltDisableMenuButtons(PAGE_PASSCODE_SETTINGS, true);
    EXPECT_TRUE(system.Target(PAGE_PASSCODE_SETTINGS)->isEnabled());
    // The lock icon is set apart from the enabled state, so this button can show a lock and still
    // be pressed.
    system.sltSetLockIcon(PAGE_PASSCODE_SETTINGS, true);
    EXPECT_FALSE(system.Target(PAGE_PASSCODE_SETTINGS)->icon().isNull());
    system.sltDisableMenuButtons(PAGE_NETWORK, true);
    EXPECT_FALSE(system.Target(PAGE_NETWORK)->isEnabled());
    system.sltDisableMenuButtons(PAGE_NETWORK, false);
    EXPECT_TRUE(system.Target(PAGE_NETWORK)->isEnabled());
}

} // namespace
