// The Dolby meter page: layouts from decoder statuses, the republished
// status, the program / mix-mode selection and its control requests, the
// speaker layouts of a Dolby zoom pair, touch, sliders and leaving. What the
// page publishes is read off a real socket and checked against the front
// panels' document table.

#include "codecview/PageDolbyMeter.h"

#include "DolbyStatusBytes.h"
#include "FpMessagingTest.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "meters/AudioMeter.h"
#include "meters/CompositeMeter.h"
#include "meters/MeterSoloState.h"
#include "style/ButtonStyle.h"
#include "widgets/BalanceSlider.h"
#include "widgets/LabelStyled.h"
#include "widgets/VolumeSlider.h"

#include "testsupport/CaptureStd.h"

#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using fptest::FpRecordedMessage;
using fptest::Ms;

namespace {

using cvtest::Decode;

using cvtest::DolbyDigital;
using cvtest::DolbyE;

// Feeds a shown meter page with decoder statuses, settings, touches and level data, and checks its
// layout, its labels and the messages it publishes. The page publishes through the harness, whose
// recorder collects what arrives. A test takes a mark with Sync before it acts; Sent and Bodies
// then sync again and return the messages of the wanted topics that came after the mark. Status
// plays the decoder by calling the page's slot directly, so layout checks can follow at once,
// while checks on messages have to go through the marker.
MeterData_s Levels()
{
    // Each channel lies 150 below the one before, so no two meters show the same level: channel 0
    // has average -1800 and peak -1200, channel 15 has -4050 and -3450. The peak stays 600 above
    // the average throughout.
    MeterData_s data{};
    for (int i = 0; i < 16; ++i) {
        data.Ave[i] = int16_t(-1800 - 150 * i);
        data.Peak[i] = int16_t(-1200 - 150 * i);
    }
    return data;
}

// Holds a page that is already visible and wired to a recording socket when a test body starts.
// Tests that need a hidden page hide it themselves.
class PageDolbyMeterTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The solo state is a singleton that outlives the fixture, so a cluster soloed by an
        // earlier test would otherwise still be soloed here.
        cMeterSoloState::GetInstance()->Reset();
        ASSERT_TRUE(mHarness.Start(mqnames::kCodecviewPub));
        // All four senders of the page get the same publisher, and Sync sends its marker through
        // it too. With a second socket the marker could overtake messages of the page, and a mark
        // would no longer divide them.
        mPage.InitMutePublisher(&mHarness.publisher);
        mPage.InitPeerPublisher(&mHarness.publisher);
        mPage.InitDolbyControlPublisher(&mHarness.publisher);
        mPage.InitDolbyZoomPublisher(&mHarness.publisher);
        mPage.show();
        // A hidden page drops meter data and encoder turns, so no test may start before the page
        // reports that it is shown.
        ASSERT_TRUE(fptest::WaitWithEvents([&] { return !mPage.IsPageHidden(); }, Ms(2000)));
    }

    // Everything the page sent up to now has arrived: a marker sent after it
    // on the same socket has.
    size_t Sync()
    {
        // The number goes up with each call, so the wait below cannot be satisfied by the marker
        // of an earlier Sync.
        const std::string token = std::to_string(++miSync);
        mHarness.publisher.sltZmqPublish("FpTestSync", token.c_str());
        const auto seen = mHarness.recorder.WaitFor(
            [&](const FpRecordedMessage& m) { return m.topic == "FpTestSync" && m.body == token; }, Ms(5000));
        EXPECT_TRUE(seen.has_value());
        // The marker itself is counted, so the returned mark is an index behind it. Used as the
        // start of a later range, it leaves out everything sent before.
        return mHarness.recorder.Size();
    }

    // Messages of these topics between two marks, each checked against the
    // document table.
    std::vector<FpRecordedMessage> Sent(size_t from, std::initializer_list<std::string> topics)
    {
        // The end of the range is fixed before the messages are copied, and only after the marker
        // has arrived, so nothing the page has sent is still on its way.
        const size_t to = Sync();
        std::vector<FpRecordedMessage> out;
        const std::vector<FpRecordedMessage> all = mHarness.recorder.Messages();
        for (size_t i = from; i < to && i < all.size(); ++i) {
            for (const std::string& topic : topics) {
                if (all[i].topic == topic) {
                    // A message with a wrong form fails the test but is still returned, so the
                    // comparison in the caller shows the whole sequence as well.
                    EXPECT_TRUE(all[i].formOk) << all[i].topic << ": " << all[i].formWhy;
                    out.push_back(all[i]);
                }
            }
        }
        return out;
    }

    // Puts topic and body into one string, so that a single comparison covers the topics, the
    // documents, their number and their order.
    std::vector<std::string> Bodies(size_t from, std::initializer_list<std::string> topics)
    {
        std::vector<std::string> bodies;
        for (const FpRecordedMessage& m : Sent(from, topics))
            bodies.push_back(m.topic + " " + m.body);
        return bodies;
    }

    void Status(const cvtest::StatusFields& f)
    {
        // The status lives on this stack frame, so the pointer is valid only during the call.
        DecoderStatus_t status = Decode(f);
        mPage.sltSetDecoderData(&status);
    }

    std::vector<std::string> ClusterNames() const
    {
        std::vector<std::string> names;
        const DisplaySlotConfig_t* s = mPage.CurrentSlots();
        for (int i = 0; i < 10; ++i) {
            // Neighbouring slots with the same id make one entry. The ids are compared and not the
            // names, so two adjacent clusters of the same name would still appear twice. The test
            // for slot 0 comes first and keeps s[-1] from being read.
            if (i == 0 || s[i].ClusterId != s[i - 1].ClusterId)
                names.push_back(s[i].ClusterName);
        }
        return names;
    }

    // The point serves both for touches given to the meter and for mouse events on the page. It
    // depends on the current layout, so it has to be taken after the status that makes the layout.
    QPoint ClusterCentre(int index) const
    {
        const ChannelCluster& c = mPage.Meter()->Cluster(index);
        return QPoint((c.miLeftX + c.miRightX) / 2, (c.miTopY + c.miBottomY) / 2);
    }

    // Declared before the page, so it is destroyed after it: the page holds pointers to this
    // publisher.
    fptest::cPublisherHarness mHarness;
    cPageDolbyMeter mPage;
    int miSync = 0;
};

