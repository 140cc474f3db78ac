// The Dolby metadata page: its button and encoder controls and what they
// publish, the sample list and its model, the loudness and presentation
// tabs, and the summary widget's font fitting.

#include "codecview/DolbyLoudnessData.h"
#include "codecview/DolbyMetaData.h"
#include "codecview/DolbyMetaDataWidget.h"
#include "codecview/DolbyPresentationTab.h"
#include "codecview/PageDolbyMetaData.h"

#include "DolbyMessageDataModel.h"
#include "FpMessagingTest.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "style/SystemColor.h"
#include "widgets/ButtonMain.h"
#include "widgets/FontFit.h"
#include "widgets/TextSlider.h"

#include "testsupport/CaptureStd.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using fptest::FpRecordedMessage;
using fptest::Ms;

namespace {

// Operates a visible metadata page through its buttons and slots and compares what it publishes
// with exact topic and body texts. Page and sync tokens share one publisher, so once a token has
// reached the recorder, the page's earlier messages are there too. Published() uses this to return
// the messages since its last call, and tests also call it just to discard messages from their
// preparation.
class PageDolbyMetaDataTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mHarness.Start(mqnames::kCodecviewPub));
        mPage.InitPeerPublisher(&mHarness.publisher);
        mPage.resize(320, 240);
        mPage.show();
        // Some controls depend on the page being visible, such as the left press, so the tests
        // wait for it.
        ASSERT_TRUE(fptest::WaitWithEvents([&] { return mPage.isVisible(); }, Ms(2000)));
        // Places the mark behind the first token, so that Published() starts with the test's own
        // messages.
        mMark = Sync();
    }

    // Publishes a numbered token and waits until the recorder has it. The number rises with each
    // call, so an older token cannot end the wait early. Returns the record count, which is the
    // end of the range to read.
    size_t Sync()
    {
        const std::string token = std::to_string(++miSync);
        mHarness.publisher.sltZmqPublish("FpTestSync", token.c_str());
        EXPECT_TRUE(mHarness.recorder.WaitFor(
            [&](const FpRecordedMessage& m) { return m.topic == "FpTestSync" && m.body == token; }, Ms(5000)));
        return mHarness.recorder.Size();
    }

    // "topic body" of everything published since the last call.
    std::vector<std::string> Published()
    {
        const size_t to = Sync();
        std::vector<std::string> out;
        const std::vector<FpRecordedMessage> all = mHarness.recorder.Messages();
        // The range includes the token from the Sync() above, which is skipped. With the mark at 1
        // and a count of 4, records 1 to 3 are read: two page messages and the token.
        for (size_t i = mMark; i < to && i < all.size(); ++i) {
            if (all[i].topic == "FpTestSync")
                continue;
            EXPECT_TRUE(all[i].formOk) << all[i].topic << ": " << all[i].formWhy;
            out.push_back(all[i].topic + " " + all[i].body);
        }
        // Moves the mark on, so that no message is reported by two calls.
        mMark = to;
        return out;
    }

    void Settings(const char* view, bool atmos)
    {
        DolbyDecoderSettings_s settings{};
        std::strcpy(settings.VisualiserMode, view);
        settings.AtmosDecode = atmos;
        mPage.sltSetDolbyDecoderMode(&settings);
    }

    // Feeds one encoder event straight into the slot. In these tests a count of 1 or -1 is a
    // single step, and the switch codes are 2 for the right press, 3 for held and 4 for released.
    void Knob(bool right, int16_t count, int16_t switchChange)
    {
        RotaryEncEvent_t event{0, count, switchChange, 0};
        if (right)
            mPage.sltRightBottomRotEncEvt(&event);
        else
            mPage.sltLeftBottomRotEncEvt(&event);
    }

    // Declared before the page, so it is destroyed after it: the page holds a pointer to this
    // harness's publisher.
    fptest::cPublisherHarness mHarness;
    cPageDolbyMetaData mPage;
    // Index of the first record that Published() has not yet returned.
    size_t mMark = 0;
    int miSync = 0;
};

