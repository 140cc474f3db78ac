// The live metadata page: what it republishes on the peer endpoint (the
// stream name and the raw decoder status, checked against the document table
// and decoded as the other front panels decode it), its title per codec, the
// lines with the Dolby zoom's video lines, and the exit button.

#include "metaview/DolbyMetaData.h"
#include "metaview/PageDolbyMetaData.h"

#include "DolbyDecoderSettings.h"
#include "DolbyMessageDataModel.h"
#include "FpMessagingTest.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "MqDolbyDecoderStatus.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "widgets/LabelMenu.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using fptest::Ms;
using metaview::cPageDolbyMetaData;

namespace {

// Three entries, each a label and a value split by a newline, compared character for character
// including the spaces. The Video Lines entry is left out, so the tests append it where they
// expect the page to add it.
QList<QString> DolbyELines()
{
    return {"Stream Type \nDolby E", "Program configuration \n5.1+2", "No. of program/s \n 2"};
}

// Fixture with a page wired to a publisher whose messages the harness records. Recorded messages
// queue up in order, so a test has to take off the ones it does not care about before it compares
// a later one.
class MetadataPageTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The assertion leaves SetUp when the harness does not start, so the page is not given a
        // publisher that is not running.
        ASSERT_TRUE(mHarness.Start(mqnames::kMetaviewPub));
        mPage.InitPeerPublisher(&mHarness.publisher);
    }

    QList<QString> Shown() const { return mPage.List()->Lines(); }
    // Counts the rows of the model behind the view, which shows that the list itself was emptied
    // or extended.
    int ModelRows() const { return mPage.List()->Model()->rowCount(); }

    // Nothing more arrives within a while (after a publication that must not
    // have happened, a marker shows the recorder is still listening).
    bool NothingPublished()
    {
        // Works by order: if the page had published something, that message would come out before
        // the marker and its topic would differ. On success the marker has been consumed, so the
        // next read starts with a clean queue.
        mHarness.publisher.sltZmqPublish("FpHarnessSync", "{}");
        const auto next = mHarness.Next();
        return next && next->topic == "FpHarnessSync";
    }

    fptest::cPublisherHarness mHarness;
    cPageDolbyMetaData mPage;
};