TEST_F(PageDolbyMeterTest, DolbyEFourProgramsLaysOutRepublishesAndStepsThePrograms)
{
    // Taken before the status is handed over, because the page republishes it in answer to that
    // call.
    const size_t mark = Sync();
    const cvtest::StatusFields fields = DolbyE(4, 3);
    Status(fields);
    EXPECT_EQ(ClusterNames(), (std::vector<std::string>{"P1 Quad", "P3 Stereo", "P2 Stereo", "Downmix"}));
    const std::vector<FpRecordedMessage> republished = Sent(mark, {"DolbyDecoderStatus"});
    ASSERT_EQ(republished.size(), 1u);
    // The status goes out again byte for byte as the decoder framed it.
    EXPECT_EQ(republished[0].body, cvtest::StatusFrame(fields));
    EXPECT_TRUE(mPage.ProgramLabel()->isVisible());
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Program - 1 of 4");

    const size_t steps = Sync();
    // Requests count programs from 0 and the label counts from 1. Starting at index 0, four
    // presses ask for 1, 2, 3 and then 0 again, which shows the wrap after the last program.
    for (int press = 0; press < 4; ++press)
        EXPECT_EQ(mPage.sltSetCurrentCodecPrgPres(), 1);
    EXPECT_EQ(Bodies(steps, {"DolbyFpControl", "DolbyED2FpControl"}),
              (std::vector<std::string>{R"(DolbyFpControl {"DeProgramSelect":1})",
                                        R"(DolbyFpControl {"DeProgramSelect":2})",
                                        R"(DolbyFpControl {"DeProgramSelect":3})",
                                        R"(DolbyFpControl {"DeProgramSelect":0})"}));
    mPage.sltSetCurrentCodecPrgPres();
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Program - 2 of 4");

    // A status whose selection differs starts the selection again.
    Status(DolbyE(2, 19));
    // The fifth press had left the selection at index 1, so a 0 here can only come from the new
    // status.
    EXPECT_EQ(mPage.ActiveIndex(), 0);
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Program - 1 of 2");
    EXPECT_EQ(ClusterNames(), (std::vector<std::string>{"P1 Stereo", "No Audio", "P2 Stereo", "Downmix"}));
}

