// The menu program's window without its sockets: page stack, menu
// information applied to buttons, icons and the gate, notifications, the
// knob's routes, the upgrade message, video and Dolby zoom requests, the
// passcode rule through the window's own slots. Shell pages are saved as
// screenshots.

#include "shell/LoudnessMenu.h"
#include "shell/MainMenuPage.h"
#include "shell/MainWindow.h"
#include "shell/SysOptions.h"
#include "shell/UnitSettings.h"
#include "menupages/AreaLoudnessLabels.h"
#include "menupages/LoudLabel.h"
#include "menupages/LoudnessMeter.h"
#include "menupages/LoudnessSettings.h"
#include "menupages/PageFavourites.h"
#include "menupages/PageNetwork.h"
#include "menupages/PagePasscode.h"
#include "menupages/PageSysInfo.h"
#include "menupages/PageToneMeters.h"
#include "menupages/PageVideoScreen.h"
#include "menupages/PasswordKeyboard.h"
#include "menupages/PresetSelect.h"
#include "menupages/SourceSelect.h"
#include "menupages/SystemUpdate.h"

#include "TouchdeckWindowFixture.h"
#include "ZmqSubHwStatus.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "MenuInfo.h"
#include "PixelProbe.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "ServerRecords.h"
#include "Singleton.h"
#include "UnitRecords.h"
#include "ZmqSubLoudnessData.h"
#include "ZmqSubRackd.h"
#include "pages/Notification.h"
#include "style/SystemColor.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/RunRootTest.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace touchdeck;

namespace {

// One lock entry for Info: a page name in the server's spelling and its lock flag. The name is
// only borrowed, so it must live until Info has copied it into the record.
struct PageEntry
{
    const char* name;
    bool locked;
};

// Builds the record that sltMenuInfo takes. The first flag turns the passcode gate on, the second
// asks for locked pages to be disabled instead of marked with an icon. The loop writes one slot
// per entry, so the list must not be longer than the record's Pages array.
MenuInfo_s Info(bool locked, bool disabled, const char* passcode, const std::vector<PageEntry>& pages)
{
    MenuInfo_s m{};
    m.FpLocked = locked;
    m.FpDisabled = disabled;
    // At most size minus one bytes are copied into a zeroed record, so the last byte stays zero
    // and ends the text; a longer passcode would be cut off.
    std::strncpy(m.Passcode, passcode, sizeof(m.Passcode) - 1);
    // An empty list gives Count 0, a record that brings a passcode and flags but no page locks.
    m.Count = static_cast<int32_t>(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        std::strncpy(m.Pages[i].Name, pages[i].name, sizeof(m.Pages[i].Name) - 1);
        m.Pages[i].isLocked = pages[i].locked;
    }
    return m;
}

class TouchdeckWindowTest : public cTouchdeckWindowFixture
{
protected:
    // The base fixture has to run first because it creates mWindow. A failed ASSERT there only
    // returns from the base's own function, so the failure is asked for again here before the
    // window is used.
    void SetUp() override
    {
        cTouchdeckWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Each type is tried at every index and the cast in ListenTo sorts out the misfits, so no
        // page number has to be known here. The connections belong to this window's pages: a test
        // that puts a new MainWindow into mWindow gets no notes in mCalls from it.
        for (int i = 0; i < PAGE_COUNT; ++i) {
            ListenTo<cPageSysInfo>(i);
            ListenTo<cPageNetwork>(i);
            ListenTo<cSystemUpdate>(i);
            ListenTo<cPageToneMeters>(i);
            ListenTo<cPagePasscode>(i);
        }
    }

    // Returns the page the stack shows and checks on the way that the window's own idea of the
    // current page agrees. EXPECT is used since an ASSERT cannot return from a function with a
    // value; on a mismatch the test goes on with the stack's index.
    int Front() const
    {
        EXPECT_EQ(mWindow->PageStack()->currentIndex(), mWindow->CurrentPage());
        return mWindow->PageStack()->currentIndex();
    }

    // The cast is unchecked, so menu must be the index of a sub-menu page: the Loudness Menu, Unit
    // Settings or System Options.
    QAbstractButton* SubMenuButton(int menu, int page) const
    {
        return static_cast<cSubMenuPage*>(mWindow->Page(menu))->Target(page);
    }