TEST_F(PageDolbyMetaDataTest, AtmosButtonSwitchesBetweenVideoAndVisualiser)
{
    // The text names what a press will bring, not what is showing: "Atmos 3D" stands there while
    // the video is on.
    EXPECT_EQ(mPage.AtmosButton()->text(), "Atmos 3D");
    QTest::mouseClick(mPage.AtmosButton(), Qt::LeftButton);
    EXPECT_EQ(mPage.AtmosButton()->text(), "Show Video");
    QTest::mouseClick(mPage.AtmosButton(), Qt::LeftButton);
    EXPECT_EQ(mPage.AtmosButton()->text(), "Atmos 3D");
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpSwitchVideo {"ShowVideo":false})",
                                                     R"(FpSwitchVideo {"ShowVideo":true})"}));
}

TEST_F(PageDolbyMetaDataTest, RightPressTogglesTheViewOnlyWhileTheVisualiserShows)
{
    Settings("Front View", true);
    Knob(true, 0, 2); // video shown: no toggle
    EXPECT_TRUE(Published().empty());
    mPage.sltShowHideVideo();
    // Discards the video switch message, leaving just the view change for the next comparison.
    Published();
    Knob(true, 0, 2);
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpSetDolbyVisualView {"VisualiserView":"Top View"})"}));
    Knob(true, 0, 2);
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpSetDolbyVisualView {"VisualiserView":"Front View"})"}));
}

TEST_F(PageDolbyMetaDataTest, LeavingTheDolbyProgramsRestoresTheConfiguredView)
{
    Settings("Top View", true);
    mPage.sltShowHideVideo();
    // The view must differ from the configured one here, or there would be nothing to restore.
    Knob(true, 0, 2); // now front view
    Published();
    mPage.sltExitingDolby();
    // The order counts: the view is restored first, then the video message follows.
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpSetDolbyVisualView {"VisualiserView":"Top View"})",
                                                     R"(FpSwitchVideo {"ShowVideo":false})"}));
    EXPECT_FALSE(mPage.IsVideoShown());
    // The button returns to its starting text although the video is not shown, so here the text
    // does not mirror IsVideoShown().
    EXPECT_EQ(mPage.AtmosButton()->text(), "Atmos 3D");
}

TEST_F(PageDolbyMetaDataTest, AShortLeftPressStepsTheProgramALongOneDoesNot)
{
    int steps = 0;
    QObject::connect(&mPage, &cPageDolbyMetaData::sigChangedPresentationProgram, [&] { ++steps; });
    Knob(false, 0, 4); // short press released
    EXPECT_EQ(steps, 1);
    // The held event marks the press as long. The release after it is swallowed and clears the
    // mark, so the next release steps again.
    Knob(false, 0, 3); // held ...
    Knob(false, 0, 4); // ... then released
    EXPECT_EQ(steps, 1);
    Knob(false, 0, 4);
    EXPECT_EQ(steps, 2);
    // A hidden page ignores the knob.
    mPage.hide();
    Knob(false, 0, 4);
    EXPECT_EQ(steps, 2);
}

TEST_F(PageDolbyMetaDataTest, AZoomPairBringsTheVideoBackAndTheFirstTab)
{
    Settings("Front View", true);
    mPage.sltShowHideVideo();
    // Leaves the page on the top view, so that the return to the front view below is a real
    // change.
    Knob(true, 0, 2);
    mPage.Tabs()->setCurrentIndex(1);
    Published();
    mPage.sltDolbyZoomPair(3);
    // The view goes back to the front view as well, but without a message of its own.
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpSwitchVideo {"ShowVideo":true})"}));
    EXPECT_EQ(mPage.Tabs()->currentIndex(), 0);
    EXPECT_EQ(mPage.CurrentView(), cPageDolbyMetaData::kFrontView);
    // With the video already back, a second zoom has nothing to publish.
    mPage.sltDolbyZoomPair(3);
    EXPECT_TRUE(Published().empty());
}