TEST_F(MetadataPageTest, StartsWithTheNotPresentLine)
{
    EXPECT_EQ(Shown(), QList<QString>{QStringLiteral("Error \n Dolby Metadata not present.")});
    EXPECT_EQ(mPage.Title()->text(), QStringLiteral("Dolby Metadata"));
    EXPECT_EQ(mPage.ExitButton()->text(), QStringLiteral("Exit Dolby"));
    EXPECT_EQ(mPage.List()->View()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(mPage.List()->View()->wordWrap());
}

TEST_F(MetadataPageTest, StreamNameIsPublishedExceptForPcm)
{
    mPage.sltSetDolbyStreamType("Dolby Digital Plus");
    EXPECT_EQ(mHarness.NextFrames(),
              (std::vector<std::string>{"ParamSourceName", R"({"SourceAppName":"Dolby Digital Plus"})"}));
    mPage.sltSetDolbyStreamType("PCM");
    EXPECT_TRUE(NothingPublished());
    // PCM is kept as the page's stream type although it is not published.
    EXPECT_EQ(mPage.StreamType(), QStringLiteral("PCM"));
}

TEST_F(MetadataPageTest, StatusIsPublishedRawAndNamesTheCodecInTheTitle)
{
    const struct
    {
        int32_t mode;
        const char* codec;
        const char* title;
    } rows[] = {{0, "PCM", "PCM"},
                {1, "E", "Dolby E"},
                {2, "D", "Dolby Digital"},
                {4, "DPlus", "Dolby Digital Plus"},
                {5, "Unknown", "Unknown"},
                {3, "Odd", "Odd"}};
    for (const auto& row : rows) {
        // Adds the mode to the failure messages, since the rows share the same assertions.
        SCOPED_TRACE(row.mode);
        DecoderStatus_t status = InitialDecoderStatus();
        std::strcpy(status.Codec, row.codec);
        status.CodecMode = row.mode;
        status.NumPrograms = 3;
        status.CurrentProgram = 2;
        mPage.sltKespSDobytatus(&status);
        // Modes 0, 1, 2 and 4 show the full codec title, so mode 1 with codec "E" reads "Dolby E".
        // Mode 3 shows the record's own codec text, "Odd".
        EXPECT_EQ(mPage.Title()->text(), QString::fromLatin1(row.title));
        const std::vector<std::string> frames = mHarness.NextFrames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], "DolbyDecoderStatus");
        // The second frame is the 56-byte binary record, not JSON. The size is asserted before the
        // bytes are decoded, and the decoded fields must match those that went in.
        ASSERT_EQ(frames[1].size(), 56u);
        DecoderStatus_t received{};
        ASSERT_TRUE(DecodeDecoderStatus(frames[1].data(), frames[1].size(), &received));
        EXPECT_STREQ(received.Codec, row.codec);
        EXPECT_EQ(received.CodecMode, row.mode);
        EXPECT_EQ(received.NumPrograms, 3);
        EXPECT_EQ(received.CurrentProgram, 2);
    }
    // A null status must be ignored, with no message going out.
    mPage.sltKespSDobytatus(nullptr);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(MetadataPageTest, DolbyEGetsTheVideoLinesEntry)
{
    mPage.sltSetDolbyStreamType("Dolby E");
    // Takes the stream name message off the queue and confirms that Dolby E is announced like the
    // other Dolby streams.
    ASSERT_EQ(mHarness.NextFrames()[0], "ParamSourceName");
    // Before any video-lines update: an entry with an empty value.
    QList<QString> lines = DolbyELines();
    mPage.sltSetDolbyMetaData(&lines);
    EXPECT_EQ(Shown(), DolbyELines() << QStringLiteral("Video Lines\n"));
    EXPECT_EQ(lines, DolbyELines()) << "the subscriber's list is not touched";
    // Two updates between two messages: one entry, the later value.
    mPage.sltDolbyVideoLines("1080");
    mPage.sltDolbyVideoLines("720");
    EXPECT_EQ(Shown(), DolbyELines() << QStringLiteral("Video Lines\n720"));
    // Three lines from the message plus one Video Lines entry make 4. An update that appended
    // instead of replacing would give 5 or more.
    EXPECT_EQ(ModelRows(), 4);
    // The next message carries the value along.
    mPage.sltSetDolbyMetaData(&lines);
    EXPECT_EQ(Shown(), DolbyELines() << QStringLiteral("Video Lines\n720"));
    // "0": no entry with the next message.
    mPage.sltDolbyVideoLines("0");
    // The value "0" is tested through the next message: the page rebuilds the list from the three
    // lines and adds nothing.
    mPage.sltSetDolbyMetaData(&lines);
    EXPECT_EQ(Shown(), DolbyELines());
}

TEST_F(MetadataPageTest, OtherStreamsShowNoVideoLines)
{
    mPage.sltSetDolbyStreamType("Dolby Digital");
    mHarness.NextFrames();
    // The update arrives before the lines, so this shows that a remembered value is not added for
    // a stream other than Dolby E.
    mPage.sltDolbyVideoLines("1080");
    QList<QString> lines{"Stream Type \nDolby Digital"};
    mPage.sltSetDolbyMetaData(&lines);
    EXPECT_EQ(Shown(), lines);
}

TEST_F(MetadataPageTest, ExitButtonPublishesDolbyExitAndEmptiesTheList)
{
    mPage.sltSetDolbyStreamType("Dolby E");
    mHarness.NextFrames();
    QList<QString> lines = DolbyELines();
    mPage.sltSetDolbyMetaData(&lines);
    // The spy must be connected before the click, or the signal would be missed.
    QSignalSpy exits(&mPage, &cPageDolbyMetaData::sigExitToMainMenu);
    mPage.show();
    QTest::mouseClick(mPage.ExitButton(), Qt::LeftButton);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(mHarness.NextFrames(), (std::vector<std::string>{"DolbyExit", "{}"}));
    EXPECT_EQ(ModelRows(), 0);
    // A video-lines update does not bring the old lines back.
    mPage.sltDolbyVideoLines("1080");
    EXPECT_EQ(ModelRows(), 0);
    mPage.sltSetDolbyMetaData(&lines);
    // The exit emptied the list but kept the stream type and the video lines value. The new
    // message therefore gives three lines plus "Video Lines" with 1080, which is 4 rows.
    EXPECT_EQ(ModelRows(), 4);
}