    // What the pages were asked, as they note it.
    template <class P>
    void ListenTo(int i)
    {
        // The cast gives null for a page of another type, which is then skipped. The lambda writes
        // to a fixture member without a context object; this holds because TearDown destroys the
        // window, and with it the connections, before the fixture's members go.
        if (auto* page = qobject_cast<P*>(mWindow->Page(i)))
            QObject::connect(page, &P::sigProbeNote, [this](const QString& call) { mCalls.push_back(call.toStdString()); });
    }
    // Notes in order of arrival, as class, slot and argument, for example
    // "cPageToneMeters::sltLeftBottomRotEncEvt 2". The fixture never clears the list, so a check
    // for "nothing was asked" covers the whole test so far.
    std::vector<std::string> mCalls;
};

// Pins the page numbers to their classes. The table is in index order, so a page inserted in the
// middle shifts all that follow, and the lock names, routes and buttons that go by those numbers
// shift with them.
TEST_F(TouchdeckWindowTest, TwentySevenPagesWithSixMainButtons)
{
    // ASSERT rather than EXPECT, because the loop below asks for a page at each index up to
    // PAGE_COUNT and uses it without a null check.
    ASSERT_EQ(mWindow->PageStack()->count(), PAGE_COUNT);
    const char* classes[PAGE_COUNT] = {
        "touchdeck::cMainMenuPage",      "touchdeck::cLoudnessMenu",     "touchdeck::cSourceSelect",
        "touchdeck::cPresetSelect",      "touchdeck::cPageFavourites",   "touchdeck::cUnitSettings",
        "touchdeck::cSysOptions",        "touchdeck::cPageVideoScreen",  "touchdeck::cLoudnessMeter",
        "touchdeck::cLoudnessSettings",  "touchdeck::cMeterScales",      "touchdeck::cPageNetwork",
        "touchdeck::cPageSysInfo",       "touchdeck::cResetFactory",     "touchdeck::cSystemUpdate",
        "touchdeck::cSystemReboot",      "touchdeck::cPageToneMeters",   "touchdeck::cPageToneSettings",
        "Notification",                  "touchdeck::cPageUnitConfig",   "touchdeck::cPhaseConfig",
        "touchdeck::cPageHDMISettings",  "touchdeck::cPageAudioMeters",  "touchdeck::cDolbyExit",
        "touchdeck::cPageOutputConfig",  "touchdeck::cPagePasscode",     "touchdeck::cPagePasscodeSettings",
    };
    for (int i = 0; i < PAGE_COUNT; ++i)
        EXPECT_STREQ(mWindow->Page(i)->metaObject()->className(), classes[i]) << i;
    // Button texts of pages 1 to 6, so page n is found at n - 1. The blanks before the line breaks
    // are part of the compared text; "Loudness\nMenu" has none.
    const char* labels[] = {"Loudness\nMenu",  "Source \nSelect", "All \nPresets",
                            "Preset \nFavorites", "Unit \nSettings", "System \nOptions"};
    for (int page = 1; page <= 6; ++page) {
        cButtonStyled* button = mWindow->MainMenu()->Button(page);
        ASSERT_NE(button, nullptr) << page;
        EXPECT_EQ(button->text(), QString::fromLatin1(labels[page - 1]));
    }
    // Page 7 is the video page in the table above; it has no button on the main menu, and asking
    // for one gives null rather than some other button.
    EXPECT_EQ(mWindow->MainMenu()->Button(7), nullptr);
    EXPECT_EQ(Front(), PAGE_MAIN_MENU);
    EXPECT_EQ(mWindow->Router().Previous(), PAGE_MAIN_MENU);
}

// A click has to do three things in the router: bring the page to the front, remember the main
// menu as the page to go back to, and note the page as the one requested.
TEST_F(TouchdeckWindowTest, MainMenuButtonsSwitchPages)
{
    mWindow->show();
    mWindow->MainMenu()->Button(PAGE_ALL_PRESETS)->click();
    EXPECT_EQ(Front(), PAGE_ALL_PRESETS);
    EXPECT_EQ(mWindow->Router().Previous(), PAGE_MAIN_MENU);
    EXPECT_EQ(mWindow->Router().Requested(), PAGE_ALL_PRESETS);
}

// The check is static and needs no window. Element 0 is the program's name, so only element 1
// counts: it must be the whole word in any case, a later "Dual" does not count, and a list with
// the name alone gives false.
TEST(DualArgument, FirstArgumentDualInAnyCase)
{
    EXPECT_TRUE(MainWindow::IsDualArgument({"Touchdeck", "Dual"}));
    EXPECT_TRUE(MainWindow::IsDualArgument({"Touchdeck", "dUaL", "x"}));
    EXPECT_FALSE(MainWindow::IsDualArgument({"Touchdeck"}));
    EXPECT_FALSE(MainWindow::IsDualArgument({"Touchdeck", "x", "Dual"}));
    EXPECT_FALSE(MainWindow::IsDualArgument({"Touchdeck", "Duals"}));
}

TEST_F(TouchdeckWindowTest, LockedPagesWithTheGateOnCarryLockIcons)
{
    std::vector<std::pair<int, bool>> icons;
    // Records the lock signal in the order it is sent, so the comparison further down checks the
    // order and the number of signals as well as their values.
    QObject::connect(mWindow.get(), &MainWindow::sigSetPasscodeLock,
                     [&](uint8_t page, bool set) { icons.emplace_back(page, set); });
    // Mixes locked and unlocked pages with one unknown name. The unknown name must cost a console
    // line only: it comes last, sends no lock signal, and the entries before it are applied.
    const MenuInfo_s m = Info(true, false, "2580",
                              {{"Source Select", true}, {"Unit Settings", false}, {"Network Settings", true},
                               {"Passcode Settings", false}, {"Nonsense", true}});
    std::string out = testsupport::StdoutOf([&] { mWindow->sltMenuInfo(&m); });
    // The whole console output is compared, with the blank before the line break, so a second
    // message or an error about a valid name fails here too.
    EXPECT_EQ(out, "ZEV_ERROR : ERROR : Page Name is invalid : Nonsense \n");
    EXPECT_FALSE(mWindow->MainMenu()->Button(PAGE_SOURCE_SELECT)->icon().isNull());
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_UNIT_SETTINGS)->icon().isNull());
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_SOURCE_SELECT)->isEnabled());
    EXPECT_FALSE(SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_NETWORK)->icon().isNull());
    // Passcode settings: enabled, and its icon as the entry says.
    EXPECT_TRUE(SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_PASSCODE_SETTINGS)->icon().isNull());
    // Entries that are not locked send the signal as well, with false, which lets a receiver take
    // back an earlier lock. Four known names give four signals.
    EXPECT_EQ(icons, (std::vector<std::pair<int, bool>>{{PAGE_SOURCE_SELECT, true},
                                                        {PAGE_UNIT_SETTINGS, false},
                                                        {PAGE_NETWORK, true},
                                                        {PAGE_PASSCODE_SETTINGS, false}}));
    // The gate holds the new passcode; a page exit to a locked page needs it.
    mWindow->sltExitToPage(PAGE_NETWORK);
    EXPECT_EQ(Front(), PAGE_PASSCODE);
    // Submit returns whether the code was accepted. A wrong code leaves the gate usable, so the
    // right one can follow at once and lead to the page requested before.
    EXPECT_FALSE(mWindow->PasscodePage()->Submit(QStringLiteral("907381")));
    EXPECT_TRUE(mWindow->PasscodePage()->Submit(QStringLiteral("2580")));
    EXPECT_EQ(Front(), PAGE_NETWORK);
}

// With the second flag set, a locked page's button goes grey and carries no icon. System Options
// is the exception and stays enabled: the Passcode Settings button sits in that menu and would be
// out of reach otherwise.
TEST_F(TouchdeckWindowTest, DisabledModeDisablesLockedButtonsButSystemOptions)
{
    const MenuInfo_s m = Info(true, true, "1",
                              {{"System Options", true}, {"All Presets", true}, {"Loudness Meter", true},
                               {"Meter Scales", false}, {"Passcode Settings", true}});
    mWindow->sltMenuInfo(&m);
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_SYSTEM_OPTIONS)->isEnabled());
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_SYSTEM_OPTIONS)->icon().isNull());
    EXPECT_FALSE(mWindow->MainMenu()->Button(PAGE_ALL_PRESETS)->isEnabled());
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_ALL_PRESETS)->icon().isNull());
    EXPECT_FALSE(SubMenuButton(PAGE_LOUDNESS_MENU, PAGE_LOUDNESS_METER)->isEnabled());
    EXPECT_TRUE(SubMenuButton(PAGE_UNIT_SETTINGS, PAGE_METER_SCALES)->isEnabled());
    // Passcode settings keeps its icon; System Options never disables it.
    EXPECT_FALSE(SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_PASSCODE_SETTINGS)->icon().isNull());
    EXPECT_TRUE(SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_PASSCODE_SETTINGS)->isEnabled());
}

