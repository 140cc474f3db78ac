// The metadata visualiser's main window in this process, with a recording
// window system: its page stack and menu, page changes and their fallback,
// when it steps aside, the notifications it shows while in front, which
// subscribers run and which stay dormant, and the screen probe's output.

#include "metaview/MainWindow.h"
#include "metaview/PageDolbyMetaData.h"
#include "metaview/PageDolbyVisualiser.h"
#include "FpProbe.h"
#include "metaview/ZmqSubDolby.h"
#include "metaview/ZmqSubDolbyED2PaData.h"
#include "metaview/ZmqSubDolbyMetaData.h"
#include "metaview/ZmqSubPeer.h"
#include "metaview/ZmqSubWebBaseDolby.h"

#include "FakeWindowSystem.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "PixelProbe.h"
#include "Singleton.h"
#include "ZmqQtPublisher.h"
#include "ZmqSubHwStatus.h"
#include "ZmqSubRotaryEnc.h"
#include "ZmqSubsNotification.h"
#include "ZmqSubsSystemUpdate.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/RunRootTest.h"

#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <cstring>
#include <string>

using metaview::MainWindow;

namespace {

// Builds the real MainWindow inside the test process on a fake window system, which records each
// request to raise or minimise and lets a test say whether the window is in front. The tests drive
// the window by calling its slots, emitting a page's signal or clicking a button, then read the
// current page and the recorded calls. That record grows through a test, so later checks count on
// from earlier ones. The fake has to be installed before a window is built, and the singletons are
// reset after each test so that no state reaches the next.
class MainWindowTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
    }
    void TearDown() override { SingletonRegistry::ResetAll(); }

    fptest::cFakeWindowSystem* mWindows = nullptr;
};

// The struct starts zeroed, so fields not set here are 0. The title is copied without a length
// check and must fit n.Title with its terminator.
Notification_s Note(int level, const char* title)
{
    Notification_s n{};
    n.Level = level;
    std::strcpy(n.Title, title);
    std::strcpy(n.Msg, "Fan 2 stopped");
    return n;
}

// Fixes the page order that the index constants rely on: menu 0, visualiser 1, metadata 2,
// notification 3. Code that passes bare numbers to the page slots depends on it too.
TEST_F(MainWindowTest, FourPagesAndTheMenuStartingOnTheMetadataPage)
{
    MainWindow window;
    EXPECT_FALSE(window.IsDualMode());
    EXPECT_EQ(window.geometry(), QRect(0, 0, 320, 240));
    ASSERT_EQ(window.Pages()->count(), 4);
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMetadataPage);
    EXPECT_EQ(window.Pages()->widget(0), window.MenuPage());
    EXPECT_EQ(window.Pages()->widget(1), static_cast<QWidget*>(window.VisualiserPage()));
    EXPECT_EQ(window.Pages()->widget(2), static_cast<QWidget*>(window.MetadataPage()));
    EXPECT_EQ(window.Pages()->widget(3), window.NotificationPage());
    EXPECT_TRUE(MainWindow(true).IsDualMode());

    // The menu's two buttons lead to their pages.
    window.Init();
    // The window is shown before the clicks so that the buttons are laid out and visible when
    // QTest sends them mouse events.
    window.show();
    window.sltSwitchPage(MainWindow::kMenuPage);
    QList<QPushButton*> buttons;
    for (QPushButton* b : window.MenuPage()->findChildren<QPushButton*>())
        if (b->text() == "Dolby Visualiser" || b->text() == "Dolby Metadata")
            buttons << b;
    // The buttons are found by their text, so a renamed or duplicated one stops the test here
    // rather than leaving a click untested.
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* b : buttons) {
        // The previous click left the menu, so each round goes back to it first. mouseClick
        // delivers its events before returning, and the page can be read at once.
        window.sltSwitchPage(MainWindow::kMenuPage);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(window.CurrentPage(), b->text() == "Dolby Visualiser" ? 1 : 2);
    }
}

