// The Dolby meter program's main window in-process, on the recording window
// system: its page stack and menu, page changes and their limits, the
// hand-over to the meter displays, preset recalls and notifications.

#include "codecview/MainWindow.h"
#include "codecview/PageDolbyMeter.h"

#include "FakeWindowSystem.h"
#include "FpMessagingTest.h"
#include "JsonParseNotifMessages.h"
#include "MqNames.h"
#include "meters/MeterSoloState.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"

#include "testsupport/CaptureStd.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using fptest::FpRecordedMessage;
using fptest::Ms;

namespace {

// Drives a real MainWindow by calling its slots directly, while a fake window system records
// minimise and front calls and a recorder listens on the Codecview socket. SetUp() installs the
// fake and starts the recorder before it builds the window. The tests take a call count or a
// recorder position first, act, then check what was added, because both keep growing through a
// test.
class MainWindowTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The solo state is a singleton that outlives a test, so it is cleared before a window is
        // built on it.
        cMeterSoloState::GetInstance()->Reset();
        // Installed before the window exists, so that the calls made during Init() and show() are
        // recorded as well.
        mWindowSystem = fptest::cFakeWindowSystem::Install();
        ASSERT_TRUE(mRecorder.StartIpc({mqnames::kCodecviewPub}));
        mWindow = std::make_unique<MainWindow>();
        mWindow->Init();
        mWindow->show();
    }

    void TearDown() override { mWindow.reset(); }

    // A running total for one exact text, such as "minimise Codecview", so most checks compare it
    // with a count taken just before the step.
    int Calls(const QString& call) const { return int(mWindowSystem->Calls().count(call)); }

    void SwitchFromBarviewUntilSeen()
    {
        // The Audio Meters page's switch tells the recorder the socket is joined.
        ASSERT_TRUE(fptest::ResendWithEvents(
            [&] {
                mWindow->sltSwitchPage(MainWindow::kPageAudioMeters);
                mWindow->sltSwitchPage(MainWindow::kPageDolbyMeter);
            },
            [&] { return mRecorder.Count("Switch") > 0; }, Ms(10000), Ms(200)));
        // The resends' own switches may still be on their way: wait until
        // nothing more comes.
        for (size_t seen = SIZE_MAX; seen != mRecorder.Size();) {
            // SIZE_MAX forces a first round. The size is noted before the events run, so the loop
            // ends after a full 300 ms without a new message: with 3 records, then 5, then still
            // 5, it runs twice.
            seen = mRecorder.Size();
            fptest::RunEventsFor(Ms(300));
        }
    }

    // Set by Install(); the fixture does not delete it.
    fptest::cFakeWindowSystem* mWindowSystem = nullptr;
    fptest::cFpPeerRecorder mRecorder;
    std::unique_ptr<MainWindow> mWindow;
};

TEST_F(MainWindowTest, StartsOnTheMeterPageWithAMenuOfFourPages)
{
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
    EXPECT_FALSE(mWindow->IsDualMode()); // the test program has no "Dual" argument
    QGridLayout* grid = mWindow->MenuPage()->Grid();
    ASSERT_EQ(grid->count(), 4);
    const char* texts[] = {"Audio Meters", "Dolby Meters", "Dolby Metadata", "Dolby Grid"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<QPushButton*>(grid->itemAt(i)->widget())->text(), texts[i]);
    // Six pages make 0 to 5 the valid indexes. The page constants double as stack positions, so
    // the order in which pages are added has to match them.
    EXPECT_EQ(mWindow->Pages()->count(), 6);
    EXPECT_EQ(mWindow->Pages()->widget(MainWindow::kPageNotification), mWindow->NotificationPage());
    EXPECT_EQ(mWindowSystem->LastBackground().color(), QColor(Qt::black));

    // The window starts on the meter page, so the menu is opened before its fourth button is
    // clicked.
    mWindow->sltExitToPage(MainWindow::kPageMenu);
    QTest::mouseClick(static_cast<QPushButton*>(grid->itemAt(3)->widget()), Qt::LeftButton);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyGrid);
}

TEST_F(MainWindowTest, AnInvalidPageIndexShowsTheMenu)
{
    // One past the last page, far outside, and below the range.
    for (int page : {6, 42, -1}) {
        // Starting each round from the metadata page keeps the previous round's menu page from
        // satisfying the check.
        mWindow->sltExitToPage(MainWindow::kPageDolbyMetaData);
        const std::string out = testsupport::StdoutOf([&] { mWindow->sltExitToPage(page); });
        EXPECT_NE(out.find("ZEV_ERROR : sltExitToPage got an invalid page index: " + std::to_string(page)),
                  std::string::npos)
            << out;
        EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageMenu);
    }
}

TEST_F(MainWindowTest, LeavingAlwaysMinimisesOnTheMeterPage)
{
    mWindow->sltShow(true);
    mWindow->sltExitToPage(MainWindow::kPageDolbyGrid);
    // Counted after the window is shown and the page changed, so just the exit itself is measured.
    const int minimised = Calls("minimise Codecview");
    // Emitted from the page, which tests MainWindow's connection to the signal as well as the
    // handling behind it.
    emit mWindow->DolbyMeterPage()->sigExitToMainMenu();
    EXPECT_EQ(Calls("minimise Codecview"), minimised + 1);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
}