// The decoder publishes its status many times a second. Stepping the
// programs and a soloed cluster must survive that stream: the meters are not
// laid out again, the selection is not reset, each press moves one program.
TEST_F(PageDolbyMeterTest, StatusesAtThirtyPerSecondWhileSteppingProgrammes)
{
    const cvtest::StatusFields fields = DolbyE(4, 3);
    Status(fields);
    // The count after the first layout is the reference. An unchanged count at the end shows that
    // equal statuses did not lay the meters out again, which comparing cluster names could not
    // show.
    const int layouts = mPage.LayoutCount();
    // The selection is moved off its first entry before the stream starts, so that a reset by a
    // later status would change the sequence of requests.
    ASSERT_EQ(mPage.sltSetCurrentCodecPrgPres(), 1); // program 2

    mPage.Meter()->ProcessMeterTouch(ClusterCentre(1), TOUCH_EVENT_HOLD); // solo "P3 Stereo"
    ASSERT_TRUE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);
    // A copy of the 16 mutes, not the pointer: comparing the live array with itself at the end
    // would prove nothing.
    std::vector<uint8_t> soloMutes(mPage.Meter()->ChannelMutes(), mPage.Meter()->ChannelMutes() + 16);

    int statuses = 0;
    QTimer decoder;
    // The timer fires only while events are processed, so the statuses arrive between the presses
    // and not during one.
    QObject::connect(&decoder, &QTimer::timeout, [&] {
        Status(fields);
        ++statuses;
    });
    decoder.start(33);
    const size_t steps = Sync();
    for (int press = 0; press < 3; ++press) {
        fptest::RunEventsFor(Ms(250)); // several statuses between two presses
        mPage.sltSetCurrentCodecPrgPres();
    }
    fptest::RunEventsFor(Ms(250));
    decoder.stop();

    EXPECT_GE(statuses, 10); // about 30 in the second, fewer on a loaded machine
    EXPECT_EQ(mPage.LayoutCount(), layouts);
    // The selection stood at index 1 when the stream began, so three presses ask for 2, 3 and 0. A
    // reset between presses would make 1 appear again.
    EXPECT_EQ(Bodies(steps, {"DolbyFpControl"}),
              (std::vector<std::string>{R"(DolbyFpControl {"DeProgramSelect":2})",
                                        R"(DolbyFpControl {"DeProgramSelect":3})",
                                        R"(DolbyFpControl {"DeProgramSelect":0})"}));
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Program - 1 of 4");
    EXPECT_TRUE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);
    EXPECT_EQ(std::vector<uint8_t>(mPage.Meter()->ChannelMutes(), mPage.Meter()->ChannelMutes() + 16), soloMutes);
    // A status sent while the mark was being taken is counted in statuses but can lie before the
    // mark, so one may be absent here. With no status at all the unsigned subtraction wraps to a
    // huge number and the check fails too.
    EXPECT_GE(Sent(steps, {"DolbyDecoderStatus"}).size(), size_t(statuses) - 1); // every status republished
}

TEST_F(PageDolbyMeterTest, DolbyDigitalPlusOffersTheMixModes)
{
    Status(DolbyDigital("DPlus", 4, 7, 1));
    EXPECT_EQ(ClusterNames(), (std::vector<std::string>{"5.1", "No Audio", "Downmix"}));
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Mixed");
    // The label already reads Mixed, so the three presses go through the other two modes and end
    // at the starting one.
    const size_t mark = Sync();
    mPage.sltSetCurrentCodecPrgPres();
    mPage.sltSetCurrentCodecPrgPres();
    mPage.sltSetCurrentCodecPrgPres();
    EXPECT_EQ(Bodies(mark, {"DolbyFpControl"}),
              (std::vector<std::string>{R"(DolbyFpControl {"Dd+MixMode":"MainContent"})",
                                        R"(DolbyFpControl {"Dd+MixMode":"AudioDescription"})",
                                        R"(DolbyFpControl {"Dd+MixMode":"Mixed"})"}));
}

