// The meter display's window without a display argument (as this test runs):
// the display names the arguments select, the endpoints and heartbeat key
// each display uses, the page stack, and the window's own routing through
// the recording window system.

#include "barview/MainWindow.h"
#include "barview/PageAudioMeter.h"
#include "barview/PageVideoScreen.h"

#include "FakeWindowSystem.h"
#include "FpMessagingTest.h"
#include "JsonParseWebRecall.h"
#include "MqNames.h"
#include "Singleton.h"
#include "SingletonGlobal.h"
#include "testsupport/CaptureStd.h"

#include <QStackedWidget>
#include <QStringList>

#include <gtest/gtest.h>

using namespace fptest;
using barview::MainWindow;

namespace {

// Checks the window's static name and endpoint lookups on plain argument lists, then drives a live
// window by calling its slots directly and reading back the current page. The fixture gives each
// test a new window on freshly reset singletons, with a recording window system in place of the
// real one. Page tests first move to a page other than the expected one, so that a slot that does
// nothing fails.
TEST(BarviewDisplayName, TheFirstArgumentInAnyCase)
{
    // Only the argument after the program name counts, and it must match in full. An empty one is
    // not skipped: in the last row the valid name behind it still yields no display.
    struct
    {
        QStringList args;
        const char* name;
        const char* peer;
    } rows[] = {
        {{"Barview", "LeftMeterDisplay"}, "LeftMeterDisplay", "BarviewRightPub.ipc"},
        {{"Barview", "leftmeterdisplay"}, "LeftMeterDisplay", "BarviewRightPub.ipc"},
        {{"Barview", "RIGHTMETERDISPLAY"}, "RightMeterDisplay", "BarviewLeftPub.ipc"},
        {{"Barview"}, "", ""},
        {{"Barview", "Left"}, "", ""},
        {{"Barview", "LeftMeterDisplay2"}, "", ""},
        {{"Barview", "", "LeftMeterDisplay"}, "", ""},
    };
    for (const auto& row : rows) {
        const QString name = MainWindow::DisplayNameOf(row.args);
        EXPECT_EQ(name, QLatin1String(row.name)) << row.args.join(' ').toStdString();
        EXPECT_EQ(MainWindow::PeerEndpointOf(name), QLatin1String(row.peer));
    }
}

class BarviewWindowTest : public cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The reset has to precede Install, because it would drop the fake too. The window comes
        // last so that it is built with the fake already in place.
        SingletonRegistry::ResetAll();
        mWindows = cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        // The window goes first, while the singletons it was built on still exist.
        mWindow.reset();
        SingletonRegistry::ResetAll(); // the fake window system too
        cFpMessagingTest::TearDown();
    }

    // Not owned: the registry reset in TearDown ends its life.
    cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<MainWindow> mWindow;
};

TEST_F(BarviewWindowTest, WithoutADisplayItActsAsTheLeftButPagesSeeDisplayZero)
{
    EXPECT_TRUE(mWindow->DisplayName().isEmpty());
    EXPECT_STREQ(mWindow->OwnEndpoint(), "BarviewLeftPub.ipc");
    EXPECT_STREQ(mWindow->HeartbeatKey(), "BarviewRight");
    // PeerEndpointOf gives an empty string for an empty name, yet the window still listens to the
    // right display.
    EXPECT_STREQ(mWindow->ListenEndpoint(), "BarviewRightPub.ipc");
    EXPECT_EQ(cSingletonGlobal::GetInstance(QString(), 0)->GetDisplay(), 0);
    // The instance already exists, so the 0 passed here does not replace its 5.
    EXPECT_EQ(cSingletonGlobal::GetInstance(QString(), 0)->GetValue(), 5);
    EXPECT_EQ(mWindow->AudioMeterPage()->Display(), 0);
}

TEST_F(BarviewWindowTest, FourPagesTheMetersInFront)
{
    ASSERT_EQ(mWindow->PageStack()->count(), 4);
    EXPECT_EQ(mWindow->PageStack()->widget(MainWindow::PAGE_AUDIO_METER), static_cast<QWidget*>(mWindow->AudioMeterPage()));
    EXPECT_EQ(mWindow->PageStack()->widget(MainWindow::PAGE_VIDEO), static_cast<QWidget*>(mWindow->VideoPage()));
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_AUDIO_METER);
    EXPECT_EQ(mWindow->geometry(), QRect(0, 0, 320, 240));
    EXPECT_TRUE(mWindow->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(BarviewWindowTest, AnInvalidPageIsReportedAndTheMenuShown)
{
    // Four pages make 0 to 3 the valid indices; 7 is past the end, 3 below is the last one.
    const std::string out = testsupport::StdoutOf([&] { mWindow->sltExitToPage(7); });
    EXPECT_NE(out.find("ZEV_ERROR : sltExitToPage got an invalid page index: 7"), std::string::npos) << out;
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_MENU);
    mWindow->sltExitToPage(3);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_VIDEO);
}

TEST_F(BarviewWindowTest, ARecallBringsBackTheMetersUnlessRepublished)
{
    mWindow->sltSwitchPage(MainWindow::PAGE_VIDEO);
    PresetRecall_s recall{};
    recall.Repub = true;
    mWindow->sltWebRecalledPreset(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_VIDEO);
    // The same record without the flag, now through the source slot.
    recall.Repub = false;
    mWindow->sltWebRecalledSource(&recall);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_AUDIO_METER);
}

TEST_F(BarviewWindowTest, ShowHideAndTheOtherDisplaysZoom)
{
    mWindow->sltSwitchPage(MainWindow::PAGE_VIDEO);
    mWindow->sltShow(true);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_AUDIO_METER);
    mWindow->sltShow(false);
    mWindow->sltDolbyZoomedByPeerMeters(3);
    EXPECT_EQ(mWindow->CurrentPage(), MainWindow::PAGE_MENU);
    const QString name = mWindow->objectName();
    // Front comes from sltShow(true), the first minimise from sltShow(false), the second from the
    // peer's zoom, which minimises again although the window was just hidden.
    EXPECT_EQ(mWindows->Calls().filter(name),
              (QStringList{"front " + name, "minimise " + name, "minimise " + name}));
}

} // namespace