TEST_F(MetadataPageTest, RecallEmptiesTheList)
{
    QList<QString> lines{"Stream Type \nPCM"};
    mPage.sltSetDolbyMetaData(&lines);
    PresetRecall_s recall{};
    mPage.sltWebRecalledPreset(&recall);
    // The row count is checked and not the shown text, so a leftover row or a placeholder line
    // would both fail.
    EXPECT_EQ(ModelRows(), 0);
}

// Follows one page through a sequence in which each step relies on the state left by the one
// before: the mode from the settings, the video flag, the view toggle, the hold and release of the
// other knob, and the exit.
TEST_F(MetadataPageTest, KnobTogglesTheViewOnlyWithoutVideo)
{
    DolbyDecoderSettings_s settings{};
    std::strcpy(settings.VisualiserMode, "Front View");
    mPage.sltSetDolbyDecoderMode(&settings);
    EXPECT_FALSE(mPage.TopView());
    mPage.show();
    RotaryEncEvent_t press{0, 0, 2, 1};
    mPage.sltRightBottomRotEncEvt(&press); // the video flag is set at start
    EXPECT_TRUE(NothingPublished());
    // Clears the video flag that blocked the first press, so the same event now toggles the view
    // from front to top.
    mPage.sltShowHideVideo();
    mPage.sltRightBottomRotEncEvt(&press);
    EXPECT_EQ(mHarness.NextFrames(),
              (std::vector<std::string>{"FpSetDolbyVisualView", R"({"VisualiserView":"Top View"})"}));
    QSignalSpy changed(&mPage, &cPageDolbyMetaData::sigChangedPresentationProgram);
    RotaryEncEvent_t held{0, 0, 3, 1}, released{0, 0, 4, 0};
    mPage.sltLeftBottomRotEncEvt(&held);
    mPage.sltLeftBottomRotEncEvt(&released);
    // The release that ends a hold does not count as a press, so no signal has been sent yet. The
    // next release, with no hold before it, emits the signal once.
    EXPECT_EQ(changed.count(), 0);
    mPage.sltLeftBottomRotEncEvt(&released);
    EXPECT_EQ(changed.count(), 1);
    // Leaving puts the view back to front and then switches the video off. The two messages are
    // read one after the other, so their order is checked too.
    mPage.sltExitingDolby();
    EXPECT_EQ(mHarness.NextFrames(),
              (std::vector<std::string>{"FpSetDolbyVisualView", R"({"VisualiserView":"Front View"})"}));
    EXPECT_EQ(mHarness.NextFrames(), (std::vector<std::string>{"FpSwitchVideo", R"({"ShowVideo":false})"}));
    EXPECT_FALSE(mPage.VideoShown());
}

TEST_F(MetadataPageTest, LinesAreDrawnOnTheListsRowColours)
{
    QList<QString> lines{"Stream Type \nDolby Digital Plus", "Data rate (kbps) \n 448", "No. of program/s \n 1",
                         "Sample Rate (kHz) \n48", "Blocks per frame code \n6 blocks per syncframe",
                         "Coding Mode\n3/2 (5.1) [L, C, R, Ls, Rs]"};
    mPage.sltSetDolbyStreamType("Dolby Digital Plus");
    mPage.sltSetDolbyMetaData(&lines);
    DecoderStatus_t status = InitialDecoderStatus();
    status.CodecMode = 4;
    mPage.sltKespSDobytatus(&status);
    mPage.show();
    // The page is shown and filled before the grab, so the row rectangles read below belong to the
    // layout in the image.
    const QImage image = fptest::Grab(&mPage);
    fptest::SaveScreenshot(image, QStringLiteral("metaview-live-ddplus"));
    QListView* view = mPage.List()->View();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QRect second = view->visualRect(view->model()->index(1, 0));
    // visualRect gives viewport coordinates, while the image covers the whole page, so the point
    // is mapped to the page. Three pixels in from the row's corner is meant to hit the background
    // and not a letter.
    const QPoint inFirst = view->viewport()->mapTo(&mPage, first.topLeft() + QPoint(3, 3));
    const QPoint inSecond = view->viewport()->mapTo(&mPage, second.topLeft() + QPoint(3, 3));
    // Even rows "DarkOliveGreen" (85, 107, 63), odd rows "GreenDark" (0, 102, 0).
    EXPECT_TRUE(fptest::IsColour(image, inFirst.x(), inFirst.y(), QColor(85, 107, 63), 2))
        << fptest::Describe(image, inFirst.x(), inFirst.y()).toStdString();
    EXPECT_TRUE(fptest::IsColour(image, inSecond.x(), inSecond.y(), QColor(0, 102, 0), 2))
        << fptest::Describe(image, inSecond.x(), inSecond.y()).toStdString();
    EXPECT_EQ(mPage.Title()->text(), QStringLiteral("Dolby Digital Plus"));
}

