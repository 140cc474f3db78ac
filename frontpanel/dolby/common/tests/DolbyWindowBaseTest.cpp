// The main-window base both Dolby programs build on, with a recording window
// system and a window of two pages that records its hooks: the page stack
// and its menu buttons, leaving for the main menu, the fallback for a page
// outside the stack, notifications while in front (a title without a
// terminator read within its field), show and hide, the Audio Meters
// hand-over with and without "Dual", and the software update.

#include "DolbyWindowBase.h"

#include "FakeWindowSystem.h"
#include "JsonParseNotifMessages.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/RunRootTest.h"

#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Indexes into the page stack. They must follow the order in which BuildPageStack is expected to
// lay the pages out: menu, the listed pages, then the notification.
enum { kMenu = 0, kFirst = 1, kSecond = 2, kNotification = 3 };

class cTwoPageWindow : public cDolbyWindowBase
{
public:
    // kSecond is the home page, the one the window returns to when it leaves for the main menu. It
    // differs from the menu and from the first page, so a test can tell the three apart.
    explicit cTwoPageWindow(bool dual) : cDolbyWindowBase("TwoPages", {kSecond, kNotification}, dual, nullptr)
    {
        BuildPageStack(new cMainMenuPage(this), new Notification(this),
                       {{"First", new cPageBase(this), true}, {"Second", new cPageBase(this), true}});
    }

    // Both overrides below only append here, so the vector holds the order as well as the number
    // of the moves behind and to the front.
    std::vector<std::string> hooks;

protected:
    void Minimised() override { hooks.push_back("behind"); }
    void Raised() override { hooks.push_back("front"); }
};

class DolbyWindowBaseTest : public testsupport::cRunRootTest
{
protected:
    // The fake window system is installed before the window is constructed, so it is already in
    // place for whatever the window asks of it from then on.
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
        mpWindow = std::make_unique<cTwoPageWindow>(false);
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<cTwoPageWindow> mpWindow;
    cTwoPageWindow& Window() { return *mpWindow; }
};

using Hooks = std::vector<std::string>;

TEST_F(DolbyWindowBaseTest, TheStackHoldsTheMenuThePagesWithButtonsAndTheNotificationLast)
{
    EXPECT_EQ(Window().objectName(), QStringLiteral("TwoPages"));
    EXPECT_EQ(Window().geometry(), QRect(0, 0, 320, 240));
    ASSERT_EQ(Window().Pages()->count(), 4);
    EXPECT_EQ(Window().Pages()->widget(kMenu), Window().MenuPage());
    EXPECT_EQ(Window().Pages()->widget(kNotification), Window().NotificationPage());
    EXPECT_EQ(Window().CurrentPage(), kMenu);
    QStringList buttons;
    // The search covers nested children too. Buttons without text are skipped, and the texts are
    // sorted so that the check does not depend on the order in which children are found.
    for (QPushButton* b : Window().MenuPage()->findChildren<QPushButton*>())
        if (!b->text().isEmpty())
            buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"First", "Second"}));
}

TEST_F(DolbyWindowBaseTest, PagesLeaveForTheMenuOrAnotherPageAndAStrayIndexFallsBackToTheMenu)
{
    auto* first = static_cast<cPageBase*>(Window().Pages()->widget(kFirst));
    emit first->sigExitToPage(kNotification);
    EXPECT_EQ(Window().CurrentPage(), kNotification);
    // Index 4 is one past the last page. The connection runs within the emit, so the error line is
    // captured and the page has changed by the time StdoutOf returns.
    const std::string out = testsupport::StdoutOf([&] { emit first->sigExitToPage(kNotification + 1); });
    EXPECT_EQ(out, "ZEV_ERROR : sltExitToPage got an invalid page index: 4\n");
    EXPECT_EQ(Window().CurrentPage(), kMenu);
    emit first->sigExitToMainMenu();
    EXPECT_EQ(Window().CurrentPage(), kSecond); // the home page, behind the others
    // A single entry shows that only the exit to the main menu sent the window behind; the page
    // change and the fallback did not.
    EXPECT_EQ(Window().hooks, Hooks{"behind"});
}

TEST_F(DolbyWindowBaseTest, NotificationsShowOnlyInFrontAndFromLevelThirty)
{
    Notification_s note{};
    note.Level = 30;
    std::memset(note.Title, 'T', sizeof note.Title); // no terminator
    std::strcpy(note.Msg, "Fan 2 stopped");
    Window().sltSwitchPage(kFirst);
    // Level 30 is used here so that being behind, not a low level, is the reason nothing shows.
    // The level 20 case below turns this round: in front, but too low.
    Window().sltSetShowNotification(&note); // behind: nothing
    EXPECT_EQ(Window().CurrentPage(), kFirst);
    Window().sltShow(true);
    note.Level = 20;
    Window().sltSetShowNotification(&note);
    EXPECT_EQ(Window().CurrentPage(), kFirst);
    note.Level = 50;
    Window().sltSetShowNotification(&note);
    EXPECT_EQ(Window().CurrentPage(), kNotification);
    // The notification remembers the page it covered, here the first page chosen before the window
    // came to the front.
    EXPECT_EQ(Window().NotificationPage()->PreviousPage(), kFirst);
    EXPECT_TRUE(Window().IsCriticalNotificationShown());
    // A null notification must be tolerated, and none of the calls in this test may move the
    // window behind.
    Window().sltSetShowNotification(nullptr);
    EXPECT_EQ(Window().hooks, Hooks{"front"});
}

TEST_F(DolbyWindowBaseTest, TheAudioMetersHandOverSendsTheWindowBehindUnlessDual)
{
    Window().sltShowMeters();
    EXPECT_EQ(Window().hooks, Hooks{"behind"});
    // A second window is needed because the mode is given at construction; the fixture's window is
    // not dual.
    cTwoPageWindow dual(true);
    EXPECT_TRUE(dual.IsDualMode());
    dual.sltShowMeters();
    EXPECT_EQ(dual.hooks, Hooks{});
}

TEST_F(DolbyWindowBaseTest, ASoftwareUpdateSendsTheWindowBehind)
{
    Window().sltShow(true);
    Window().slotSwUpgradeMsg("Updating");
    // The hooks give the order of events, and the fake window system confirms separately that the
    // window really lost the front.
    EXPECT_EQ(Window().hooks, (Hooks{"front", "behind"}));
    EXPECT_FALSE(mWindows->IsInFront(&Window()));
}

} // namespace