// With the lock off, the locked All Presets entry has no effect: no icon and no gate. Passcode
// Settings goes the other way. Its entry says unlocked, yet it shows the icon and asks for the
// code, whereas the same entry with the lock on gives no icon.
TEST_F(TouchdeckWindowTest, LockOffClearsIconsButPasscodeSettingsStaysGated)
{
    const MenuInfo_s m = Info(false, false, "12", {{"All Presets", true}, {"Passcode Settings", false}});
    mWindow->sltMenuInfo(&m);
    EXPECT_TRUE(mWindow->MainMenu()->Button(PAGE_ALL_PRESETS)->icon().isNull());
    EXPECT_FALSE(SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_PASSCODE_SETTINGS)->icon().isNull());
    mWindow->sltSwitchPage(PAGE_ALL_PRESETS);
    EXPECT_EQ(Front(), PAGE_ALL_PRESETS);
    mWindow->sltExitToPage(PAGE_PASSCODE_SETTINGS);
    EXPECT_EQ(Front(), PAGE_PASSCODE);
}

// The second record has Count 0 and a new passcode. The passcode is replaced, so "11" no longer
// works and "22" does, but the lock on Network Settings from the first record must stand; treating
// an empty list as "nothing locked" would open the page.
TEST_F(TouchdeckWindowTest, MenuInformationWithoutPagesKeepsTheLocks)
{
    const MenuInfo_s first = Info(true, false, "11", {{"Network Settings", true}});
    mWindow->sltMenuInfo(&first);
    const MenuInfo_s second = Info(true, false, "22", {});
    mWindow->sltMenuInfo(&second);
    mWindow->sltExitToPage(PAGE_NETWORK);
    EXPECT_EQ(Front(), PAGE_PASSCODE);
    EXPECT_FALSE(mWindow->PasscodePage()->Submit(QStringLiteral("11")));
    EXPECT_TRUE(mWindow->PasscodePage()->Submit(QStringLiteral("22")));
    EXPECT_EQ(Front(), PAGE_NETWORK);
}

TEST_F(TouchdeckWindowTest, NotificationsBelowWarnAreOnlyStoredCriticalShowsRed)
{
    mWindow->show();
    mWindow->sltSwitchPage(PAGE_ALL_PRESETS);
    Notification_s n{};
    n.Level = 20;
    std::strcpy(n.Title, "Info");
    std::strcpy(n.Msg, "just so");
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(Front(), PAGE_ALL_PRESETS);
    // The page to go back to is noted even for a notification that is only stored, so opening the
    // notification page later still has a way back.
    EXPECT_EQ(mWindow->NotificationPage()->PreviousPage(), PAGE_ALL_PRESETS);
    n.Level = 50;
    std::strcpy(n.Title, "Fan");
    std::strcpy(n.Msg, "Fan 2 stopped");
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(Front(), PAGE_NOTIFICATION);
    EXPECT_EQ(mWindow->NotificationPage()->PreviousPage(), PAGE_ALL_PRESETS);
    const QImage grab = fptest::Grab(mWindow->PageStack());
    // Samples one pixel near the lower left corner, where the page's ground shows rather than its
    // texts, to see that a critical notification colours the page itself.
    EXPECT_TRUE(fptest::IsColour(grab, 5, 235, cSysColor::GetColor(QStringLiteral("Red")), 8))
        << fptest::Describe(grab, 5, 235).toStdString();
    fptest::SaveScreenshot(mWindow->PageStack(), QStringLiteral("touchdeck-notification-critical"));
    // Leaving it returns where the operator was.
    mWindow->sltExitToPreviousPage();
    EXPECT_EQ(Front(), PAGE_ALL_PRESETS);
    // Behind another window nothing shows.
    mWindows->SetInFront(mWindow.get(), false);
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(Front(), PAGE_ALL_PRESETS);
}

// The operator on System Options taps the locked "Network Settings"; at
// the gate a notification of any level arrives and is left again; the
// gate's Cancel ("Cancel and Exit", or the keypad's Cancel) still leads
// back to System Options, without the code.
TEST_F(TouchdeckWindowTest, TheGateIsLeftWithoutTheCodeAfterANotification)
{
    const MenuInfo_s m = Info(true, false, "4711", {{"Network Settings", true}});
    // Both ways out of the gate as functions on the gate page, so the same eight steps (two ways,
    // four levels) run for each without a copy of the test.
    const struct
    {
        const char* name;
        std::function<void(cPagePasscode*)> cancel;
    } ways[] = {
        {"Cancel and Exit", [](cPagePasscode* gate) { gate->CancelButton()->click(); }},
        {"the keypad's Cancel",
         [](cPagePasscode* gate) { gate->Keypad()->FunctionButton(QStringLiteral("Cancel"))->click(); }},
    };
    for (const auto& way : ways) {
        for (int level : {20, 30, 40, 50}) {
            // A fresh window for each case, since notifications and the page to go back to would
            // carry over. It needs the fixture's steps again: its connections made, and the window
            // put in front, without which no notification would come up.
            mWindow = std::make_unique<MainWindow>();
            ASSERT_TRUE(mWindow->MainConnectSignals());
            mWindows->SetInFront(mWindow.get(), true);
            mWindow->show();
            testsupport::StdoutOf([&] { mWindow->sltMenuInfo(&m); });
            // Goes in by clicks, as the operator does, so that the router learns System Options as
            // the page behind the gate. The expectation at the end rests on this.
            mWindow->MainMenu()->Button(PAGE_SYSTEM_OPTIONS)->click();
            SubMenuButton(PAGE_SYSTEM_OPTIONS, PAGE_NETWORK)->click();
            ASSERT_EQ(Front(), PAGE_PASSCODE);
            Notification_s n{};
            n.Level = level;
            std::strcpy(n.Title, "Fan slow");
            std::strcpy(n.Msg, "Fan 1 turns below its rated speed.");
            mWindow->sltSetShowNotification(&n);
            // Level 20 is only stored and leaves the gate in front, so there is nothing to leave
            // in that case.
            if (Front() == PAGE_NOTIFICATION) {
                Notification* page = mWindow->NotificationPage();
                // A critical notification hides the Back button and is dismissed by a touch on the
                // page; the lesser ones are left by the button. isHidden asks about the button
                // itself.
                if (!page->BackButton()->isHidden())
                    page->BackButton()->click();
                else
                    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(300, 220));
            }
            // The notification page must hand back to the gate. If this fails, the Cancel below
            // would be pressed on a page that is not in front, so the test stops here and names
            // the case.
            ASSERT_EQ(Front(), PAGE_PASSCODE) << way.name << ", level " << level;
            way.cancel(mWindow->PasscodePage());
            // The notification must not have taken the place of System Options as the page to go
            // back to; otherwise Cancel would lead to the notification page or round to the gate
            // again.
            EXPECT_EQ(Front(), PAGE_SYSTEM_OPTIONS) << way.name << ", level " << level;
        }
    }
}

