// The menu's Show Video page: SDI and video states, unit settings, knob
// names and recalls in -> the labels shown, the no-video picture, the main
// window's style sheet and the display background (through the recording
// window system). A screenshot without video. The OSD modes, touches and
// the knob's name timer are the shared video page's (VideoPageBaseTest).

#include "menupages/PageVideoScreen.h"

#include "FakeWindowSystem.h"
#include "PanelImages.h"
#include "FpMessagingTest.h"
#include "PixelProbe.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "images/FpImages.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace touchdeck;

// Both style sheets are compared with the main window's as exact text, so a change of spacing
// alone fails the tests.
constexpr const char* kBlack = "background-color: rgba(0, 0, 0, 100%);";
constexpr const char* kTransparent = "background-color: transparent;";

// The page is a child of a plain 320 x 240 window that stands in for the main window. Tests feed
// the page's slots and then look at its labels, at the parent's style sheet and at the background
// that the recording window system received.
class MenuVideoPageTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The images are put under the run root before the page exists, so its picture can be
        // found whenever it is loaded.
        fptest::CopyPanelImages(QStringLiteral(FP_IMAGE_ROOT "/home/tamsk/mainboard/app/bin/Images"),
                                QString::fromStdString(mRunRoot.Under("/home/tamsk/mainboard/app/bin/Images")));
        // Installed before the page is built, so no call the page makes can miss the recorder.
        mWindows = fptest::cFakeWindowSystem::Install();
        mMain = std::make_unique<QWidget>();
        mMain->setGeometry(0, 0, 320, 240);
        // Owned by mMain as its Qt parent, so it must not be deleted separately. The pointer
        // dangles once TearDown has reset mMain.
        mPage = new cPageVideoScreen(mMain.get());
        mPage->setGeometry(0, 0, 320, 240);
        // Showing a parent also shows its children unless they were hidden explicitly. Without
        // this the page would appear with mMain, and the tests could not start from a hidden page.
        mPage->hide();
        mMain->show();
    }
    void TearDown() override
    {
        mMain.reset();
        cFpMessagingTest::TearDown();
    }

    // isHidden() reports only a label's own hidden state, so this also holds while the page around
    // it is not shown.
    bool LabelsShown() const { return !mPage->SourceLabel()->isHidden() && !mPage->StatusLabel()->isHidden(); }
    QColor Background() const { return mWindows->LastBackground().color(); }
    bool TransparentBackground() const { return mWindows->LastBackground().color().alpha() == 0; }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<QWidget> mMain;
    cPageVideoScreen* mPage = nullptr;
};

TEST_F(MenuVideoPageTest, StartsWithoutSourceUnlockedAndThePicture)
{
    mPage->show();
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("No Source"));
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("Signal Unlocked"));
    EXPECT_TRUE(mPage->NameLabel()->isHidden());
    EXPECT_TRUE(mPage->Picture()->isVisible());
    EXPECT_EQ(mPage->Picture()->geometry(), QRect(0, 55, 320, 174));
    EXPECT_TRUE(LabelsShown());
    EXPECT_EQ(mMain->styleSheet(), QString::fromLatin1(kBlack));
    EXPECT_EQ(Background(), QColor(Qt::black));
    // The picture is the no-video image, drawn from its top left.
    const QImage picture(FpImagePath("VideoInout.jpg"));
    // Reading a pixel of an image that failed to load would tell nothing, so the test stops here.
    ASSERT_FALSE(picture.isNull());
    const QImage grab = fptest::Grab(mPage);
    // The picture starts at y = 55, so row 150 of the page is row 150 - 55 = 95 of the image. The
    // colour may differ by up to 8.
    EXPECT_TRUE(fptest::IsColour(grab, 160, 150, QColor(picture.pixel(160, 95)), 8))
        << fptest::Describe(grab, 160, 150).toStdString();
    fptest::SaveScreenshot(grab, "menupages_video_no_video");
}