TEST_F(PageDolbyMetaDataTest, TheAtmosButtonFollowsTheDecoderSettingsAndTheStream)
{
    // The button needs both Atmos decoding in the settings and an ED2 stream. The steps below add
    // one condition at a time.
    Settings("Top View", false);
    EXPECT_FALSE(mPage.AtmosButton()->isVisible());
    Settings("Top View", true);
    EXPECT_FALSE(mPage.AtmosButton()->isVisible()); // not an ED2 stream yet
    DolbyMetaData_s ed2{};
    std::strcpy(ed2.StreamType, kDolbyEd2StreamText);
    mPage.sltSetDolbyData(&ed2);
    EXPECT_TRUE(mPage.AtmosButton()->isVisible());
    EXPECT_FALSE(mPage.IsPresentationTabRemoved());
    EXPECT_EQ(mPage.Tabs()->count(), 3);
    EXPECT_EQ(mPage.Tabs()->tabText(2), "Presentation Data");
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpResetDolbyGrid {"ResetDolbyGrid":false})"}));

    DolbyMetaData_s plain{};
    std::strcpy(plain.StreamType, "Dolby Digital Plus");
    // With the visualiser showing, the change to a plain stream also has to bring the video back,
    // which gives the second message below.
    mPage.sltShowHideVideo(); // visualiser shown
    Published();
    mPage.sltSetDolbyData(&plain);
    EXPECT_TRUE(mPage.IsPresentationTabRemoved());
    EXPECT_EQ(mPage.Tabs()->count(), 2);
    EXPECT_FALSE(mPage.AtmosButton()->isVisible());
    EXPECT_EQ(Published(), (std::vector<std::string>{R"(FpResetDolbyGrid {"ResetDolbyGrid":true})",
                                                     R"(FpSwitchVideo {"ShowVideo":true})"}));
}

TEST_F(PageDolbyMetaDataTest, BackReturnsToTheMeterPageAndHidesInDualMode)
{
    int page = -1;
    QObject::connect(&mPage, &cPageBase::sigExitToPage, [&](int p) { page = p; });
    QTest::mouseClick(mPage.BackButton(), Qt::LeftButton);
    // The page does not change pages itself; it emits the number of the page it wants, here 2 for
    // the meter page.
    EXPECT_EQ(page, 2);
    mPage.hide();
    // Set while the page is hidden, so the button's visibility is judged after a fresh show.
    mPage.SetDualMode(true);
    mPage.show();
    EXPECT_FALSE(mPage.BackButton()->isVisible());
}

TEST_F(PageDolbyMetaDataTest, RightTurnScrollsTheListOneLine)
{
    QScrollBar* bar = mPage.MetaDataTab()->View()->verticalScrollBar();
    // The list needs more than two lines of travel, or the end stop would decide the values below.
    ASSERT_GT(bar->maximum(), 2);
    // A negative count moves down the list: two steps take the bar from 0 to 2, and one positive
    // step brings it back to 1.
    Knob(true, -1, 0);
    Knob(true, -1, 0);
    EXPECT_EQ(bar->value(), 2);
    Knob(true, 1, 0);
    EXPECT_EQ(bar->value(), 1);
    Knob(true, 3, 0); // not a single step
    EXPECT_EQ(bar->value(), 1);
}

TEST_F(PageDolbyMetaDataTest, Screenshot)
{
    // The condition is false on every check, so this simply runs events for 50 ms to let the page
    // paint.
    fptest::WaitWithEvents([] { return false; }, Ms(50));
    const QImage image = fptest::Grab(&mPage);
    fptest::SaveScreenshot(image, "codecview-metadata");
    // The tab bar's orange-yellow (#F7BA00) is on screen.
    EXPECT_GT(fptest::CountColour(image, image.rect(), QColor(0xF7, 0xBA, 0x00)), 100);
    mPage.Tabs()->setCurrentIndex(1);
    fptest::SaveScreenshot(&mPage, "codecview-metadata-loudness");
}