// What the notification page shows after a sequence of notifications and
// the operator's touches: the notification that arrived last, a critical
// one still standing, or the one kept under a critical once that is
// dismissed (the most severe that arrived under it, of one level the
// latest); never a lesser one in place of an error, an older one in place
// of a newer one of its level, nor a dismissed critical as if it stood.
struct NotifyStep
{
    // Real levels are positive, so the negative step values below cannot be mistaken for one.
    // Those steps carry a null title, which is never read because only a real notification copies
    // it.
    int level; // or one of the operator's steps below
    const char* title;
};
constexpr int kTouch = -1;     // the operator touches the page
constexpr int kElsewhere = -2; // a route shows the main menu
constexpr int kBack = -3;      // the page's Back button
constexpr int kOpen = -4;      // the notification page opened again

// A run of steps that starts on All Presets, and the state expected after the last one: the page
// in front, the title the notification page holds even when it is not in front, and whether its
// Back button is offered.
struct NotifySequence
{
    const char* name;
    std::vector<NotifyStep> steps;
    int front;
    const char* title;
    bool back;
};

// A trace of the longest row: the critical comes up over All Presets and "Disk error" (40) is kept
// under it. The main menu is shown, then "Fan slow" (30) brings the critical up again with the
// main menu as the page to go back to. The touch dismisses it, 40 outranks 30 so "Disk error"
// shows, and Back leads to the main menu, not All Presets.
const NotifySequence kNotifySequences[] = {
    {"critical, dismissed, warning",
     {{50, "Power supply 2 failed"}, {kTouch, nullptr}, {30, "Fan slow"}}, PAGE_NOTIFICATION, "Fan slow", true},
    {"warning, critical, warning: the critical stands",
     {{30, "Fan slow"}, {50, "Power supply 2 failed"}, {30, "Fan stopped"}}, PAGE_NOTIFICATION,
     "Power supply 2 failed", false},
    {"warning, critical, warning, dismissed: the warning kept under the critical shows",
     {{30, "Fan slow"}, {50, "Power supply 2 failed"}, {30, "Fan stopped"}, {kTouch, nullptr}}, PAGE_NOTIFICATION,
     "Fan stopped", true},
    {"critical, warning, error, dismissed: the error shows",
     {{50, "Power supply 2 failed"}, {30, "Fan slow"}, {40, "Clock lost"}, {kTouch, nullptr}}, PAGE_NOTIFICATION,
     "Clock lost", true},
    {"critical, error, information, dismissed: the error shows",
     {{50, "Power supply 2 failed"}, {40, "Disk error"}, {20, "Preset recalled"}, {kTouch, nullptr}},
     PAGE_NOTIFICATION, "Disk error", true},
    {"critical, warning, error, warning, dismissed: the error shows",
     {{50, "Power supply 2 failed"}, {30, "Fan slow"}, {40, "Disk error"}, {30, "Fan stopped"}, {kTouch, nullptr}},
     PAGE_NOTIFICATION, "Disk error", true},
    {"critical, error, another page, warning, dismissed, back: the error, back where the warning found the operator",
     {{50, "Power supply 2 failed"},
      {40, "Disk error"},
      {kElsewhere, nullptr},
      {30, "Fan slow"},
      {kTouch, nullptr},
      {kBack, nullptr}},
     PAGE_MAIN_MENU, "Disk error", true},
    {"critical, information, dismissed: stored, back where the operator was",
     {{50, "Power supply 2 failed"}, {20, "Preset recalled"}, {kTouch, nullptr}}, PAGE_ALL_PRESETS,
     "Preset recalled", true},
    {"critical, dismissed: not shown again",
     {{50, "Power supply 2 failed"}, {kTouch, nullptr}}, PAGE_ALL_PRESETS, Notification::kNoneTitle, true},
    {"critical, warning, dismissed, back, shown again: the warning",
     {{50, "Power supply 2 failed"}, {30, "Fan slow"}, {kTouch, nullptr}, {kBack, nullptr}, {kOpen, nullptr}},
     PAGE_NOTIFICATION, "Fan slow", true},
    {"warning, critical, warning, dismissed, warning",
     {{30, "Fan slow"}, {50, "Power supply 2 failed"}, {30, "Fan stopped"}, {kTouch, nullptr}, {40, "Clock lost"}},
     PAGE_NOTIFICATION, "Clock lost", true},
    {"critical, dismissed, information: stored, not shown",
     {{50, "Power supply 2 failed"}, {kTouch, nullptr}, {20, "Preset recalled"}}, PAGE_ALL_PRESETS, "Preset recalled",
     true},
    {"critical, another page, warning: the critical still stands",
     {{50, "Power supply 2 failed"}, {kElsewhere, nullptr}, {30, "Fan slow"}}, PAGE_NOTIFICATION,
     "Power supply 2 failed", false},
};

TEST_F(TouchdeckWindowTest, TheNotificationShownIsTheLastOneOrAStandingCritical)
{
    for (const NotifySequence& sequence : kNotifySequences) {
        // The notification page keeps what it was given, a standing critical included, so each
        // sequence needs a window of its own.
        mWindow = std::make_unique<MainWindow>();
        ASSERT_TRUE(mWindow->MainConnectSignals());
        mWindows->SetInFront(mWindow.get(), true);
        mWindow->show();
        mWindow->sltSwitchPage(PAGE_ALL_PRESETS);
        for (const NotifyStep& step : sequence.steps) {
            if (step.level == kTouch) {
                QTest::mouseClick(mWindow->NotificationPage(), Qt::LeftButton, {}, QPoint(300, 220));
            } else if (step.level == kBack) {
                QTest::mouseClick(mWindow->NotificationPage()->BackButton(), Qt::LeftButton);
            } else if (step.level == kOpen) {
                mWindow->sltShowNotification();
            } else if (step.level == kElsewhere) {
                // Stands for a route that does not start on the notification page: choosing an
                // input from the web shows the main menu. The value must not be
                // VIDEO_INPUT_NO_CHANGE, which leaves the page as it is.
                mWindow->sltVidInputSelectFromWeb(static_cast<VideoInputIndices_e>(1));
            } else {
                Notification_s n{};
                n.Level = step.level;
                std::strcpy(n.Title, step.title);
                std::strcpy(n.Msg, "as it happened");
                mWindow->sltSetShowNotification(&n);
            }
        }
        EXPECT_EQ(Front(), sequence.front) << sequence.name;
        // Read from the label whichever page is in front, so the sequences that end on All Presets
        // also show what was stored.
        EXPECT_EQ(mWindow->NotificationPage()->TitleLabel()->text().toStdString(), sequence.title)
            << sequence.name;
        // isHidden and not isVisible: while another page is in front, isVisible is false for each
        // widget on this one, and the sequences that end elsewhere would seem to have no Back
        // button.
        EXPECT_EQ(!mWindow->NotificationPage()->BackButton()->isHidden(), sequence.back) << sequence.name;
    }
}

