// The video page the meter displays and the menu share: the OSD modes and
// touches, the knob's name and its timer, the background hook called with
// the video state while the page shows and the hidden hook when it hides,
// and null texts ignored. A page that records its hooks stands for a
// program's.

#include "pages/VideoPageBase.h"

#include "FakeWindowSystem.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "widgets/LabelMenu.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a video page through its slots, a sent touch and its two timers, and checks its labels
// and the hooks it calls. The page stands in a small main window with a fake window system
// installed, which keeps the last background set. The subclass notes each hook call as a word in a
// list, which the tests compare whole or clear before the part they care about. Timers are first
// checked for their interval and then restarted with 1 ms, so that the event loop ends them at
// once.
class cRecordingVideoPage : public cVideoPageBase
{
public:
    using cVideoPageBase::cVideoPageBase;

    std::vector<std::string> hooks;

protected:
    void ShowBackground(bool video) override
    {
        // Noted before the base class runs. The base call is kept because the first test also
        // reads the background that reached the fake window system.
        hooks.push_back(video ? "video" : "black");
        cVideoPageBase::ShowBackground(video);
    }
    void PageHidden() override { hooks.push_back("hidden"); }
};

class VideoPageBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the widgets exist, so that whatever they ask of the window system goes
        // to the fake.
        mWindows = fptest::cFakeWindowSystem::Install();
        mMain = std::make_unique<QWidget>();
        mMain->setGeometry(0, 0, 320, 240);
        // The main window owns the page as its Qt child and deletes it, so the test keeps a plain
        // pointer.
        mPage = new cRecordingVideoPage(mMain.get());
        mPage->setGeometry(0, 0, 320, 240);
        // Hidden explicitly, since otherwise the page would appear together with its parent and
        // start out shown in each test.
        mPage->hide();
        mMain->show();
        mPage->hooks.clear();
    }

    // isHidden() tells whether the label itself was hidden, whatever its parents do. This and
    // LabelsHidden are not opposites: with just one label hidden, both return false.
    bool LabelsShown() const { return !mPage->SourceLabel()->isHidden() && !mPage->StatusLabel()->isHidden(); }
    bool LabelsHidden() const { return mPage->SourceLabel()->isHidden() && mPage->StatusLabel()->isHidden(); }
    void Touch()
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 100), QPoint(100, 100), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so a test can check the labels straight after a
        // touch.
        QCoreApplication::sendEvent(mPage, &press);
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<QWidget> mMain;
    cRecordingVideoPage* mPage = nullptr;
};

using Hooks = std::vector<std::string>;

TEST_F(VideoPageBaseTest, TheBackgroundHookFollowsTheVideoWhileThePageShows)
{
    mPage->sltVideoStatus(true);
    mPage->sltSetSDIStatus("1080i 50"); // hidden: texts only
    EXPECT_EQ(mPage->hooks, Hooks{});
    mPage->show();
    mPage->sltSetSDIStatus("1080i 50");
    mPage->sltVideoStatus(false);
    mPage->sltSetSDIStatus("Signal Unlocked");
    mPage->hide();
    // Five calls since the empty check give four entries. The list is compared whole, so an extra
    // repeat fails as well as a wrong order.
    EXPECT_EQ(mPage->hooks, (Hooks{"video", "video", "black", "hidden"}));
    EXPECT_EQ(mWindows->LastBackground().color(), QColor(Qt::black));
    // The page is hidden by now, so isVisible() would be false; isVisibleTo() tells whether the
    // picture would show along with the page.
    EXPECT_TRUE(mPage->Picture()->isVisibleTo(mPage));
}

TEST_F(VideoPageBaseTest, NullTextsAndRecordsChangeNothing)
{
    mPage->show();
    // Drops what showing the page recorded, so that an entry found at the end can only come from
    // the null calls.
    mPage->hooks.clear();
    mPage->sltSetSDIStatus(nullptr);
    mPage->sltSetParamRotarySourceName(nullptr);
    mPage->sltSourceRecalled(nullptr);
    // No text has been set yet, so these are the texts the page starts with.
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("Signal Unlocked"));
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("No Source"));
    EXPECT_TRUE(mPage->NameLabel()->isHidden());
    EXPECT_FALSE(mPage->NameTimer().isActive());
    EXPECT_EQ(mPage->hooks, Hooks{});
}

TEST_F(VideoPageBaseTest, OsdModesDecideHowLongTheLabelsStay)
{
    // In mode 2 with video the labels show, a 5000 ms timer runs and its end hides them; without
    // video the same timer runs but they stay. Mode 1 needs no timer: the labels show only while
    // there is no video.
    const struct {
        int mode;
        bool video;
        bool shownAfterShow;
        int timerMs; // 0: no OSD timer
        bool shownAfterTimer;
    } rows[] = {
        {0, true, true, 0, true},      {1, true, false, 0, false},     {1, false, true, 0, true},
        {2, true, true, 5000, false},  {3, true, true, 10000, false},  {2, false, true, 5000, true},
    };
    for (const auto& row : rows) {
        mPage->SetOsdMode(row.mode);
        mPage->sltVideoStatus(row.video);
        mPage->show();
        EXPECT_EQ(LabelsShown(), row.shownAfterShow) << row.mode << row.video;
        EXPECT_EQ(mPage->OsdTimer().isActive(), row.timerMs != 0) << row.mode;
        if (row.timerMs != 0) {
            EXPECT_EQ(mPage->OsdTimer().interval(), row.timerMs);
            // Restarting replaces the interval, so this must follow the interval check. It spares
            // the test the real 5 or 10 seconds.
            mPage->OsdTimer().start(1);
            EXPECT_TRUE(fptest::WaitWithEvents([&] { return !mPage->OsdTimer().isActive(); }, std::chrono::milliseconds(2000)));
            EXPECT_EQ(LabelsShown(), row.shownAfterTimer) << row.mode << row.video;
        }
        // A touch shows the labels again by the same rule.
        Touch();
        EXPECT_EQ(LabelsShown(), row.shownAfterShow) << "touch " << row.mode << row.video;
        // The same page serves every row; hiding it makes the next show() a real one that applies
        // the new mode.
        mPage->hide();
    }
}

TEST_F(VideoPageBaseTest, AKnobNameShowsForTwoSecondsAndAnSdiStatusMeanwhileKeepsTheLabelsAway)
{
    // Mode 0 leaves the labels up without a timer, so here it is the knob's name that takes them
    // away.
    mPage->SetOsdMode(0);
    mPage->sltVideoStatus(true);
    mPage->show();
    mPage->sltSetParamRotarySourceName("SRC : SDI-2");
    EXPECT_EQ(mPage->NameLabel()->text(), QStringLiteral("SRC : SDI-2"));
    EXPECT_FALSE(mPage->NameLabel()->isHidden());
    EXPECT_TRUE(LabelsHidden());
    ASSERT_TRUE(mPage->NameTimer().isActive());
    EXPECT_EQ(mPage->NameTimer().interval(), 2000);
    fptest::SaveScreenshot(mPage, "video_page_knob_name");
    // The status text is stored at once, but neither this nor the video state may bring the labels
    // back while the name shows.
    mPage->sltSetSDIStatus("1080p 25");
    mPage->sltVideoStatus(true);
    EXPECT_TRUE(LabelsHidden());
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("1080p 25"));
    mPage->NameTimer().start(1);
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return !mPage->NameTimer().isActive(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(mPage->NameLabel()->isHidden());
    // The end of the name timer hides the name and also brings the labels back.
    EXPECT_TRUE(LabelsShown());
}
} // namespace
