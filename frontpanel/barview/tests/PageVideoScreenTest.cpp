// The video page: the on-screen display's timers by mode, the rotary source
// name, the picture and the display background by the video state (through
// the recording window system), and leaving the page by the encoder, once
// for a hold and its release. A screenshot without video.

#include "barview/PageVideoScreen.h"

#include "FakeWindowSystem.h"
#include "PanelImages.h"
#include "FpMessagingTest.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "UnitRecords.h"
#include "widgets/LabelMenu.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

using namespace fptest;
using barview::cPageVideoScreen;

namespace {

// Each test gets its own page on top of a recording window system, so what the page did to the
// display background can be read back through mWindows. The page is driven by calling its slots
// directly or by sending it Qt events, and checked through its labels, timers and signals.
class PageVideoScreenTest : public cFpMessagingTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base class comes first because CopyImages needs mRunRoot, and the
        // pictures and the fake window system must be in place before the page is constructed.
        cFpMessagingTest::SetUp();
        CopyImages();
        mWindows = cFakeWindowSystem::Install();
        mPage = std::make_unique<cPageVideoScreen>();
    }

    // The pictures the page loads, under this test's run root.
    void CopyImages()
    {
        fptest::CopyPanelImages(QStringLiteral(FP_IMAGE_ROOT "/home/tamsk/mainboard/app/bin/Images"),
                                QString::fromStdString(mRunRoot.Under("/home/tamsk/mainboard/app/bin/Images")));
    }

    void Mode(int mode)
    {
        // Value initialisation zeroes every other setting, so the display mode is the only thing
        // that differs between calls. The struct lives only until Mode returns.
        UnitSettings_s settings{};
        settings.OSDVideoInfo = mode;
        mPage->sltSetUnitSettings(&settings, 999);
    }

    bool LabelsShown() const
    {
        // isHidden tells whether the label itself was hidden, whatever the state of its parent.
        // True needs both labels showing, so a false result means at least one is hidden.
        return !mPage->SourceLabel()->isHidden() && !mPage->StatusLabel()->isHidden();
    }

    cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<cPageVideoScreen> mPage;
};

TEST_F(PageVideoScreenTest, ModeTwoHidesTheLabelsAfterFiveSecondsATouchBringsThemBack)
{
    Mode(2);
    mPage->sltVideoStatus(true);
    mPage->show();
    EXPECT_TRUE(LabelsShown());
    ASSERT_TRUE(mPage->OsdTimer().isActive());
    EXPECT_EQ(mPage->OsdTimer().interval(), 5000);
    // Calling the slot directly spares the test a real wait of five seconds.
    mPage->sltHideOSD(); // the timer's end
    EXPECT_FALSE(LabelsShown());
    // sendEvent delivers at once and does not take ownership, so this one event on the stack can
    // be sent again after each change of mode.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 100), QPoint(100, 100), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(mPage.get(), &press);
    EXPECT_TRUE(LabelsShown());
    Mode(3);
    QCoreApplication::sendEvent(mPage.get(), &press);
    EXPECT_EQ(mPage->OsdTimer().interval(), 10000);
    // Mode 1 hides them at once while video shows; other modes keep them.
    Mode(1);
    // Video is still on from the start of the test, so in mode 1 even a touch must not bring the
    // labels back.
    QCoreApplication::sendEvent(mPage.get(), &press);
    EXPECT_FALSE(LabelsShown());
    Mode(0);
    QCoreApplication::sendEvent(mPage.get(), &press);
    EXPECT_TRUE(LabelsShown());
    // The timer that mode 3 used must not be left running, or it could still hide the labels in
    // mode 0.
    EXPECT_FALSE(mPage->OsdTimer().isActive());
}

TEST_F(PageVideoScreenTest, ARotaryNameShowsInRedForTwoSeconds)
{
    Mode(0);
    mPage->show();
    mPage->sltSetParamRotarySourceName("AES");
    EXPECT_FALSE(mPage->NameLabel()->isHidden());
    EXPECT_EQ(mPage->NameLabel()->text(), QStringLiteral("AES"));
    // The name takes the place of the two labels, which return once its timer has ended.
    EXPECT_FALSE(LabelsShown());
    EXPECT_TRUE(mPage->NameTimer().isActive());
    // This waits for the real timer with events running; 4000 ms is only the upper limit, twice
    // the expected two seconds.
    ASSERT_TRUE(WaitWithEvents([&] { return !mPage->NameTimer().isActive(); }, Ms(4000)));
    EXPECT_TRUE(mPage->NameLabel()->isHidden());
    EXPECT_TRUE(LabelsShown());
}

TEST_F(PageVideoScreenTest, PictureAndBackgroundFollowTheVideo)
{
    mPage->show();
    mPage->sltSetSDIStatus("Signal Unlocked");
    EXPECT_FALSE(mPage->Picture()->isHidden());
    // A null pixmap here would mean that the picture was not loaded from the copied images.
    // Qt::ReturnByValue selects the overload that returns a QPixmap and not a pointer.
    ASSERT_FALSE(mPage->Picture()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(mWindows->LastBackground().color(), QColor(Qt::black));
    PresetRecall_s recall{};
    std::strcpy(recall.Preset, "SDI-1");
    mPage->sltSourceRecalled(&recall);
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("SDI-1"));
    SaveScreenshot(mPage.get(), QStringLiteral("barview-video-page-no-video"));

    mPage->sltVideoStatus(true);
    mPage->sltSetSDIStatus("1080p50");
    EXPECT_TRUE(mPage->Picture()->isHidden());
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("1080p50"));
    // Alpha 0 is a fully transparent background, against the opaque black expected without video.
    EXPECT_EQ(mWindows->LastBackground().color().alpha(), 0);
    SaveScreenshot(mPage.get(), QStringLiteral("barview-video-page-video"));
}

TEST_F(PageVideoScreenTest, AHoldAndItsReleaseLeaveThePageOnce)
{
    cPublisherHarness harness;
    ASSERT_TRUE(harness.Start(mqnames::kBarviewLeftPub));
    // Leaving the page publishes a message, so the publisher has to be set before the first
    // encoder event.
    mPage->SetPublisher(&harness.publisher);
    mPage->show();
    QSignalSpy pages(mPage.get(), &cPageBase::sigExitToPage);
    QSignalSpy menus(mPage.get(), &cPageBase::sigExitToMainMenu);
    QSignalSpy video(mPage.get(), &cPageVideoScreen::sigShowVideo);
    RotaryEncEvent_t event{};
    // The switch values run 2 for the push, 3 for the hold and 4 for the release. The spies are
    // read only after all three, so a second exit caused by the release would show as a count of
    // 2.
    event.SwitchChange = 2;
    mPage->sltLeftBottomRotEncEvt(&event);
    event.SwitchChange = 3;
    mPage->sltLeftBottomRotEncEvt(&event);
    event.SwitchChange = 4;
    mPage->sltLeftBottomRotEncEvt(&event);
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(video.count(), 1);
    EXPECT_EQ(harness.NextFrames(), (std::vector<std::string>{
                                        "Switch", R"({"AppName":"Touchdeck","Show":true,"SourceAppName":"Barview"})"}));
    // A push and its release go back to the meters without the menu.
    event.SwitchChange = 2;
    mPage->sltLeftBottomRotEncEvt(&event);
    event.SwitchChange = 4;
    mPage->sltLeftBottomRotEncEvt(&event);
    // The spies keep counting from the hold above: one more exit makes 2 pages, while the menu
    // count stays at 1.
    EXPECT_EQ(pages.count(), 2);
    EXPECT_EQ(menus.count(), 1);
}

} // namespace