TEST_F(MenuVideoPageTest, VideoStatesDecideBackgroundAndPicture)
{
    const struct {
        bool video;
        const char* sdi;
        bool transparent;
        bool picture;
    } rows[] = {
        {true, "1080i 50", true, false},
        {false, "Signal Unlocked", false, true},
        {true, "720p 59.94", true, false},
    };
    mPage->show();
    for (const auto& row : rows) {
        // The video state goes first because the SDI status is what applies it to the background.
        // In the other order a row would still show the state of the row before.
        mPage->sltVideoStatus(row.video);
        mPage->sltSetSDIStatus(row.sdi);
        EXPECT_EQ(mPage->StatusLabel()->text(), QString::fromLatin1(row.sdi));
        EXPECT_EQ(mMain->styleSheet(), QString::fromLatin1(row.transparent ? kTransparent : kBlack)) << row.sdi;
        EXPECT_EQ(TransparentBackground(), row.transparent) << row.sdi;
        EXPECT_EQ(mPage->Picture()->isVisible(), row.picture) << row.sdi;
    }
    // Video enabled alone changes no background until the next status or show.
    mPage->sltVideoStatus(false);
    // The last row left the background transparent, and the video state alone does not touch it.
    // Hiding then sets black, and showing again applies the state stored meanwhile.
    EXPECT_TRUE(TransparentBackground());
    mPage->hide();
    EXPECT_EQ(mMain->styleSheet(), QString::fromLatin1(kBlack));
    EXPECT_EQ(Background(), QColor(Qt::black));
    mPage->sltVideoStatus(true);
    mPage->show();
    EXPECT_TRUE(TransparentBackground());
}

TEST_F(MenuVideoPageTest, TheUnitSettingsChooseTheOsdMode)
{
    UnitSettings_s settings{};
    settings.OSDVideoInfo = 3;
    settings.OriginFromFp = 1; // not looked at
    // The mode is taken even though the record is marked as coming from the front panel.
    mPage->sltSetUnitSettings(&settings, 999);
    EXPECT_EQ(mPage->OsdMode(), 3);
}

TEST_F(MenuVideoPageTest, UpdatesWhileHiddenChangeTextsOnly)
{
    mPage->sltVideoStatus(true);
    // Counted after the first slot call, so only calls made by the updates below would raise the
    // number. The page is never shown in this test.
    const int calls = mWindows->Calls().size();
    mPage->sltSetSDIStatus("1080i 50");
    mPage->sltSetParamRotarySourceName("PSET : News");
    PresetRecall_s recall{};
    // The record starts zeroed and one byte is left out of the copy, so the text stays terminated.
    std::strncpy(recall.Preset, "Evening News", sizeof(recall.Preset) - 1);
    mPage->sltPresetRecalled(&recall);
    EXPECT_EQ(mWindows->Calls().size(), calls);
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("1080i 50"));
    EXPECT_EQ(mPage->NameLabel()->text(), QStringLiteral("PSET : News"));
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("Evening News"));
    // While hidden, a new name is stored in its label but neither shown nor timed.
    EXPECT_FALSE(mPage->NameTimer().isActive());
    EXPECT_TRUE(mPage->NameLabel()->isHidden());
    // strncpy fills the rest of the range with zeros, so nothing of the longer "Evening News"
    // remains behind "SDI-1".
    std::strncpy(recall.Preset, "SDI-1", sizeof(recall.Preset) - 1);
    mPage->sltSourceRecalled(&recall);
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("SDI-1"));
}

TEST_F(MenuVideoPageTest, HostileRecordsAreReadWithinTheirFields)
{
    mPage->show();
    PresetRecall_s recall{};
    std::memset(recall.Preset, 'P', sizeof(recall.Preset)); // no terminator
    mPage->sltSourceRecalled(&recall);
    // Here the whole field counts as text: as many characters as it has bytes, and none from
    // beyond it. WholeText gives the full text even where the label shows it shortened.
    EXPECT_EQ(WholeText(mPage->SourceLabel()), QString(static_cast<int>(sizeof(recall.Preset)), QLatin1Char('P')));
    mPage->sltSourceRecalled(nullptr);
    mPage->sltPresetRecalled(nullptr);
    mPage->sltSetUnitSettings(nullptr, 999);
    mPage->sltSetSDIStatus(nullptr);
    mPage->sltSetParamRotarySourceName(nullptr);
    // The null records changed nothing: the label keeps the text recalled before them and the OSD
    // mode is still 0.
    EXPECT_EQ(WholeText(mPage->SourceLabel()), QString(static_cast<int>(sizeof(recall.Preset)), QLatin1Char('P')));
    EXPECT_EQ(mPage->OsdMode(), 0);
}

} // namespace