// The route labels of neighbouring meters stand one meter pitch apart, each
// left-aligned in its cell: every label's letters, where the header layout
// put them, must end before the next label on its row starts, and the
// grabbed page must show no ink in the pixel column just before the next
// label.
TEST_F(PageDolbyMeterTest, RouteLabelsOfTheFiveOneClusterStayInTheirColumns)
{
    Status(DolbyDigital("DPlus", 4, 7, 1));
    MeterData_s levels = Levels();
    mPage.sltPullMeterData(&levels);
    const QImage image = fptest::Grab(&mPage);
    fptest::SaveScreenshot(image, QStringLiteral("codecview-meters-ddplus-5.1-labels"));
    const cAudioMeter* meter = mPage.Meter();
    std::vector<const CompositeMeter*> labelled;
    for (int column = 0; column < meter->NumColumns(); ++column) {
        const CompositeMeter* m = meter->MeterOf(meter->ColumnMeterNumber(column));
        // Columns without a meter and meters without a header text are left out, so neighbours in
        // this list are neighbouring labels and not neighbouring columns.
        if (m != nullptr && !m->msHeaderText.isEmpty())
            labelled.push_back(m);
    }
    std::vector<QString> texts;
    for (const CompositeMeter* m : labelled)
        texts.push_back(m->msHeaderText);
    // Stops the test if there are fewer labels, since the range of six taken next would run past
    // the end of the vector.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::vector<QString>(texts.begin(), texts.begin() + 6),
              (std::vector<QString>{"L", "R", "C", "LFE", "Ls", "Rs"}));
    for (size_t i = 0; i + 1 < labelled.size(); ++i) {
        const CompositeMeter& m = *labelled[i];
        // toAlignedRect rounds outwards, so a pixel that a letter only partly covers belongs to
        // the rectangle.
        const QRect ink = m.HeaderPlace().ink.toAlignedRect();
        const QRect next = labelled[i + 1]->HeaderPlace().ink.toAlignedRect();
        const int nextStart = next.left();
        // The next label counts as a neighbour only if it starts further right and the two share
        // at least one pixel row. Labels that follow each other in the list but stand on different
        // rows are not compared.
        if (nextStart <= ink.left() || next.bottom() < ink.top() || next.top() > ink.bottom())
            continue; // not neighbours on one row
        // QRect::right is the last column inside the rectangle. If the next label starts at 40,
        // the ink may reach column 38 at most, and column 39 has to stay free.
        EXPECT_LT(ink.right(), nextStart - 1)
            << m.msHeaderText.toStdString() << " runs into " << labelled[i + 1]->msHeaderText.toStdString();
        int inked = 0;
        // Walks down the free column over the height of this label and counts the pixels that are
        // not black within a tolerance of 40. This looks at what was painted, where the check
        // above looks at what the layout computed.
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            inked += fptest::IsColour(image, nextStart - 1, y, Qt::black, 40) ? 0 : 1;
        EXPECT_EQ(inked, 0) << "ink between " << m.msHeaderText.toStdString() << " and "
                            << labelled[i + 1]->msHeaderText.toStdString() << " at x " << nextStart - 1;
    }
}

// One status that offers nothing to step through, with the clusters it still has to lay out. The
// name goes into the failure messages to tell which row failed.
struct NoSelection
{
    const char* name;
    cvtest::StatusFields fields;
    std::vector<std::string> clusters;
};