TEST_F(MainWindowTest, TheAudioMetersPageHandsTheScreenToTheMeterDisplays)
{
    SwitchFromBarviewUntilSeen();
    // Taken once the earlier switches have settled; otherwise one of them could pass for the
    // answer to this request.
    const size_t from = mRecorder.Size();
    const int minimised = Calls("minimise Codecview");
    mWindow->sltSwitchPage(MainWindow::kPageAudioMeters);
    const auto sw = mRecorder.WaitFor("Switch", Ms(5000), from);
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->body, R"({"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})");
    // Normal mode: sigMinimizeApp minimises, the exit to the menu again.
    EXPECT_EQ(Calls("minimise Codecview"), minimised + 2);
    // The request for the audio meters leaves the stack on the Dolby meter page, not on the page
    // asked for.
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
}

TEST_F(MainWindowTest, PresetRecallsSendTheOperatorBackOnlyFromTheFront)
{
    SwitchFromBarviewUntilSeen();
    // Zeroed, so Repub and ApplyDolbyMeterScreen are false and the first recall is held back by
    // the window not being in front.
    PresetRecall_s recall{};
    std::strcpy(recall.Preset, "Studio");

    mWindowSystem->SetInFront(mWindow.get(), false);
    mWindow->sltExitToPage(MainWindow::kPageDolbyMetaData);
    size_t from = mRecorder.Size();
    mWindow->sltWebRecalledPreset(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMetaData);

    mWindowSystem->SetInFront(mWindow.get(), true);
    // A republished recall moves nothing, whether it arrives as a preset or as a selected source.
    recall.Repub = true;
    mWindow->sltWebRecalledPreset(&recall);
    mWindow->sltSourceSelected(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMetaData);
    recall.Repub = false;
    recall.ApplyDolbyMeterScreen = true;
    mWindow->sltWebRecalledPreset(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMetaData);
    // The position dates from before all four calls that should do nothing, so this single wait
    // covers them together.
    EXPECT_FALSE(mRecorder.WaitFor("Switch", Ms(300), from));

    recall.ApplyDolbyMeterScreen = false;
    // In front, not republished and without the Dolby meter screen flag: now the recall returns to
    // the meter page and publishes the switch.
    mWindow->sltWebRecalledPreset(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
    EXPECT_TRUE(mRecorder.WaitFor("Switch", Ms(5000), from));

    // A selected source ignores the Dolby-zoom flag. (Handing the screen
    // over minimised the window: it comes to the front again first.)
    EXPECT_FALSE(mWindowSystem->IsInFront(mWindow.get()));
    mWindowSystem->SetInFront(mWindow.get(), true);
    mWindow->sltExitToPage(MainWindow::kPageDolbyGrid);
    recall.ApplyDolbyMeterScreen = true;
    mWindow->sltSourceSelected(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
}

TEST_F(MainWindowTest, NotificationsShowForWarningsAndAbove)
{
    mWindowSystem->SetInFront(mWindow.get(), true);
    mWindow->sltExitToPage(MainWindow::kPageDolbyGrid);
    Notification_s n{};
    std::strcpy(n.Title, "Info");
    std::strcpy(n.Msg, "Just so you know");
    n.Level = 20;
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyGrid);
    // Level 20 left the page alone and 40 shows the notification; 50 below also counts as
    // critical.
    n.Level = 40;
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageNotification);
    EXPECT_EQ(mWindow->NotificationPage()->PreviousPage(), MainWindow::kPageDolbyGrid);
    EXPECT_FALSE(mWindow->IsCriticalNotificationShown());
    // The notification page is already current here. Storing the current page again would make it
    // its own way back.
    n.Level = 50;
    mWindow->sltSetShowNotification(&n); // keeps the page it came from
    EXPECT_EQ(mWindow->NotificationPage()->PreviousPage(), MainWindow::kPageDolbyGrid);
    EXPECT_TRUE(mWindow->IsCriticalNotificationShown());

    mWindowSystem->SetInFront(mWindow.get(), false);
    mWindow->sltExitToPage(MainWindow::kPageDolbyMeter);
    // Even the critical level 50 does not change the page while the window is behind another.
    mWindow->sltSetShowNotification(&n);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::kPageDolbyMeter);
}

TEST_F(MainWindowTest, UpgradeMessagesMinimise)
{
    const int minimised = Calls("minimise Codecview");
    mWindow->slotSwUpgradeMsg("Starting software upgrade");
    EXPECT_EQ(Calls("minimise Codecview"), minimised + 1);
    mWindow->sltShowMeters();
    EXPECT_EQ(Calls("minimise Codecview"), minimised + 2);
    mWindow->sltMaximizeApp();
    // An absolute count: nothing earlier in this test, SetUp() included, may have brought the
    // window to the front.
    EXPECT_EQ(Calls("front Codecview"), 1);
}

} // namespace