// A knob event with the turn and, if given, a change of the push switch. Turn(0, 4) is a press
// without a turn.
RotaryEncEvent_t Turn(int16_t count, int16_t switchChange = 0)
{
    RotaryEncEvent_t e{};
    e.CountChange = count;
    e.SwitchChange = switchChange;
    return e;
}

// Children is left unset, so a node is a leaf until the caller gives it a list; an entry in the
// list of a group is built the same way as the group.
NamedList_s TreeNode(const char* name, int64_t id = 0)
{
    NamedList_s n{};
    std::strncpy(n.Name, name, kNamedListMaxName);
    n.Id = id;
    return n;
}

// A root holding one group of presets.
NamedList_s OneGroupTree(const char* group, std::vector<NamedList_s> presets)
{
    NamedList_s g = TreeNode(group);
    g.Children = std::move(presets);
    NamedList_s root = TreeNode("Root");
    root.Children = std::vector<NamedList_s>{g};
    return root;
}

TEST_F(TouchdeckWindowTest, KnobGoesToThePageOfItsMode)
{
    auto* presets = static_cast<cPresetSelect*>(mWindow->Page(PAGE_ALL_PRESETS));
    auto* favourites = static_cast<cPageFavourites*>(mWindow->Page(PAGE_PRESET_FAVOURITES));
    auto* sources = static_cast<cSourceSelect*>(mWindow->Page(PAGE_SOURCE_SELECT));
    // Two presets in each tree, so a turn of one from the first must name the second: "Late" from
    // this tree, "Beta" from the favourites. Different names keep a turn sent to the wrong page
    // from passing.
    const NamedList_s all = OneGroupTree("News", {TreeNode("Early", 11), TreeNode("Late", 12)});
    const NamedList_s favs = OneGroupTree("Empty", {TreeNode("Alpha", 1), TreeNode("Beta", 2)});
    presets->sltCollectionArrived(&all);
    favourites->sltCollectionArrived(&favs);
    // Each list page shows its knob step as a label: which page spoke, and what.
    std::vector<std::string> labels;
    for (cListPage* page : std::initializer_list<cListPage*>{sources, presets, favourites})
        QObject::connect(page, &cListPage::sigSetSourceParamName, [&labels, page](const char* name) {
            // The class name is put in front because the label alone would not prove which page
            // answered the turn.
            labels.push_back(std::string(page->metaObject()->className()) + " " + name);
        });
    // The rows share one window, so their order matters: the source page answers a turn of one
    // with "SDI-2" in the first row and with "SDI" in the last. Mode 3 moves nothing, and mode 7
    // goes to the source page as mode 0 does.
    const struct {
        int mode;
        const char* label; // null: no page steps
    } rows[] = {{0, "touchdeck::cSourceSelect SRC : SDI-2"}, {1, "touchdeck::cPresetSelect PSET : Late"},
                {2, "touchdeck::cPageFavourites FAV : Beta"}, {3, nullptr},
                {7, "touchdeck::cSourceSelect SRC : SDI"}};
    for (const auto& row : rows) {
        UnitSettings_s unit = InitialUnitSettings();
        unit.RotarySourceSelect = row.mode;
        mWindow->sltSetUnitSettings(&unit, kUnitSettingsFromServer);
        EXPECT_EQ(mWindow->KnobMode(), row.mode);
        // Cleared after the mode is set, so only labels caused by the turn below are compared.
        labels.clear();
        // For the mode without a page, an empty label list could also mean a silent step; the
        // source page's position is kept to show that it did not move.
        const int sourceKnob = sources->KnobPosition();
        RotaryEncEvent_t e = Turn(1);
        mWindow->sltLeftBottomRotEncEvt(&e);
        if (row.label == nullptr) {
            EXPECT_TRUE(labels.empty()) << row.mode;
            EXPECT_EQ(sources->KnobPosition(), sourceKnob);
        } else {
            EXPECT_EQ(labels, (std::vector<std::string>{row.label})) << row.mode;
        }
    }
}

TEST_F(TouchdeckWindowTest, KnobIsIgnoredWhereTheRulesSay)
{
    RotaryEncEvent_t e = Turn(2);
    // The source page (knob mode 0) would have moved its knob position.
    auto* sources = static_cast<cSourceSelect*>(mWindow->Page(PAGE_SOURCE_SELECT));
    // Two witnesses in one: no listened page noted a call, and the source page, which takes the
    // knob in the mode at start, still stands at 0. As neither is reset, each later check also
    // covers the steps before it.
    const auto untouched = [&] { return mCalls.empty() && sources->KnobPosition() == 0; };
    // A press with no turn.
    RotaryEncEvent_t press = Turn(0, 4);
    // Count 0 with a switch change: a press alone must not be passed on as a step.
    mWindow->sltLeftBottomRotEncEvt(&press);
    EXPECT_TRUE(untouched());
    // Pages that take the knob themselves.
    for (int page : {PAGE_LOUDNESS_METER, PAGE_SPEAKER_OPTIONS, PAGE_METER_SCALES}) {
        mWindow->sltExitToPage(page);
        ASSERT_EQ(Front(), page);
        mWindow->sltLeftBottomRotEncEvt(&e);
    }
    EXPECT_TRUE(untouched());
    mWindow->sltMainPage();
    // Behind another window.
    mWindows->SetInFront(mWindow.get(), false);
    // Back on the main page the turn would count again, so only the window's place behind another
    // can stop it here.
    mWindow->sltLeftBottomRotEncEvt(&e);
    EXPECT_TRUE(untouched());
    mWindows->SetInFront(mWindow.get(), true);
    // While a meter display reports a soloed channel, also for the other pages.
    mWindow->sltSetSoloChannel(3, true);
    // The solo report blocks both knob slots, the one for the page of the knob's mode and the one
    // for the other pages.
    mWindow->sltLeftBottomRotEncEvt(&e);
    mWindow->sltLeftBottomRotEncEvt_OtherPages(&e);
    EXPECT_TRUE(untouched());
    // The flag is true here and the solo still ends: the cluster report itself clears the channel
    // solo, whatever it says about the cluster.
    mWindow->sltSetSoloCluster(1, true); // a cluster solo report clears it
    EXPECT_FALSE(mWindow->IsSoloActive());
    mWindow->sltLeftBottomRotEncEvt_OtherPages(&e);
    // The same event as before now gets through, and is the first note in the list. The Speaker
    // Options page receives it although the main menu is in front, unlike the loudness page below.
    EXPECT_EQ(mCalls, (std::vector<std::string>{"cPageToneMeters::sltLeftBottomRotEncEvt 2"}));
    // The loudness page steps its clusters only while it is in front.
    auto* loudness = static_cast<cLoudnessMeter*>(mWindow->Page(PAGE_LOUDNESS_METER));
    // Three clusters with the ids 1 to 3. The selection is an index and starts at 0, so a turn of
    // 2 ends on index 2, the last one.
    DisplaySlotConfig_t chans[3]{};
    for (uint8_t i = 0; i < 3; ++i)
        chans[i].ClusterId = static_cast<uint8_t>(i + 1);
    loudness->sltSetChanConfig(3, chans, false);
    EXPECT_EQ(loudness->SelectedCluster(), 0);
    mWindow->show();
    mWindow->sltExitToPage(PAGE_LOUDNESS_METER);
    mWindow->sltLeftBottomRotEncEvt_OtherPages(&e);
    EXPECT_EQ(loudness->SelectedCluster(), 2);
}