TEST_F(PageDolbyMeterTest, StatusesWithoutSelectionLayOutRepublishAndHideTheLabel)
{
    cvtest::StatusFields pcm;
    pcm.codec = "PCM";
    pcm.codecMode = 0;
    cvtest::StatusFields pcmIdle = pcm;
    pcmIdle.state = "Unknown";
    cvtest::StatusFields notDecoding = DolbyE(4, 3);
    notDecoding.state = "Unknown";
    // The same stream as in the layout test, only not decoding: the clusters stay those of four
    // programs, while the selection goes away.
    const NoSelection cases[] = {
        {"PCM", pcm, {"PCM", "No Audio", "Downmix"}},
        {"PCM not decoding", pcmIdle, {"PCM", "No Audio", "Downmix"}},
        {"Dolby Digital", DolbyDigital("D", 2, 2, 0), {"Stereo", "No Audio", "Downmix"}},
        {"Dolby E not decoding", notDecoding, {"P1 Quad", "P3 Stereo", "P2 Stereo", "Downmix"}},
    };
    for (const NoSelection& c : cases) {
        // Every row starts with a visible label and four programs. Without this, a label hidden by
        // the row before would let the next one pass.
        Status(DolbyE(4, 3)); // a selection to start from
        ASSERT_TRUE(mPage.ProgramLabel()->isVisible());
        const size_t mark = Sync();
        Status(c.fields);
        EXPECT_EQ(ClusterNames(), c.clusters) << c.name;
        EXPECT_EQ(Sent(mark, {"DolbyDecoderStatus"}).size(), 1u) << c.name;
        EXPECT_FALSE(mPage.ProgramLabel()->isVisible()) << c.name;
        // The slot returns 0 when there is nothing to step, where it returns 1 with a selection.
        EXPECT_EQ(mPage.sltSetCurrentCodecPrgPres(), 0) << c.name;
    }
}

TEST_F(PageDolbyMeterTest, ADolbyPresetStopsStatusesUntilTheNextZoomPair)
{
    Status(DolbyE(4, 3));
    mPage.sltPresetIsDolby(true);
    const size_t mark = Sync();
    Status(DolbyDigital("D", 2, 2, 0));
    // The ignored status would have put Stereo first. The old layout stays, and nothing is
    // republished either.
    EXPECT_EQ(ClusterNames().front(), "P1 Quad");
    EXPECT_TRUE(Sent(mark, {"DolbyDecoderStatus"}).empty());

    // Choosing a pair lifts the block, and the very status that was ignored above now takes
    // effect.
    mPage.sltDolbyZoomPair(1);
    EXPECT_FALSE(mPage.IsStatusIgnored());
    Status(DolbyDigital("D", 2, 2, 0));
    EXPECT_EQ(ClusterNames().front(), "Stereo");
}

TEST_F(PageDolbyMeterTest, AMutedDownmixStaysMutedOnRecallAcrossLayouts)
{
    Status(DolbyE(4, 3));
    // The downmix is the last cluster of this layout. The name is checked next, so that the tap
    // cannot silently land on another cluster.
    const int downmix = mPage.Meter()->NumClusters() - 1;
    ASSERT_EQ(mPage.Meter()->Cluster(downmix).mName, "Downmix");
    ASSERT_EQ(mPage.Meter()->ProcessMeterTouch(ClusterCentre(downmix), TOUCH_EVENT_TAP), 1);
    EXPECT_TRUE(mPage.IsDownmixMuted());

    Status(DolbyE(2, 19)); // another layout; its downmix is not muted on recall
    // Slots 8 and 9 carry the downmix. The mute made by the tap has to be written into the newly
    // chosen layout, which does not bring it along.
    EXPECT_TRUE(mPage.CurrentSlots()[8].MuteOnRecall);
    EXPECT_TRUE(mPage.CurrentSlots()[9].MuteOnRecall);
    EXPECT_TRUE(mPage.CurrentSlots()[6].MuteOnRecall); // the others as the table says

    // A new zoom pair ends the mute that a new status had left in place.
    mPage.sltDolbyZoomPair(1);
    EXPECT_FALSE(mPage.IsDownmixMuted());
}