TEST(DolbyMetaDataList, SampleLinesInTableOrder)
{
    const QList<QString> lines = cDolbyMetaData::SampleLines();
    ASSERT_EQ(lines.size(), 38);
    // A line is the name, a space, a line break, a space and the value.
    EXPECT_EQ(lines[0], "Band \n 0");
    EXPECT_EQ(lines[1], "Center trim \n 16");
    EXPECT_EQ(lines[13], "Dialogue normalization value (in dB) \n -21");
    // An entry with an empty name still keeps its line, so the positions after it do not shift.
    EXPECT_EQ(lines[32], " \n 1");
    EXPECT_EQ(lines[37], "Type \n 0");
    // Deterministic: the same list every time.
    EXPECT_EQ(cDolbyMetaData::SampleLines(), lines);
}

TEST(DolbyMetaDataList, ModelRowsForTheirLines)
{
    cDolbyMetaData tab;
    cDolbyMessageDataModel* model = tab.Model();
    ASSERT_EQ(model->rowCount(), 38);
    EXPECT_EQ(model->data(model->index(2), Qt::DisplayRole).toString(), "CRC errors \n 0");
    EXPECT_EQ(model->data(model->index(0), Qt::BackgroundRole).value<QBrush>().color(),
              cSysColor::GetColor("DarkOliveGreen"));
    // Rows 0 and 1 have different background colours.
    EXPECT_EQ(model->data(model->index(1), Qt::BackgroundRole).value<QBrush>().color(),
              cSysColor::GetColor("GreenDark"));
    // New lines replace the old ones: the count falls from 38 to 2 instead of growing to 40.
    tab.SetLines({"A \n 1", "B \n 2"});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->DataAt(1), "B \n 2");
}

TEST(DolbyLoudnessTab, TwelveReadoutsWithTwoDecimals)
{
    cDolbyLoudnessData tab;
    EXPECT_EQ(tab.NameLabel(0)->text(), "Integ. Ungated Loudness");
    EXPECT_EQ(tab.NameLabel(11)->text(), "Dialnorm");
    // Before any measurement a readout shows this one-decimal text; two decimals come with
    // SetLoudness().
    EXPECT_EQ(tab.ValueLabel(5)->text(), "-0.0");
    dlb_pwk_m_loud_meter_callback_data data{};
    data.integrated_ungated = -23.0f;
    // Exactly representable in binary and halfway between two results, so the expected -20.13
    // shows rounding away from zero.
    data.momentary = -20.125f;
    data.true_peak = -1.0f;
    data.dialnorm = -24;
    tab.SetLoudness(data);
    EXPECT_EQ(tab.ValueLabel(0)->text(), "-23.00");
    EXPECT_EQ(tab.ValueLabel(7)->text(), "-20.13");
    EXPECT_EQ(tab.ValueLabel(10)->text(), "-1.00");
    EXPECT_EQ(tab.ValueLabel(11)->text(), "-24.00");
}