// The loudness results and the hardware manager's loudness messages reach
// both loudness pages from the window's own subscribers.
TEST_F(TouchdeckWindowTest, LoudnessMessagesReachTheLoudnessPages)
{
    auto* meter = static_cast<cLoudnessMeter*>(mWindow->Page(PAGE_LOUDNESS_METER));
    auto* settings = static_cast<cLoudnessSettings*>(mWindow->Page(PAGE_LOUDNESS_SETTINGS));
    // The subscribers are found by type among the window's children. Emitting their signals takes
    // the place of a message from the socket, so the window's real connections are tested and not
    // the pages' slots alone.
    auto* results = mWindow->findChild<cZmqSubLoudnessData*>();
    auto* rackd = mWindow->findChild<cZmqSubRackd*>();
    ASSERT_NE(results, nullptr);
    ASSERT_NE(rackd, nullptr);
    LoudnessRawData_t data{};
    // The values arrive as scaled integers: momentary and range in tenths, true peak in
    // hundredths. So -234 shows as -23.4, 57 as 5.7, and -602 (-6.02) as -6.0.
    data.Momentary = -234;
    data.Lra = 57;
    data.TruePeak = -602;
    emit results->sigNewLoudnessData(&data);
    EXPECT_EQ(meter->Readings()->ReadingValue()->text(), "-23.4");
    EXPECT_EQ(meter->Readings()->Value(0)->text(), "5.7");
    EXPECT_EQ(meter->Readings()->Value(3)->text(), "-6.0");
    LoudnessConfig_t config{};
    std::strcpy(config.LoudnessStandard, "EBU R128 (+9)");
    std::strcpy(config.LoudnessWindow, "Short Term");
    std::strcpy(config.Mode, "Continuous");
    std::strcpy(config.Alarm, "Both");
    config.ReferenceLevel = -23;
    config.AlarmTolerance = 2;
    // One signal has to reach both pages: the reference is read from the settings page, the window
    // type and the stop rule from the meter page.
    emit rackd->sigLoudnessConfig(&config);
    EXPECT_EQ(settings->Value(cLoudnessSettings::kReference)->text(), "-23 LUFS");
    // With the mode "Continuous" the meter offers no stop. The click on the settings page at the
    // end changes this, which shows that the two pages are connected to each other as well.
    EXPECT_FALSE(meter->StopAllowed());
    EXPECT_EQ(meter->WindowType(), cLoudnessMeter::kShortTerm);
    emit rackd->sigLoudnessCommand(1);
    EXPECT_EQ(meter->TransportState(), cLoudnessMeter::kPaused);
    // A change on the settings page reaches the meter page.
    settings->sltRecordingBtnClicked(0);
    EXPECT_TRUE(meter->StopAllowed());
}

TEST_F(TouchdeckWindowTest, HardwareStatusReachesTheVideoPage)
{
    auto* hw = mWindow->findChild<cZmqSubHwStatus*>();
    ASSERT_NE(hw, nullptr);
    auto* video = static_cast<cPageVideoScreen*>(mWindow->Page(PAGE_VIDEO));
    EXPECT_FALSE(video->IsVideoEnabled());
    // The state arrives while the video page is not in front and has to be kept until it is; the
    // transparent background below depends on it.
    emit hw->sigVideoEnabled(true);
    EXPECT_TRUE(video->IsVideoEnabled());
    emit hw->sigSDIStatus("1080i 50");
    EXPECT_EQ(video->StatusLabel()->text(), QStringLiteral("1080i 50"));
    // The page is hidden: the display background stays black.
    EXPECT_EQ(mWindows->LastBackground().color(), QColor(Qt::black));
    mWindow->show();
    mWindow->sltExitToPage(PAGE_VIDEO);
    ASSERT_EQ(Front(), PAGE_VIDEO);
    // Alpha 0 makes the display background fully transparent while the video page is in front.
    // Leaving the page must put the black back, or the other pages would stand on a transparent
    // ground.
    EXPECT_EQ(mWindows->LastBackground().color().alpha(), 0);
    mWindow->sltMainPage();
    EXPECT_EQ(mWindows->LastBackground().color(), QColor(Qt::black));
}

TEST_F(TouchdeckWindowTest, UpgradeMessageOpensSystemUpdateUnderTheLock)
{
    const char* upgrade = "Starting software upgrade";
    // Before any menu information: behind the gate.
    mWindow->sltSwUpgradeMsg(upgrade);
    // System Update counts as gated until a record says otherwise, so even the upgrade message
    // opens the gate first and leaves the update page as the one requested.
    EXPECT_EQ(Front(), PAGE_PASSCODE);
    EXPECT_EQ(mWindow->Router().Requested(), PAGE_SYSTEM_UPDATE);
    EXPECT_TRUE(mWindows->Calls().contains(QStringLiteral("front Touchdeck")));
    mWindow->sltMainPage();
    // Unlocked: the update page.
    MenuInfo_s m = Info(true, false, "1", {{"System Update", false}});
    mWindow->sltMenuInfo(&m);
    // Made after the first message, so the count starts at 0 and covers only the messages sent
    // from here on.
    QSignalSpy cancel(mWindow.get(), &MainWindow::sigForceCancelExit);
    mWindow->sltSwUpgradeMsg(upgrade);
    EXPECT_EQ(Front(), PAGE_SYSTEM_UPDATE);
    // The signal tells open keypads to close, so that none is left over when the page changes by
    // itself.
    EXPECT_EQ(cancel.count(), 1);
    mWindow->sltSwUpgradeMsg(upgrade); // already in front: nothing more
    EXPECT_EQ(cancel.count(), 1);
    mWindow->sltMainPage();
    // Locked: the gate.
    m = Info(true, false, "1", {{"System Update", true}});
    mWindow->sltMenuInfo(&m);
    mWindow->sltSwUpgradeMsg(upgrade);
    EXPECT_EQ(Front(), PAGE_PASSCODE);
    mWindow->sltMainPage();
    // The text is compared whole: one more full stop and the message is no upgrade start, so the
    // main menu stays.
    mWindow->sltSwUpgradeMsg("Starting software upgrade.");
    EXPECT_EQ(Front(), PAGE_MAIN_MENU);
}