TEST_F(PageDolbyMeterTest, AHeldTouchActsOnceAndItsReleaseDoesNothing)
{
    Status(DolbyE(4, 3));
    fptest::RunEventsFor(Ms(50));
    const QPoint centre = ClusterCentre(0);
    size_t mark = Sync();
    // Only the press is sent. The button stays down while events run, so the page itself has to
    // recognise the hold and solo the cluster.
    QTest::mousePress(&mPage, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(fptest::WaitWithEvents([] { return cMeterSoloState::GetInstance()->bIsClusterSoloOn; }, Ms(3000)));
    EXPECT_EQ(Sent(mark, {"FpReqMuteSettings"}).size(), 1u);
    // A fresh mark separates the request made by the hold from anything the release might cause.
    mark = Sync();
    QTest::mouseRelease(&mPage, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(Sent(mark, {"FpReqMuteSettings"}).empty());
    EXPECT_TRUE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);

    // A short tap on the soloed cluster is a tap: the solo ends.
    mark = Sync();
    QTest::mouseClick(&mPage, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);
    EXPECT_EQ(Sent(mark, {"FpReqMuteSettings"}).size(), 1u);
}

TEST_F(PageDolbyMeterTest, AHiddenPageDropsMeterDataEncoderAndSoloRequests)
{
    Status(DolbyE(4, 3));
    mPage.hide();
    ASSERT_TRUE(mPage.IsPageHidden());
    MeterData_s levels = Levels();
    // The row before any levels are delivered is the reference both for the data that is dropped
    // and for the data that is shown later.
    const float before = mPage.Meter()->MeterOf(1)->mBar.mfLevelRow;
    mPage.sltPullMeterData(&levels);
    EXPECT_EQ(mPage.Meter()->MeterOf(1)->mBar.mfLevelRow, before);
    RotaryEncEvent_t turn{0, 1, 0, 0};
    const int focus = mPage.Meter()->FocusPosition();
    mPage.sltRightBottomRotEncEvt(&turn);
    EXPECT_EQ(mPage.Meter()->FocusPosition(), focus);
    mPage.sltSetSoloCluster("P1 Quad");
    EXPECT_FALSE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);

    mPage.show();
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return !mPage.IsPageHidden(); }, Ms(2000)));
    // The same levels and the same encoder turn are sent again once the page is visible. That they
    // take effect now shows that they were dropped before because the page was hidden, and not
    // because they change nothing.
    mPage.sltPullMeterData(&levels);
    EXPECT_LT(mPage.Meter()->MeterOf(1)->mBar.mfLevelRow, before);
    mPage.sltRightBottomRotEncEvt(&turn);
    EXPECT_NE(mPage.Meter()->FocusPosition(), focus);
}

TEST_F(PageDolbyMeterTest, DecoderSettingsChooseTheZoomLayoutAndTheSourceLabelStyle)
{
    struct Case
    {
        const char* speakers;
        int index;
        const char* firstCluster;
    };
    const Case cases[] = {{"2.0", 0, "P1 Stereo"}, {"5.1", 1, "Dolby 5.1"}, {"7.1.4", 6, "Dolby 7.1"},
                          {"9.1", 7, "Pair 1"}};
    for (const Case& c : cases) {
        DolbyDecoderSettings_s settings{};
        std::strcpy(settings.SpeakerConfig, c.speakers);
        std::strcpy(settings.DDModStatus, "Timeout");
        mPage.sltSetDolbyDecoderMode(&settings);
        // The index already follows from the settings. The clusters are read only after a zoom
        // pair has been chosen, which is the step that puts the layout on the meters.
        EXPECT_EQ(mPage.SpeakerLayoutIndex(), c.index) << c.speakers;
        mPage.sltDolbyZoomPair(2);
        EXPECT_EQ(ClusterNames().front(), c.firstCluster) << c.speakers;
    }
    // The last row of the loop left the status at Timeout, and that is what colour 1 and the brown
    // style belong to.
    EXPECT_EQ(mPage.DecoderStatusColour(), 1);
    EXPECT_EQ(mPage.SourceLabel()->styleSheet(), cButtonStyle::Get("Brown"));
    DolbyDecoderSettings_s okay{};
    std::strcpy(okay.DDModStatus, "Okay");
    mPage.sltSetDolbyDecoderMode(&okay);
    EXPECT_EQ(mPage.DecoderStatusColour(), 2);
    EXPECT_EQ(mPage.SourceLabel()->styleSheet(), cButtonStyle::Get("PinkRedSm"));
    DolbyDecoderSettings_s unknown{};
    std::strcpy(unknown.DDModStatus, "Busy");
    mPage.sltSetDolbyDecoderMode(&unknown);
    // A status text other than the two before gets a colour number of its own but shares the label
    // style with Okay, so the style alone cannot tell them apart.
    EXPECT_EQ(mPage.DecoderStatusColour(), 3);
    EXPECT_EQ(mPage.SourceLabel()->styleSheet(), cButtonStyle::Get("PinkRedSm"));
}