TEST(DolbyPresentationTab, BedsAndObjectsOfTheSelectedPresentation)
{
    // make_unique zeroes the record, so everything not set below counts as 0.
    auto status = std::make_unique<dlb_pwk_pa_status>();
    status->presentation_count = 2;
    // A zero-based index, so the second presentation is the one filled and shown.
    status->selected = 1;
    dlb_pwk_presentation& p = status->presentations[1];
    p.bed_count = 2;
    p.beds[0] = {1, 3, 0.5f};
    p.beds[1] = {4, 4, -2.0f};
    p.object_count = 1;
    p.objects[0] = {2, 0.25f, 0.5f, 1.0f, 7, -3.0f};
    cDolbyPresentation tab;
    tab.SetPresentationStatus(status.get());
    // The same pointer serves the whole test, because the tab refills its table instead of
    // replacing it.
    QTableWidget* table = tab.Table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "L");
    EXPECT_EQ(table->item(1, 0)->text(), "LFE");
    EXPECT_EQ(table->item(0, 2)->text(), "0.50");
    // Calling the slot directly switches the table to objects but leaves the picker on "Bed",
    // which matters further down.
    tab.sltChangePresType(1, "Objects");
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->item(0, 0)->text(), "1");
    // The object's fifth field, 7, appears with two decimals.
    EXPECT_EQ(table->item(0, 1)->text(), "7.00");
    EXPECT_EQ(table->item(0, 6)->text(), "Voiceover");

    // Counts and indexes from outside are not read past the record.
    p.bed_count = 1000;
    p.object_count = 0;
    // Only two presentations are counted, so index 99 selects none and the table empties.
    status->selected = 99;
    tab.SetPresentationStatus(status.get());
    EXPECT_EQ(table->rowCount(), 0);
    status->selected = 1;
    tab.SetPresentationStatus(status.get()); // the picker still says "Bed"
    // The count of 1000 is cut to the limit instead of being used for reading.
    EXPECT_EQ(table->rowCount(), kDolbyMaxBeds);
    tab.sltChangePresType(1, "Objects");
    // Without objects the table carries a message in its first cell instead of staying blank.
    EXPECT_EQ(table->item(0, 0)->text(), "No Objects Present.");
}

TEST(DolbyPresentationTab, NamesOutsideTheTablesAreEmpty)
{
    EXPECT_EQ(cDolbyPresentation::GetTargetNameFromSources(16), "Rfw");
    EXPECT_EQ(cDolbyPresentation::GetClassNameFromObject(7), "Reserved");
    // Starts non-empty, so the empty result must come from the calls.
    QString name = "x";
    const std::string out = testsupport::StdoutOf([&] {
        // Index 16 above still has a name and 17 does not. Each miss returns an empty text and
        // prints its own error line.
        name = cDolbyPresentation::GetTargetNameFromSources(17);
        name += cDolbyPresentation::GetClassNameFromObject(-1);
    });
    EXPECT_TRUE(name.isEmpty());
    EXPECT_NE(out.find("ZEV_ERROR : Index 17 or in GetTargetNameFromSources.\n"), std::string::npos);
    EXPECT_NE(out.find("ZEV_ERROR : Index -1 or in GetClassNameFromObject.\n"), std::string::npos);
}

TEST(DolbyMetaDataWidget, ATextThatFitsAtNoSizeEndsAtOnePoint)
{
    cDolbyMetaDataWidget widget(QPoint(0, 0), QSize(120, 80), Qt::black, true);
    // Created after its parent, so it is destroyed first. In the other order the parent would try
    // to delete a label that lives on the stack.
    QLabel tiny(&widget);
    tiny.resize(4, 4);
    SetFontPoints(&tiny, 12);
    // With 0 as the size the text is fitted to the label. Two hundred letters cannot fit into 4 by
    // 4 pixels, so the search has to stop at one point.
    cDolbyMetaDataWidget::SetWidgetFont(&tiny, QString(200, 'W'), 0);
    EXPECT_EQ(PointSizeOf(tiny.font()), 1);
    // A size other than 0 is applied as given, and the earlier shrink to one point does not stick.
    cDolbyMetaDataWidget::SetWidgetFont(&tiny, "x", 9);
    EXPECT_EQ(PointSizeOf(tiny.font()), 9);
    widget.SetValues("a", "b", "c");
    // Setting the programme afterwards must leave the third value alone.
    widget.SetProgramValue("Program 2");
    EXPECT_EQ(widget.Label(2)->text(), "c");
}

} // namespace