TEST_F(TouchdeckWindowTest, VideoInputDolbyZoomShowAndRecallKind)
{
    QSignalSpy cancel(mWindow.get(), &MainWindow::sigForceCancelExit);
    mWindow->sltExitToPage(PAGE_NETWORK);
    // The value for "no change" must not throw the operator off the page, nor send the cancel
    // signal: the count is still 1 after the next call, which does change the input.
    mWindow->sltVidInputSelectFromWeb(VIDEO_INPUT_NO_CHANGE);
    EXPECT_EQ(Front(), PAGE_NETWORK);
    mWindow->sltVidInputSelectFromWeb(static_cast<VideoInputIndices_e>(3));
    EXPECT_EQ(Front(), PAGE_MAIN_MENU);
    EXPECT_EQ(cancel.count(), 1);
    mWindow->sltExitToPage(PAGE_AUDIO_METERS);
    // The same input as before, but the Audio Meters page is one that an input change leaves in
    // front.
    mWindow->sltVidInputSelectFromWeb(static_cast<VideoInputIndices_e>(3));
    EXPECT_EQ(Front(), PAGE_AUDIO_METERS);

    // Sets up what the zoom must undo: a soloed channel, which would block the knob, and a window
    // behind another.
    mWindow->sltSetSoloChannel(1, true);
    mWindows->SetInFront(mWindow.get(), false);
    mWindow->sltDolbyZoom(2);
    EXPECT_EQ(Front(), PAGE_DOLBY_PROGRAMS);
    EXPECT_FALSE(mWindow->IsSoloActive());
    EXPECT_TRUE(mWindows->IsInFront(mWindow.get()));

    mWindows->SetInFront(mWindow.get(), false);
    mWindow->sltShow(false);
    EXPECT_FALSE(mWindows->IsInFront(mWindow.get()));
    mWindow->sltShow(true);
    EXPECT_TRUE(mWindows->IsInFront(mWindow.get()));

    // Recalling the last kind again: the preset page (which, without presets,
    // says so on the console) after a preset, the source page after a source.
    PresetRecall_s recall{};
    // The record is empty on purpose: only the kind of recall is remembered here. With no preset
    // tree loaded, the preset page's console message proves that it was the one asked.
    mWindow->sltWebRecalledPreset(&recall);
    const std::string afterPreset = testsupport::StdoutOf([&] { mWindow->sltRecallLastType(); });
    EXPECT_NE(afterPreset.find("sltRecallPreset() :  The Preset Data has not been set."), std::string::npos)
        << afterPreset;
    mWindow->sltSourceSelected(&recall);
    const std::string afterSource = testsupport::StdoutOf([&] { mWindow->sltRecallLastType(); });
    // The recall after a source must not go to the preset page, so that page's message must be
    // absent.
    EXPECT_EQ(afterSource.find("sltRecallPreset()"), std::string::npos) << afterSource;
}

// Every way a page can come to the front, for every page and lock state:
// a gated page is in front only after the passcode was accepted at its gate.
struct WindowLock
{
    const char* name;
    // When false, no record is sent at all and the three flags below are not read; the window
    // stays as it started.
    bool menuInfo;
    bool lock;
    bool disabled;
    // Applies to the page under test alone; the other names are sent unlocked, so a gate that
    // comes up is due to this page or to a rule of the window's own.
    bool pageLocked;
};

const WindowLock kWindowLocks[] = {
    {"no menu information", false, true, false, false},
    {"lock on, page locked", true, true, false, true},
    {"lock on, page locked, shown disabled", true, true, true, true},
    {"lock on, page not locked", true, true, false, false},
    {"lock off, page locked", true, false, false, true},
};

struct WindowPath
{
    const char* name;
    // Called once the lock state is applied. It may pass through several pages, since each change
    // is watched. Paths with a fixed target ignore the page number and simply repeat for each
    // page.
    std::function<void(MainWindow&, int)> enter;
};

const WindowPath kWindowPaths[] = {
    {"main menu button", [](MainWindow& w, int p) { w.sltSwitchPage(p); }},
    {"page exit", [](MainWindow& w, int p) { w.sltExitToPage(p); }},
    {"a page's exit signal", [](MainWindow& w, int p) {
         w.sltExitToPage(PAGE_SYSTEM_OPTIONS);
         // The signal is sent by whichever page is in front. That is normally System Options, but
         // it is the gate when System Options is itself the locked page under test.
         emit static_cast<cPageBase*>(w.Page(w.CurrentPage()))->sigExitToPage(p);
     }},
    {"back from the notification page", [](MainWindow& w, int p) {
         // Visits the page, leaves by the main menu and asks again before the notification
         // arrives, so the way back is tried with an earlier visit already in the router.
         w.sltExitToPage(p);
         w.sltMainPage();
         w.sltExitToPage(p);
         Notification_s n{};
         n.Level = 40;
         w.sltSetShowNotification(&n);
         emit w.NotificationPage()->sigExitToPreviousPage();
     }},
    {"notification button, then back", [](MainWindow& w, int p) {
         w.sltExitToPage(p);
         w.sltShowNotification();
         w.NotificationPage()->sltExitToPage();
     }},
    {"gate cancelled, then the page again", [](MainWindow& w, int p) {
         w.sltExitToPage(p);
         // Leaves the gate without a code. The second request must meet the gate again; a request
         // remembered from the first must not count as an acceptance.
         w.sltExitToPreviousPage();
         w.sltExitToPage(p);
     }},
    {"upgrade message", [](MainWindow& w, int) { w.sltSwUpgradeMsg("Starting software upgrade"); }},
    {"Dolby zoom", [](MainWindow& w, int) { w.sltDolbyZoom(1); }},
    {"stale acceptance signal", [](MainWindow& w, int p) {
         w.sltExitToPage(p);
         w.sltMainPage();
         // The gate is no longer in front when its acceptance signal comes, so the page requested
         // earlier must not open.
         emit w.PasscodePage()->sigPasswordAccepted(false);
     }},
    {"lock applied on the page", [](MainWindow& w, int p) {
         // The page is entered with the lock off and the lock is turned on while it is in front.
         // No page has to change for it to become gated, so the check after the path matters here.
         w.sltApplyPasscode(false);
         w.sltExitToPage(p);
         w.sltApplyPasscode(true);
     }},
    {"accepted, sub-page, back", [](MainWindow& w, int p) {
         // The one path that gives the right code. It then goes to a sub-page, back, and on to
         // Unit Settings, where the code given for one page must not open another. For a page
         // without a gate the result of Submit is of no interest.
         w.sltSwitchPage(p);
         (void)w.PasscodePage()->Submit(QStringLiteral("4711"));
         w.sltExitToPage(PAGE_SPEAKER_OPTIONS);
         w.sltExitToPreviousPage();
         w.sltExitToPage(PAGE_UNIT_SETTINGS);
     }},
};