// 4 and -1 lie just outside the two ends of the valid range 0 to 3.
TEST_F(MainWindowTest, InvalidPageIndexFallsBackToTheMenu)
{
    MainWindow window;
    std::string out = testsupport::StdoutOf([&] { window.sltExitToPage(4); });
    EXPECT_EQ(out, "ZEV_ERROR : sltExitToPage got an invalid page index: 4\n");
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMenuPage);
    // Leaving the menu for the last valid page makes the second fallback a real page change; from
    // the menu itself, a slot that did nothing would pass as well.
    window.sltExitToPage(3);
    EXPECT_EQ(window.CurrentPage(), MainWindow::kNotificationPage);
    out = testsupport::StdoutOf([&] { window.sltExitToPage(-1); });
    EXPECT_EQ(out, "ZEV_ERROR : sltExitToPage got an invalid page index: -1\n");
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMenuPage);
}

// Despite the signal's name, the window does not go to its own menu: it returns to the metadata
// page and minimises, so that page is the one waiting when it is raised again.
TEST_F(MainWindowTest, LeavingForTheMenuMinimisesOnTheMetadataPage)
{
    MainWindow window;
    window.sltSwitchPage(MainWindow::kVisualiserPage);
    emit window.VisualiserPage()->sigExitToMainMenu();
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMetadataPage);
    EXPECT_EQ(mWindows->Calls(), QStringList{"minimise Metaview"});
    window.sltShow(true);
    window.sltShow(false);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(mWindows->Calls(), (QStringList{"minimise Metaview", "front Metaview", "minimise Metaview"}));
}

TEST_F(MainWindowTest, StepsAsideForARecallOnlyWhileInFront)
{
    MainWindow window;
    // ApplyDolbyMeterScreen starts false, so the first two calls are ignored because the window is
    // not in front, not because of the flag.
    PresetRecall_s recall{};
    window.sltWebRecalledPreset(&recall);
    window.sltSourceSelected(&recall);
    EXPECT_TRUE(mWindows->Calls().isEmpty());
    mWindows->SetInFront(&window, true);
    recall.ApplyDolbyMeterScreen = true; // the Dolby meter is asked for: stay
    window.sltWebRecalledPreset(&recall);
    EXPECT_TRUE(mWindows->Calls().isEmpty());
    recall.ApplyDolbyMeterScreen = false;
    window.sltWebRecalledPreset(&recall);
    EXPECT_EQ(mWindows->Calls(), QStringList{"minimise Metaview"});
    // The front state is set again for the second trigger instead of being assumed to have
    // survived the minimise.
    mWindows->SetInFront(&window, true);
    window.sltSourceSelected(&recall);
    EXPECT_EQ(mWindows->Calls().size(), 2);
    window.sltShowMeters();
    EXPECT_EQ(mWindows->Calls().size(), 3);
    // A window in dual mode ignores sltShowMeters, so the count stays at the 3 reached by the
    // single-mode window.
    MainWindow dual(true);
    dual.sltShowMeters();
    EXPECT_EQ(mWindows->Calls().size(), 3);
}

// A notification needs both conditions: the window in front and a level of at least 30. Level 30
// fails behind other windows, level 20 fails in front, and only 30 in front changes the page.
TEST_F(MainWindowTest, NotificationsShowWhileInFrontFromLevel30)
{
    MainWindow window;
    Notification_s info = Note(20, "Info");
    window.sltSetShowNotification(&info);
    Notification_s warn = Note(30, "Warn");
    window.sltSetShowNotification(&warn);
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMetadataPage) << "not in front";
    mWindows->SetInFront(&window, true);
    window.sltSetShowNotification(&info);
    EXPECT_EQ(window.CurrentPage(), MainWindow::kMetadataPage);
    window.sltSetShowNotification(&warn);
    EXPECT_EQ(window.CurrentPage(), MainWindow::kNotificationPage);
    EXPECT_EQ(window.NotificationPage()->PreviousPage(), MainWindow::kMetadataPage);
    // A second one while the page shows keeps the page to return to.
    Notification_s critical = Note(50, "Fan");
    // By now the current page is the notification page itself. Storing it as the previous page
    // would make closing the notification lead back to the same page.
    window.sltSetShowNotification(&critical);
    EXPECT_EQ(window.NotificationPage()->PreviousPage(), MainWindow::kMetadataPage);
    EXPECT_TRUE(window.IsCriticalNotificationShown());
}