TEST_F(PageDolbyMeterTest, TheSourceLabelShowsThePresetAndThePair)
{
    PresetRecall_s recall{};
    std::strcpy(recall.Preset, "Studio");
    mPage.sltPresetRecalled(&recall);
    mPage.sltDolbyZoomPair(2);
    // A stream type that arrives after the recall must not replace the preset name in the label.
    mPage.sltSetDolbyStreamType("ignored");
    EXPECT_EQ(mPage.SourceLabel()->text(), "Studio - (Pair : 2)");
}

TEST_F(PageDolbyMeterTest, VolumeAndBalanceReplaceTheSourceLabelForAWhile)
{
    mPage.sltSetVolume(40, 41);
    EXPECT_TRUE(mPage.Volume()->isVisible());
    EXPECT_FALSE(mPage.SourceLabel()->isVisible());
    // The slot takes two values, and GetVolume gives back the first.
    EXPECT_EQ(mPage.Volume()->GetVolume(), 40.0f);
    // The volume slider is still showing at this point, so the balance has to push it aside and
    // not just cover the label.
    mPage.sltSetBalance(30, 70);
    EXPECT_TRUE(mPage.Balance()->isVisible());
    EXPECT_FALSE(mPage.Volume()->isVisible());
    // The slot is called directly, so the test does not have to wait for the label to return.
    mPage.sltShowLblPresets();
    EXPECT_FALSE(mPage.Balance()->isVisible());
    EXPECT_TRUE(mPage.SourceLabel()->isVisible());
}

TEST_F(PageDolbyMeterTest, LeavingTheDolbyProgramsHandsTheScreensBack)
{
    Status(DolbyE(4, 3));
    int exiting = 0;
    int toMenu = 0;
    QObject::connect(&mPage, &cPageDolbyMeter::sigExitingDolby, [&] { ++exiting; });
    QObject::connect(&mPage, &cPageBase::sigExitToMainMenu, [&] { ++toMenu; });
    const size_t mark = Sync();
    mPage.sltExitFromDolby();
    // The order is part of the check: the last source is recalled first, then Barview is shown and
    // Metaview hidden.
    EXPECT_EQ(Bodies(mark, {"FpRecallLastSource", "Switch"}),
              (std::vector<std::string>{R"(FpRecallLastSource {"SourceType":null})",
                                        R"(Switch {"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})",
                                        R"(Switch {"AppName":"Metaview","Show":false,"SourceAppName":"Codecview"})"}));
    EXPECT_EQ(exiting, 1);
    EXPECT_EQ(toMenu, 1);
    EXPECT_FALSE(mPage.ProgramLabel()->isVisible());
    // The list of programs is emptied as well, not just its label hidden, so later presses find
    // nothing to step.
    EXPECT_EQ(mPage.ActiveCount(), 0);

    const size_t menu = Sync();
    // Going to the main menu is a request of its own and sends a single Switch, for Touchdeck.
    mPage.sltExitToMainMenu();
    EXPECT_EQ(Bodies(menu, {"Switch"}),
              (std::vector<std::string>{R"(Switch {"AppName":"Touchdeck","Show":true,"SourceAppName":"Codecview"})"}));
}