// Every title the codec can give, laid out centred in the title's text area
// in the font it is shown in, keeps its ink (the italic lean included) inside
// that area; the grab shows the box's own colour in the first and last
// columns of the area, so no letter touches or crosses the edge. The unit's
// fixed-pitch font is the widest the title meets.
TEST_F(MetadataPageTest, EveryCodecTitleFitsWholeInsideItsBox)
{
    // Works on a copy of the title's font and changes only the family, so the size and the italic
    // style stay as the page set them.
    QFont unitFont = mPage.Title()->font();
    unitFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    mPage.Title()->setFont(unitFont);
    mPage.show();
    const int modes[] = {0, 1, 2, 4};
    for (const int mode : modes) {
        // Only the mode is set, because the title for these four modes does not depend on the
        // codec text in the record.
        DecoderStatus_t status = InitialDecoderStatus();
        status.CodecMode = mode;
        mPage.sltKespSDobytatus(&status);
        const QLabel* title = mPage.Title();
        // The text area is the contents rectangle less the label's margin on the left and on the
        // right. The height is left as it is.
        const QRect area = title->contentsRect().adjusted(title->margin(), 0, -title->margin(), 0);
        const QFontMetrics metrics(title->font());
        const QRect laidOut = metrics.boundingRect(area, int(title->alignment()), title->text());
        // boundingRect(text) measures the ink from an origin on the baseline, so it is moved to
        // the left edge of the laid-out text and down by the ascent. With a layout top of 10 and
        // an ascent of 20 the baseline is at 30, and ink starting at -15 begins at 15.
        const QRect ink = metrics.boundingRect(title->text()).translated(laidOut.left(), laidOut.top() + metrics.ascent());
        // Both rectangles are compared because slanted letters can reach outside the width used
        // for layout. The outermost edge of the two has to stay inside the area.
        EXPECT_GE(std::min(laidOut.left(), ink.left()), area.left()) << title->text().toStdString();
        EXPECT_LE(std::max(laidOut.right(), ink.right()), area.right()) << title->text().toStdString();

        const QImage image = fptest::Grab(&mPage);
        if (mode == 4)
            fptest::SaveScreenshot(image, QStringLiteral("metaview-title-ddplus"));
        // pos() is relative to the title's parent, so adding it gives image coordinates as long as
        // the title sits directly on the page.
        const QPoint at = title->pos();
        // The box colour is sampled from the grab, two pixels below the top of the area, where it
        // should be clear of the letters. The check then needs no fixed colour.
        const QColor box = fptest::PixelAt(image, at.x() + area.center().x(), at.y() + area.top() + 2);
        // QRect::right() is the last column inside the area, not the one after it, so both edge
        // columns are still part of the box. They are scanned over the full height of the ink,
        // first and last row included.
        for (const int x : {area.left(), area.right()}) {
            for (int y = ink.top(); y <= ink.bottom(); ++y)
                EXPECT_TRUE(fptest::IsColour(image, at.x() + x, at.y() + y, box, 40))
                    << title->text().toStdString() << ": "
                    << fptest::Describe(image, at.x() + x, at.y() + y).toStdString();
        }
    }
}

} // namespace