TEST_F(MainWindowTest, InitStartsTheSubscribersAndLeavesTheDormantOnesClosed)
{
    MainWindow window;
    window.Init();
    // Folds two checks into one number: the poll period when the subscriber runs, -1 when it does
    // not. The subscribers are looked up as QObject children of the window, so each has to be
    // parented to it to be found.
    const auto polling = [&](auto* sub) { return sub->IsPolling() ? sub->PollPeriodMs() : -1; };
    EXPECT_EQ(polling(window.findChild<metaview::cZmqSubDolbyMetaData*>()), 10);
    EXPECT_EQ(polling(window.findChild<cZmqSubRotaryEnc*>()), 10);
    EXPECT_EQ(polling(window.findChild<metaview::cZmqSubWebBaseDolby*>()), 100);
    EXPECT_EQ(polling(window.findChild<cZmqSubsSystemUpdate*>()), 500);
    EXPECT_EQ(polling(window.findChild<cZmqSubsNotification*>()), 100);
    EXPECT_EQ(polling(window.findChild<metaview::cZmqSubDolbyED2PaData*>()), 100);
    int peersPolling = 0;
    int peersClosed = 0;
    // Peer subscribers share one type and are told apart only by state: three poll every 50 ms and
    // one has no socket.
    for (metaview::cZmqSubPeer* peer : window.findChildren<metaview::cZmqSubPeer*>()) {
        if (peer->IsPolling() && peer->PollPeriodMs() == 50)
            ++peersPolling;
        if (!peer->IsSocketReady())
            ++peersClosed;
    }
    EXPECT_EQ(peersPolling, 3);
    EXPECT_EQ(peersClosed, 1);
    // Dormant: no socket, so nothing queues up for them.
    EXPECT_FALSE(window.findChild<metaview::cZmqSubDolby*>()->IsSocketReady());
    EXPECT_FALSE(window.findChild<cZmqSubHwStatus*>()->IsSocketReady());
    EXPECT_TRUE(window.findChild<cZmqQtPublisher*>()->IsBound());
    EXPECT_TRUE(mWindows->Calls().contains("background #ff000000"));
}

TEST_F(MainWindowTest, ProbeGrabsThePageStackWhenAsked)
{
    const std::string folder = mRunRoot.Path() + "/probe";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ::setenv(cFpProbe::kVariable, folder.c_str(), 1);
    // The probe takes its folder from the environment while the window is being built. The
    // variable can therefore be unset straight afterwards, and the second window below starts
    // without it.
    MainWindow window;
    ::unsetenv(cFpProbe::kVariable);
    ASSERT_TRUE(window.Probe()->IsOn());
    window.show();
    const std::string out = testsupport::StdoutOf([&] { window.Probe()->Note("test"); });
    const std::string grab = folder + "/grab-1.png";
    const std::string texts = folder + "/texts-1.txt";
    // The 1 after the name also numbers both files; page=2 is the metadata page, and front=0 holds
    // because the test never puts the window in front.
    EXPECT_EQ(out, "FpProbe 1 test page=2 front=0 grab=" + grab + " texts=" + texts + "\n");
    const QImage image(QString::fromStdString(grab));
    // An image that failed to load has size 0 by 0, so this check also proves that the grab was
    // written and is readable.
    EXPECT_EQ(image.size(), QSize(320, 240));
    QFile file(QString::fromStdString(texts));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each text takes one line of the file, so the line break inside the error label is written as
    // a backslash and an n.
    EXPECT_EQ(file.readAll(), QByteArray("Dolby Metadata\nExit Dolby\nError \\n Dolby Metadata not present.\n"));
    // Without the variable the probe is off and writes nothing.
    MainWindow quiet;
    EXPECT_FALSE(quiet.Probe()->IsOn());
    EXPECT_EQ(testsupport::StdoutOf([&] { quiet.Probe()->Note("test"); }), "");
}

} // namespace