TEST_F(PageDolbyMeterTest, MetadataRecordsRebuildTheProgramList)
{
    DolbyMetaData_s record{};
    record.ProgramCount = 3;
    // The record counts from 0, so 1 is shown as program 2 of 3.
    record.CurrentProgram = 1;
    std::strcpy(record.StreamType, "Dolby E");
    mPage.sltSetDolbyData(&record);
    EXPECT_EQ(mPage.ActiveCount(), 3);
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Program - 2 of 3");
    // CurrentProgram is still 1 here. With no programs left the page nevertheless asks for program
    // 0, and hides the label.
    record.ProgramCount = 0;
    const size_t mark = Sync();
    mPage.sltSetDolbyData(&record);
    EXPECT_EQ(Bodies(mark, {"DolbyFpControl"}), (std::vector<std::string>{R"(DolbyFpControl {"DeProgramSelect":0})"}));
    EXPECT_FALSE(mPage.ProgramLabel()->isVisible());
    // A null record is reported on the console and otherwise survived, so the output is captured
    // around the call.
    const std::string out = testsupport::StdoutOf([&] { mPage.sltSetDolbyData(nullptr); });
    EXPECT_NE(out.find("ZEV_ERROR : Dolby Metadata Info is NULL. "), std::string::npos);
}

TEST_F(PageDolbyMeterTest, PresentationsSendTheirOwnRequest)
{
    dlb_pwk_pa_status status{};
    status.presentation_count = 2;
    std::strcpy(status.presentations[0].name, "English");
    std::strcpy(status.presentations[1].name, "Deutsch");
    status.selected = 0;
    mPage.sltSetDolbyED2Data(&status);
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Presentation(1 of 2) - English");
    const size_t mark = Sync();
    mPage.sltSetCurrentCodecPrgPres();
    // Presentations are counted from 0 in the request too, but go out under a topic and a key
    // different from those of the programs.
    EXPECT_EQ(Bodies(mark, {"DolbyED2FpControl"}),
              (std::vector<std::string>{R"(DolbyED2FpControl {"ED2PresentationSelect":1})"}));
    // The label stays on the entry it showed.
    EXPECT_EQ(mPage.ProgramLabel()->text(), "Presentation(1 of 2) - English");
}

// Meter page screenshots for people: the speaker layouts of a 2.0, a 5.1 and
// a 7.1.4 programme, and a Dolby E status, with levels on the meters.
TEST_F(PageDolbyMeterTest, Screenshots)
{
    struct Shot
    {
        const char* speakers;
        const char* file;
    };
    const Shot shots[] = {{"2.0", "codecview-meters-2.0"}, {"5.1", "codecview-meters-5.1"},
                          {"7.1.4", "codecview-meters-7.1.4"}};
    MeterData_s levels = Levels();
    PresetRecall_s recall{};
    std::strcpy(recall.Preset, "Studio A");
    mPage.sltPresetRecalled(&recall);
    for (const Shot& shot : shots) {
        DolbyDecoderSettings_s settings{};
        std::strcpy(settings.SpeakerConfig, shot.speakers);
        std::strcpy(settings.DDModStatus, "Okay");
        mPage.sltSetDolbyDecoderMode(&settings);
        // The settings have to come first, because choosing the pair lays the meters out for the
        // speakers known at that moment.
        mPage.sltDolbyZoomPair(1);
        mPage.sltSetDolbyStreamType("");
        mPage.sltPullMeterData(&levels);
        const QImage image = fptest::Grab(&mPage);
        fptest::SaveScreenshot(image, shot.file);
        // Bars are drawn in every used column; the background stays black.
        EXPECT_GT(fptest::CountColour(image, QRect(0, 40, 320, 160), Qt::black), 320 * 80);
        // The area has 320 * 160 = 51200 pixels. More than half of them have to be black, and at
        // least one must not be, so an entirely empty meter area fails.
        EXPECT_LT(fptest::CountColour(image, QRect(0, 40, 320, 160), Qt::black), 320 * 160);
    }
    Status(DolbyE(4, 3));
    mPage.sltPullMeterData(&levels);
    // This picture is only saved; no pixels are checked.
    fptest::SaveScreenshot(&mPage, "codecview-meters-dolby-e-4-2-2");
}

} // namespace