// One test per path, so the suite's shards of this program share the 1485
// fresh windows out between them.
class TouchdeckGateTest : public TouchdeckWindowTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(TouchdeckGateTest, NoGatedPageWithoutItsCodeOverEveryPageAndLockState)
{
    const WindowPath& path = kWindowPaths[GetParam()];
    int cases = 0;
    for (int page = 0; page < PAGE_COUNT; ++page) {
        for (const WindowLock& lock : kWindowLocks) {
            // A fresh window per case: nothing carries over.
            mWindow = std::make_unique<MainWindow>();
            // Acceptances seen through the gate's signal, before the
            // window acts on it and apart from the window's own
            // bookkeeping: the page asked for at the gate in front.
            std::set<int> accepted;
            QObject::connect(mWindow->PasscodePage(), &cPagePasscode::sigPasswordAccepted, [&](bool) {
                if (mWindow->CurrentPage() == PAGE_PASSCODE)
                    accepted.insert(mWindow->Router().Requested());
            });
            // Must stay below the connection above. Qt calls slots in the order they were
            // connected, so the acceptance is noted before the window changes the page; the other
            // way round, a rightly opened page would be reported as a violation.
            ASSERT_TRUE(mWindow->MainConnectSignals());
            mWindows->SetInFront(mWindow.get(), true);
            if (lock.menuInfo) {
                std::vector<PageEntry> entries;
                for (const char* name : kLockablePageNames) {
                    // There are 20 names for 27 pages, so for some pages no entry matches and the
                    // whole list goes out unlocked.
                    const bool isPage = PageOfMenuName(name) == page;
                    entries.push_back({name, isPage ? lock.pageLocked : false});
                }
                const MenuInfo_s m = Info(lock.lock, lock.disabled, "4711", entries);
                testsupport::StdoutOf([&] { mWindow->sltMenuInfo(&m); });
            }
            std::vector<std::string> violations;
            // Watches each page change during the path, so a gated page that shows for a moment
            // and is replaced again is caught too.
            QObject::connect(mWindow->PageStack(), &QStackedWidget::currentChanged, [&](int index) {
                // An accepted code lasts until the main menu is shown. The list is emptied here to
                // follow the same rule, so coming back to the page later needs the code again.
                if (index == PAGE_MAIN_MENU)
                    accepted.clear();
                if (mWindow->Router().IsGated(index) && accepted.count(index) == 0)
                    violations.push_back("page " + std::to_string(index) + " came to the front");
            });
            testsupport::StdoutOf([&] { path.enter(*mWindow, page); });
            const int front = Front();
            // Looks once more after the path, for a page that became gated while it was already in
            // front: the stack sends no change signal then.
            if (mWindow->Router().IsGated(front) && accepted.count(front) == 0)
                violations.push_back("page " + std::to_string(front) + " is in front");
            // front() on an empty list would be undefined, but the message after EXPECT is built
            // only when the check fails, and then the list has an entry.
            EXPECT_TRUE(violations.empty())
                << path.name << ", page " << page << ", " << lock.name << ": " << violations.front()
                << " without its code";
            ++cases;
        }
    }
    // Written as numbers and not taken from the tables, so a page or lock state that is added or
    // lost shows up here.
    EXPECT_EQ(cases, 27 * 5);
}

// The parameter is an index into kWindowPaths, from 0 up to but not including its size, so a path
// added to the table gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryPath, TouchdeckGateTest, ::testing::Range<size_t>(0, std::size(kWindowPaths)),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                             std::string name = kWindowPaths[row.param].name;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "a page's exit signal" becomes "a_page_s_exit_signal".
                             // The results must also differ from each other, so two paths may not
                             // differ in punctuation alone. The cast keeps a negative char away
                             // from isalnum, which is undefined for it.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(TouchdeckWindowTest, ShellPagesScreenshots)
{
    mWindow->show();
    HardwareInfo_s hw{};
    // Boot id 3 is the one that gives the label "Unit Mode : Debug" checked at the end.
    hw.BootId = 3;
    mWindow->MainMenu()->sltHwInfo(&hw);
    const MenuInfo_s m = Info(true, false, "12", {{"Unit Settings", true}, {"Network Settings", true},
                                                  {"Loudness Settings", true}, {"Passcode Settings", true}});
    mWindow->sltMenuInfo(&m);
    const struct {
        int page;
        const char* name;
    } shots[] = {{PAGE_MAIN_MENU, "touchdeck-main-menu"},         {PAGE_LOUDNESS_MENU, "touchdeck-loudness-menu"},
                 {PAGE_UNIT_SETTINGS, "touchdeck-unit-settings"},  {PAGE_SYSTEM_OPTIONS, "touchdeck-system-options"},
                 {PAGE_PASSCODE, "touchdeck-passcode-gate"},      {PAGE_SOURCE_SELECT, "touchdeck-source-select"}};
    for (const auto& shot : shots) {
        // Sets the stack directly, past the router, so that locked pages and the gate can be
        // pictured without a code or a request.
        mWindow->PageStack()->setCurrentIndex(shot.page);
        fptest::SaveScreenshot(mWindow->PageStack(), QString::fromLatin1(shot.name));
    }
    mWindow->PageStack()->setCurrentIndex(PAGE_MAIN_MENU);
    const QImage grab = fptest::Grab(mWindow->PageStack());
    // The unit mode shows in red letters at the top right.
    EXPECT_GT(fptest::CountColour(grab, QRect(160, 0, 160, 45), QColor(Qt::red), 60), 10);
    EXPECT_EQ(mWindow->MainMenu()->UnitModeLabel()->text(), QStringLiteral("Unit Mode : Debug"));
}

} // namespace
