// The audio meter widget: column and cluster layout for several slot sets,
// the channel headers, solo and mute sequences (signals checked with
// QSignalSpy), both encoders, touches, and the painted bars, peak markers
// and phase strips by pixel probes; cluster names kept clear of the scale
// texts and bars, from the recorded paint. Screenshots of 8 and 16 meters.

#include "MeterHost.h"

#include "meters/MeterSoloState.h"
#include "meters/SpeakerType.h"
#include "widgets/TextFit.h"

#include "PaintRecorder.h"
#include "PaintedTextCheck.h"
#include "PixelProbe.h"
#include "Screenshot.h"

#include "testsupport/CaptureStd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(AudioSpeakerType_e)
Q_DECLARE_METATYPE(uint8_t*)
Q_DECLARE_METATYPE(int16_t*)

using namespace fptest;
using testsupport::StdoutOf;

namespace {

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 221, 51);
const QColor kRed(255, 0, 0);
const QColor kOlive(85, 107, 63);
const QColor kBlack(0, 0, 0);
constexpr int kBarBottom = 216;

using Mutes = std::array<int, 16>;

Mutes MutesOf(const cAudioMeter& meter)
{
    Mutes m{};
    for (int i = 0; i < 16; ++i)
        m[i] = meter.ChannelMutes()[i];
    return m;
}

Mutes MutesFrom(const QList<QVariant>& signalArguments)
{
    // sigSetPublishMute passes the widget's own array; read it during the test.
    const uint8_t* p = signalArguments.at(0).value<uint8_t*>();
    Mutes m{};
    for (int i = 0; i < 16; ++i)
        m[i] = p[i];
    return m;
}

class AudioMeterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The spies record the signals' arguments by these names.
        qRegisterMetaType<AudioSpeakerType_e>("AudioSpeakerType_e");
        qRegisterMetaType<uint8_t*>("uint8_t*");
        qRegisterMetaType<int16_t*>("int16_t*");
    }
    void SetUp() override { cMeterSoloState::GetInstance()->Reset(); }

    void Configure(const std::vector<DisplaySlotConfig_t>& slotSet, int start = 0, int end = -1)
    {
        const int count = end < 0 ? int(slotSet.size()) : end;
        meter().SetChanConfig(uint8_t(count), slotSet.data(), uint8_t(start), uint8_t(slotSet.size()));
    }

    cAudioMeter& meter() { return host.Meter(); }

    std::vector<int> ColumnNumbers()
    {
        std::vector<int> numbers;
        for (int k = 0; k < cAudioMeter::kColumns; ++k)
            numbers.push_back(meter().ColumnMeterNumber(k));
        while (!numbers.empty() && numbers.back() == 0)
            numbers.pop_back();
        return numbers;
    }

    // Centre of cluster i's touch box.
    QPoint Inside(int cluster)
    {
        const ChannelCluster& c = meter().Cluster(cluster);
        return QPoint((c.miLeftX + c.miRightX) / 2, (c.miTopY + c.miBottomY) / 2);
    }

    cMeterHost host;
};

struct LayoutCase
{
    const char* name;
    std::vector<DisplaySlotConfig_t> slotSet;
    int start;
    std::vector<int> columns; // meter number per table column
    int shown;
    int numColumns;
    int columnWidth;
    std::vector<std::pair<int, int>> clusters; // first and last column
};

TEST_F(AudioMeterTest, LayoutOfSeveralSlotSets)
{
    auto withGap = Clusters({4});
    withGap[2].DisplayNumber = 0;
    const std::vector<LayoutCase> cases = {
        {"8 in 4+4", Clusters({4, 4}), 0, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}, 8, 11, 29, {{1, 4}, {6, 9}}},
        {"16 in 1", Clusters({16}), 0, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16, 20, 16,
         {{3, 18}}},
        {"16 in 8+8", Clusters({8, 8}), 0,
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}, 16, 21, 15, {{3, 10}, {12, 19}}},
        {"10 in 2+4+4", Clusters({2, 4, 4}), 0, {0, 0, 1, 2, 0, 3, 4, 5, 6, 0, 7, 8, 9, 10}, 10, 17, 18,
         {{2, 3}, {5, 8}, {10, 13}}},
        {"a slot without meter keeps its column", withGap, 0, {0, 1, 2, 0, 4}, 3, 6, 53, {{1, 2}, {4, 4}}},
        {"right display: slotSet 9 to 16", Clusters({8, 8}), 8, {0, 9, 10, 11, 12, 13, 14, 15, 16}, 8, 10, 32,
         {{1, 8}}},
    };
    for (const LayoutCase& c : cases) {
        cMeterSoloState::GetInstance()->Reset();
        Configure(c.slotSet, c.start);
        EXPECT_EQ(ColumnNumbers(), c.columns) << c.name;
        EXPECT_EQ(meter().ShownMeters(), c.shown) << c.name;
        EXPECT_EQ(meter().NumColumns(), c.numColumns) << c.name;
        EXPECT_EQ(meter().ColumnWidth(), c.columnWidth) << c.name;
        ASSERT_EQ(meter().NumClusters(), int(c.clusters.size())) << c.name;
        for (size_t i = 0; i < c.clusters.size(); ++i) {
            const ChannelCluster& cl = meter().Cluster(int(i));
            EXPECT_EQ(cl.miFirstColumn, c.clusters[i].first) << c.name;
            EXPECT_EQ(cl.miLastColumn, c.clusters[i].second) << c.name;
            EXPECT_EQ(cl.miLeftX, c.clusters[i].first * c.columnWidth + 2) << c.name;
            EXPECT_EQ(cl.miRightX, (c.clusters[i].second + 1) * c.columnWidth) << c.name;
            EXPECT_EQ(cl.miTopY, 64);
            EXPECT_EQ(cl.miBottomY, 217);
        }
        const int firstMeter = c.columns[size_t(c.clusters[0].first)];
        EXPECT_EQ(meter().MeterOf(firstMeter)->miX, c.clusters[0].first * c.columnWidth) << c.name;
        EXPECT_EQ(meter().MeterOf(firstMeter)->miWidth, c.columnWidth) << c.name;
    }
}

TEST_F(AudioMeterTest, SlotsBeyondTheSixteenChannelsAreRefused)
{
    auto slotSet = Clusters({16});
    slotSet.push_back(Slot(17, "PGM1", 1));
    std::string out = StdoutOf([&] { Configure(slotSet); });
    EXPECT_EQ(out, "ZEV_ERROR : Meter slot 16 is beyond the 16 channels of the meter widget.\n");
    EXPECT_EQ(meter().ShownMeters(), 16);

    auto bad = Clusters({4});
    bad[1].DisplayNumber = 40;
    out = StdoutOf([&] { Configure(bad); });
    EXPECT_EQ(out, "ZEV_ERROR : Meter 40 in column 3 is outside what the meter widget holds.\n");
    EXPECT_EQ(ColumnNumbers(), (std::vector<int>{0, 1, 0, 3, 4}));
    EXPECT_EQ(meter().ShownMeters(), 3);
}

TEST_F(AudioMeterTest, HeadersRoutesAndGainsOfTheSlots)
{
    std::vector<DisplaySlotConfig_t> slotSet = {
        Slot(1, "PGM1", 1, "LeftSurround", 1, true, false, -6), Slot(2, "PGM1", 1, "Dolby", 2),
        Slot(3, "PGM1", 1, "Center", 0), Slot(4, "PGM1", 1, "Bogus", 4)};
    QSignalSpy routes(&meter(), &cAudioMeter::sigPublishChannelRouteInfo);
    QSignalSpy mutes(&meter(), &cAudioMeter::sigSetPublishMute);
    const std::string out = StdoutOf([&] { Configure(slotSet); });
    EXPECT_NE(out.find("ZEV_ERROR : Bogus is not a valid Audio Speaker type.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ZEV_ERROR : Error in getting the Speaker Option( Channel Route Name = Bogus  eSpeakerType = "
                       "21 ) for Front Panel. \n"),
              std::string::npos)
        << out;

    const CompositeMeter* m1 = meter().MeterOf(1);
    EXPECT_EQ(m1->miRoute, FP_ROUTE_LEFT);
    EXPECT_EQ(m1->meSpeakerType, AST_SPEAKER_LS);
    EXPECT_EQ(m1->miGain, -6);
    EXPECT_EQ(meter().Gains()[0], -6);
    EXPECT_EQ(meter().SpeakerTypes()[0], AST_SPEAKER_LS);
    EXPECT_EQ(m1->mPhase.miExtraWidth, 5);
    EXPECT_EQ(meter().MeterOf(2)->mPhase.miExtraWidth, 0);
    EXPECT_EQ(meter().MeterOf(2)->miRoute, FP_ROUTE_DOLBY);
    EXPECT_EQ(meter().SpeakerTypes()[1], AST_SPEAKER_INVALID);
    EXPECT_EQ(meter().MeterOf(3)->miChannelNumber, -1);
    EXPECT_EQ(meter().MeterOf(3)->miRoute, FP_ROUTE_NONE);
    EXPECT_EQ(meter().SpeakerTypes()[2], AST_NONE);

    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(routes.at(0).at(1).value<AudioSpeakerType_e>(), AST_SPEAKER_INVALID);
    EXPECT_EQ(routes.at(0).at(3).toBool(), true);
    ASSERT_EQ(mutes.count(), 1);
    EXPECT_EQ(MutesFrom(mutes.at(0)), (Mutes{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(AudioMeterTest, MuteOnRecallClustersStartMuted)
{
    auto slotSet = Clusters({4, 4});
    for (int i = 4; i < 8; ++i)
        slotSet[size_t(i)].MuteOnRecall = true;
    Configure(slotSet);
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(meter().Cluster(0).mbAudible);
    EXPECT_FALSE(meter().Cluster(1).mbAudible);
}

TEST_F(AudioMeterTest, TapsToggleMutesAndHoldingSolos)
{
    Configure(Clusters({4, 4}));
    QSignalSpy muteSignal(&meter(), &cAudioMeter::sigUpdateClusterMute);
    QSignalSpy soloSignal(&meter(), &cAudioMeter::sigUpdateClusterSolo);

    EXPECT_EQ(meter().ProcessMeterTouch(Inside(0), TOUCH_EVENT_TAP), 1);
    ASSERT_EQ(muteSignal.count(), 1);
    EXPECT_EQ(muteSignal.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(muteSignal.at(0).at(1).toBool());
    EXPECT_EQ(soloSignal.last().at(0).toInt(), 1);
    EXPECT_FALSE(soloSignal.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));

    meter().ProcessMeterTouch(Inside(0), TOUCH_EVENT_TAP);
    EXPECT_FALSE(muteSignal.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));

    // Mute cluster 2, then hold cluster 1: only cluster 1 is heard.
    meter().ProcessMeterTouch(Inside(1), TOUCH_EVENT_TAP);
    EXPECT_EQ(meter().ProcessMeterTouch(Inside(0), TOUCH_EVENT_HOLD), 1);
    EXPECT_EQ(soloSignal.last().at(0).toInt(), 1);
    EXPECT_TRUE(soloSignal.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    // A tap on cluster 2 moves the solo there.
    meter().ProcessMeterTouch(Inside(1), TOUCH_EVENT_TAP);
    EXPECT_EQ(soloSignal.last().at(0).toInt(), 2);
    EXPECT_TRUE(soloSignal.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));

    // A second tap ends the solo and restores the mutes from before it.
    meter().ProcessMeterTouch(Inside(1), TOUCH_EVENT_TAP);
    EXPECT_FALSE(soloSignal.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    // Outside every cluster nothing happens.
    const int signalsBefore = soloSignal.count();
    EXPECT_EQ(meter().ProcessMeterTouch(QPoint(5, 5), TOUCH_EVENT_TAP), 0);
    EXPECT_EQ(soloSignal.count(), signalsBefore);
}

TEST_F(AudioMeterTest, FocusKnobWrapsAndAPressSolosTheChannel)
{
    Configure(Clusters({4, 4}));
    QSignalSpy channelSolo(&meter(), &cAudioMeter::sigUpdateChannelSolo);
    QSignalSpy gains(&meter(), &cAudioMeter::sigPublishVolumeGain);
    QSignalSpy mutes(&meter(), &cAudioMeter::sigSetPublishMute);

    EXPECT_EQ(meter().FocusPosition(), 0);
    EXPECT_EQ(meter().ParseRotaryEvent(-1), 1);
    EXPECT_EQ(meter().FocusPosition(), 7);
    EXPECT_EQ(meter().ParseRotaryEvent(1), 1);
    EXPECT_EQ(meter().FocusPosition(), 0);
    EXPECT_FALSE(meter().IsHighlightHidden());
    EXPECT_TRUE(meter().MeterOf(1)->mBar.mbHighlight);
    EXPECT_EQ(meter().ParseRotaryEvent(5), 0);

    meter().ParseRotaryEvent(1); // meter 2
    EXPECT_EQ(meter().ParseRotaryEvent(0), 1);
    ASSERT_EQ(channelSolo.count(), 1);
    EXPECT_EQ(channelSolo.at(0).at(0).toInt(), 2); // column of meter 2
    EXPECT_TRUE(channelSolo.at(0).at(1).toBool());
    ASSERT_EQ(gains.count(), 1);
    EXPECT_FALSE(gains.at(0).at(3).toBool());
    EXPECT_EQ(MutesFrom(mutes.last()), (Mutes{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(meter().MeterOf(2)->mBar.IsSelectionBlue());

    // A second press releases it; the cluster mutes come back.
    meter().ParseRotaryEvent(0);
    EXPECT_FALSE(channelSolo.last().at(1).toBool());
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(meter().MeterOf(2)->mBar.IsSelectionBlue());
}

TEST_F(AudioMeterTest, RightDisplayFocusStaysOnItsSlots)
{
    Configure(Clusters({8, 8}), 8);
    EXPECT_EQ(meter().FocusPosition(), 8);
    EXPECT_EQ(meter().FocusMeterNumber(8), 9);
    EXPECT_EQ(meter().FocusMeterNumber(15), 16);
    meter().ParseRotaryEvent(-1);
    EXPECT_EQ(meter().FocusPosition(), 15);
    meter().ParseRotaryEvent(1);
    EXPECT_EQ(meter().FocusPosition(), 8);
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(AudioMeterTest, ATouchEndsAChannelSolo)
{
    Configure(Clusters({4, 4}));
    meter().ParseRotaryEvent(0); // solo meter 1
    QSignalSpy soloSignal(&meter(), &cAudioMeter::sigUpdateClusterSolo);
    EXPECT_EQ(meter().ProcessMeterTouch(QPoint(5, 5), TOUCH_EVENT_TAP), 1);
    ASSERT_EQ(soloSignal.count(), 1);
    EXPECT_EQ(soloSignal.at(0).at(0).toInt(), cAudioMeter::kSoloedClusterId);
    EXPECT_FALSE(soloSignal.at(0).at(1).toBool());
    EXPECT_FALSE(cMeterSoloState::GetInstance()->bIsChannelMeterSolo);
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(AudioMeterTest, ValueKnobEditsGainWithinItsRangeThenRoutes)
{
    auto slotSet = Clusters({4});
    slotSet[0].VolumeDb = 12;
    slotSet[1].VolumeDb = -60;
    Configure(slotSet);
    QSignalSpy gains(&meter(), &cAudioMeter::sigPublishVolumeGain);
    QSignalSpy routes(&meter(), &cAudioMeter::sigPublishChannelRouteInfo);
    QSignalSpy mode(&meter(), &cAudioMeter::sigUpdateVolumeGainFlag);

    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(1), 1); // no solo: nothing changes
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(0), 0);
    EXPECT_EQ(gains.count(), 0);

    meter().ParseRotaryEvent(0); // solo meter 1 at +12 dB
    gains.clear();
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(1), 1);
    ASSERT_EQ(gains.count(), 1);
    EXPECT_EQ(gains.at(0).at(1).toInt(), 12);
    EXPECT_TRUE(gains.at(0).at(3).toBool());
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(-1), 1);
    EXPECT_EQ(gains.last().at(1).toInt(), 11);
    EXPECT_EQ(meter().Gains()[0], 11);

    meter().ParseRotaryEvent(1);
    meter().ParseRotaryEvent(0); // solo meter 2 at -60 dB
    meter().ParseLeftBottomRotaryEvent(-1);
    EXPECT_EQ(gains.last().at(1).toInt(), -60);

    // A press switches to routes: the value is the speaker type (Right = 2).
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(0), 1);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_FALSE(mode.at(0).at(0).toBool());
    EXPECT_EQ(mode.at(0).at(1).toInt(), 2);
    routes.clear();
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(1), 1);
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes.at(0).at(1).value<AudioSpeakerType_e>(), AST_SPEAKER_CENTER);
    EXPECT_TRUE(routes.at(0).at(3).toBool());
    EXPECT_EQ(meter().SpeakerTypes()[1], AST_SPEAKER_CENTER);
    EXPECT_EQ(meter().MeterOf(2)->miRoute, FP_ROUTE_CENTRE);
    EXPECT_EQ(meter().ParseLeftBottomRotaryEvent(7), 0);
}

TEST_F(AudioMeterTest, ARouteKnobOnAChannelWithoutSpeakerChangesNothing)
{
    auto slotSet = Clusters({2});
    std::strcpy(slotSet[0].ChanRoute, "None"); // no speaker
    Configure(slotSet);
    meter().ParseRotaryEvent(0);
    meter().ParseLeftBottomRotaryEvent(0); // route mode
    QSignalSpy routes(&meter(), &cAudioMeter::sigPublishChannelRouteInfo);
    int used = -1;
    StdoutOf([&] { used = meter().ParseLeftBottomRotaryEvent(1); });
    EXPECT_EQ(used, 0);
    EXPECT_EQ(routes.count(), 0);
    EXPECT_EQ(meter().SpeakerTypes()[0], AST_NONE);
}

TEST_F(AudioMeterTest, APressOnADolbyPairAsksForTheZoom)
{
    Configure(Clusters({4}));
    const uint8_t states[16] = {7, 7, 6, 6, 7, 8};
    meter().SetDolbyDetectInfo(states, 0);
    EXPECT_FALSE(meter().MeterOf(1)->mbSecondOfPair);
    EXPECT_TRUE(meter().MeterOf(2)->mbSecondOfPair);
    EXPECT_TRUE(meter().MeterOf(4)->mbSecondOfPair);
    EXPECT_FALSE(meter().MeterOf(5)->mbSecondOfPair);
    QSignalSpy zoom(&meter(), &cAudioMeter::sigSetDolbyZoomPair);
    meter().ParseRotaryEvent(1); // meter 2
    meter().ParseRotaryEvent(0);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom.at(0).at(0).toInt(), 1);
}

TEST_F(AudioMeterTest, SolosRequestedFromElsewhere)
{
    Configure(Clusters({4, 4}));
    QSignalSpy mutes(&meter(), &cAudioMeter::sigSetPublishMute);
    meter().UpdateClusterSolo(2, true);
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    meter().UpdateClusterSolo(cAudioMeter::kSoloedClusterId, false);
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    meter().UpdateClusterSolo(1, false); // no solo on: toggles cluster 1
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));

    meter().UpdateChannelSolo(6);
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(meter().MeterOf(6)->mBar.mbSolo);
    meter().UpdateChannelSolo(0, false);
    EXPECT_FALSE(meter().MeterOf(6)->mBar.mbSolo);
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(mutes.count(), 5);

    EXPECT_EQ(StdoutOf([&] { meter().SetClusterSolo(""); }), "ZUZ ERROR : Cluster Name is Empty\n");
    EXPECT_EQ(StdoutOf([&] { meter().SetClusterSolo("PGM9"); }),
              "ZUZ ERROR :  Setting API cluster Solo. Could not find the Cluster Name \n");
    meter().SetClusterSolo("PGM1");
    EXPECT_EQ(MutesOf(meter()), (Mutes{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    DisplaySlotConfig_t recall[2] = {Slot(1, "PGM1", 1, "Left", 1, true, true), Slot(5, "PGM2", 2)};
    meter().SetClustersMute(2, recall);
    EXPECT_EQ(MutesOf(meter()), (Mutes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(cMeterSoloState::GetInstance()->bIsClusterSoloOn);
    DisplaySlotConfig_t unknown[1] = {Slot(1, "Nowhere", 9)};
    EXPECT_EQ(StdoutOf([&] { meter().SetClustersMute(1, unknown); }),
              "ZUZ ERROR :  Setting API clusters Mute. Could not find the Cluster Name. Nowhere\n");
}

TEST_F(AudioMeterTest, LoudnessClusterByTouchAndSteps)
{
    Configure(Clusters({2, 2, 2}));
    QSignalSpy loudness(&meter(), &cAudioMeter::sigUpdateLoudnessCluster);
    meter().SetLoudnessMode(true);
    EXPECT_EQ(meter().ProcessMeterTouch(Inside(1), TOUCH_EVENT_TAP), 1);
    ASSERT_EQ(loudness.count(), 1);
    EXPECT_EQ(loudness.at(0).at(0).toInt(), 2);
    EXPECT_EQ(meter().LoudnessCluster(), 1);
    EXPECT_EQ(meter().SetNextClusterId(), 3);
    EXPECT_EQ(meter().SetNextClusterId(), 1); // no id 4: back to the first
    EXPECT_EQ(meter().SetPrevClusterId(), 1);
    meter().UpdateLoudnessCluster(3);
    EXPECT_EQ(meter().LoudnessCluster(), 2);
    EXPECT_EQ(meter().SetPrevClusterId(), 2);
    meter().UpdateLoudnessCluster(7);
    EXPECT_EQ(meter().LoudnessCluster(), -1);
}

// The meter pages start with loudness cluster 1 (the second): under a
// preset of one cluster it names none, and every repaint came here. The
// state is reported when it begins, not on every repaint, and a peer that
// changes the cluster or the preset without end gets the report at the rate
// gate's pace.
TEST_F(AudioMeterTest, ALoudnessClusterThatNamesNoClusterIsReportedOnceNotOnEveryRepaint)
{
    Configure(Clusters({2}));
    meter().SetLoudnessCluster(1);
    host.show();
    // One capture: a capture starts the gates afresh.
    const std::string out = StdoutOf([&] {
        for (int i = 0; i < 50; ++i)
            (void)Grab(&host);
        // Another state, and another, repainted between: within the
        // interval only counted.
        for (int i = 0; i < 50; ++i) {
            meter().SetLoudnessCluster(2 + i % 2);
            (void)Grab(&host);
        }
    });
    EXPECT_EQ(out, "ZUZ ERROR : Invalid Cluster Id for Loudness bar. 1\n");
    // A cluster that exists draws its bracket and reports nothing.
    Configure(Clusters({2, 2}));
    meter().SetLoudnessCluster(1);
    EXPECT_EQ(StdoutOf([&] { (void)Grab(&host); }), "");
}

TEST_F(AudioMeterTest, RouteTextsReplaceChannelNumbersAndAreReported)
{
    Configure(Clusters({4, 4}), 4);
    const char texts[8][5] = {"x", "x", "x", "x", "L", "R", "Ls", "Long"};
    QSignalSpy routes(&meter(), &cAudioMeter::sigPublishChannelRouteInfo);
    meter().SetChannelRouteConfigText(true, texts, 7);
    EXPECT_FALSE(meter().MeterOf(5)->mbShowChannelNumber);
    EXPECT_EQ(meter().MeterOf(5)->msHeaderText, QStringLiteral("L"));
    EXPECT_EQ(meter().MeterOf(7)->msHeaderText, QStringLiteral("Ls"));
    EXPECT_EQ(meter().MeterOf(5)->miHeaderAlignment, kHeaderLeftCentred);
    EXPECT_TRUE(meter().MeterOf(8)->mbShowChannelNumber); // text 7 is beyond the count
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(routes.at(0).at(3).toBool());
    meter().SetChannelRouteConfigText(false, nullptr, 0);
    EXPECT_TRUE(meter().MeterOf(5)->mbShowChannelNumber);
    EXPECT_EQ(meter().MeterOf(5)->miHeaderAlignment, kHeaderCentred);
}

TEST_F(AudioMeterTest, ScaleAndZoneChangesReachEveryShownMeter)
{
    Configure(Clusters({4}));
    meter().SetMeterScale(SCALE_DIN);
    const CompositeMeter* m = meter().MeterOf(3);
    EXPECT_EQ(m->miNumScaleLines, 6);
    EXPECT_EQ(m->mLines.mTexts.first(), QStringLiteral(" +5"));
    EXPECT_EQ(m->mLines.mLines.first().y1(), kBarBottom - 157 + 3); // the +5 mark at row 3
    meter().ChangeColorBouandary(6, 0, SCALE_EBU);
    EXPECT_EQ(m->mBar.mZones.miCount, 3);
    EXPECT_EQ(m->mBar.mZones.mBounds[0].Row, 77);
    EXPECT_EQ(m->mBar.mZones.mBounds[1].Row, 41);
    EXPECT_EQ(m->mPeak.mZones.mBounds[1].Row, 41);
    meter().SetDolbyIconColor(QStringLiteral("YellowAmp"));
    EXPECT_EQ(m->msDolbyIconColour, QStringLiteral("YellowAmp"));
}

// Meter 8 of the 8-meter layout stands in column 9 (x 261, 29 wide): its
// bar covers x 263..289, right of where the scale lines end (x 285).
constexpr int kProbeX = 287;

int RunUp(const QImage& image, int fromY, const QColor& colour)
{
    return ColumnRun(image, kProbeX, fromY, -1, colour);
}

TEST_F(AudioMeterTest, AesBarShowsAverageAndThePeakMarker)
{
    Configure(Clusters({4, 4}));
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -9900;
    data.Ave[7] = -2000; // -20 dB: row 44 of the AES scale
    data.Peak[7] = -1000; // -10 dB: row 15
    EXPECT_TRUE(meter().SetMeterData(&data));
    EXPECT_EQ(meter().MeterOf(8)->mBar.mfLevelRow, 44.0f);
    EXPECT_EQ(meter().MeterOf(8)->mPeak.mfLevelRow, 15.0f);
    host.show();
    const QImage image = Grab(&host);
    // Green up to -30 dB (row 74: 157 - 74 = 83 rows), yellow to -20 dB (row
    // 44: 30 rows more), then nothing.
    EXPECT_EQ(RunUp(image, kBarBottom - 1, kGreen), 83);
    EXPECT_EQ(RunUp(image, kBarBottom - 1 - 83, kYellow), 30);
    EXPECT_TRUE(IsColour(image, kProbeX, kBarBottom - 114, kBlack)) << Describe(image, kProbeX, 102).toStdString();
    // The marker hangs 3 rows from row 15 (157 - 15 = 142 above the bottom),
    // red: above -20 dB.
    const int markerTop = kBarBottom - 142;
    EXPECT_EQ(ColumnRun(image, kProbeX, markerTop, +1, kRed), 3);
    EXPECT_TRUE(IsColour(image, kProbeX, markerTop - 1, kBlack));
    // Meter 7 (no signal) shows no bar on AES: row 155 is 2 rows above the bottom.
    EXPECT_EQ(ColumnRun(image, kProbeX - 29, kBarBottom - 1, -1, kGreen), 2);
    SaveScreenshot(image, QStringLiteral("audio-meter-aes-one-bar"));
}

TEST_F(AudioMeterTest, EbuBarShowsThePeakLevel)
{
    Configure(Clusters({4, 4}));
    meter().SetMeterScale(SCALE_EBU);
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -9900;
    data.Ave[7] = -4000;
    data.Peak[7] = -1000; // -10 dBFS = +8 on the EBU scale: row 29
    EXPECT_TRUE(meter().SetMeterData(&data));
    host.show();
    const QImage image = Grab(&host);
    EXPECT_EQ(RunUp(image, kBarBottom - 1, kGreen), 80);  // to row 77 (0 on the scale)
    EXPECT_EQ(RunUp(image, kBarBottom - 81, kYellow), 48); // to row 29
    EXPECT_TRUE(IsColour(image, kProbeX, kBarBottom - 129, kBlack));
}

// A meter shows whole dB (levels cut toward zero) of its own channel only:
// a record that moves no shown bar, marker or phase strip asks for no
// repaint.
TEST_F(AudioMeterTest, OnlyLevelsThatMoveAShownMeterAskForARepaint)
{
    Configure(Clusters({4, 4})); // channels 1..8 shown
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -2000;
    EXPECT_TRUE(meter().SetMeterData(&data));
    struct Step
    {
        const char* what;
        void (*change)(MeterData_s&);
        bool repaint;
    };
    const Step steps[] = {
        {"the same record again", [](MeterData_s&) {}, false},
        {"a channel not shown (12)", [](MeterData_s& d) { d.Ave[11] = d.Peak[11] = -1000; }, false},
        {"within the same whole dB", [](MeterData_s& d) { d.Ave[2] = -2099; }, false},
        {"a shown channel's average (AES bar)", [](MeterData_s& d) { d.Ave[2] = -1000; }, true},
        {"a shown channel's peak (marker)", [](MeterData_s& d) { d.Peak[5] = -1000; }, true},
        {"a pair not shown out of phase (11-12)", [](MeterData_s& d) { d.PhaseIndicator = 1u << 5; }, false},
        {"a shown pair out of phase (7-8)", [](MeterData_s& d) { d.PhaseIndicator |= 1u << 3; }, true},
    };
    for (const Step& step : steps) {
        step.change(data);
        EXPECT_EQ(meter().SetMeterData(&data), step.repaint) << step.what;
    }
}

TEST_F(AudioMeterTest, PhaseStripsFollowTheirPairBits)
{
    Configure(Clusters({4, 4}));
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -9900;
    data.PhaseIndicator = 0x2; // pair 2 (meters 3 and 4) out of phase
    EXPECT_TRUE(meter().SetMeterData(&data));
    host.show();
    const QImage image = Grab(&host);
    const int stripY = kBarBottom + 10 + 4;
    const int w = meter().ColumnWidth();
    EXPECT_TRUE(IsColour(image, 1 * w + 10, stripY, kOlive)) << Describe(image, 1 * w + 10, stripY).toStdString();
    EXPECT_TRUE(IsColour(image, 3 * w + 10, stripY, kRed)) << Describe(image, 3 * w + 10, stripY).toStdString();
    EXPECT_TRUE(IsColour(image, 4 * w + 10, stripY, kRed));
    EXPECT_TRUE(IsColour(image, 6 * w + 10, stripY, kOlive));
    // The first meter of a pair reaches 5 pixels further, over the gap.
    EXPECT_TRUE(IsColour(image, 4 * w - 1, stripY, kRed)) << Describe(image, 4 * w - 1, stripY).toStdString();
}

MeterData_s Levels(std::initializer_list<int> aveDb, std::initializer_list<int> peakDb, uint32_t phase)
{
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -9900;
    int i = 0;
    for (int v : aveDb)
        data.Ave[i++] = int16_t(v * 100);
    i = 0;
    for (int v : peakDb)
        data.Peak[i++] = int16_t(v * 100);
    data.PhaseIndicator = phase;
    return data;
}

TEST_F(AudioMeterTest, ScreenshotsOfEightAndSixteenMeters)
{
    Configure(Clusters({4, 4}));
    const MeterData_s eight = Levels({-40, -30, -25, -20, -12, -6, -3, -50}, {-30, -20, -15, -10, -6, -2, -1, -45}, 0x4);
    EXPECT_TRUE(meter().SetMeterData(&eight));
    host.show();
    const QImage image8 = Grab(&host);
    SaveScreenshot(image8, QStringLiteral("audio-meter-8-aes"));
    EXPECT_TRUE(IsColour(image8, 60, kBarBottom - 1, kGreen)); // every bar starts green

    Configure(Clusters({8, 8}));
    meter().SetMeterScale(SCALE_EBU);
    const MeterData_s sixteen = Levels({}, {-30, -24, -18, -14, -10, -8, -6, -20, -22, -18, -16, -12, -10, -9, -26, -40}, 0x10);
    EXPECT_TRUE(meter().SetMeterData(&sixteen));
    meter().ProcessMeterTouch(Inside(1), TOUCH_EVENT_TAP); // mute cluster 2: pink frame
    meter().ParseRotaryEvent(1);                           // highlight meter 2
    meter().SetLoudnessCluster(0);
    host.update();
    const QImage image16 = Grab(&host);
    SaveScreenshot(image16, QStringLiteral("audio-meter-16-ebu"));
    const ChannelCluster& muted = meter().Cluster(1);
    EXPECT_TRUE(IsColour(image16, (muted.miLeftX + muted.miRightX) / 2, muted.miTopY - 7, QColor(240, 16, 160)))
        << Describe(image16, (muted.miLeftX + muted.miRightX) / 2, muted.miTopY - 7).toStdString();
}


// --- Cluster names ----------------------------------------------------------------------------

// A configuration of clusters of these sizes carrying these names.
std::vector<DisplaySlotConfig_t> Named(std::initializer_list<int> sizes, const char* name)
{
    std::vector<DisplaySlotConfig_t> slotSet = Clusters(sizes);
    for (DisplaySlotConfig_t& slot : slotSet)
        std::snprintf(slot.ClusterName, sizeof slot.ClusterName, "%s %d", name, slot.ClusterId);
    return slotSet;
}

bool IsOrangeText(const QImage& image, int x, int y)
{
    // The label colour "Orange" (255, 128, 0), anti-aliased against black.
    const QColor c = PixelAt(image, x, y);
    return c.red() >= 96 && c.green() * 4 >= c.red() && c.green() * 3 <= c.red() * 2 && c.blue() <= 40;
}

// Rows of the column [x, x + width) that hold label pixels.
std::vector<bool> LabelRows(const QImage& image, int x, int width)
{
    std::vector<bool> rows(size_t(image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int i = x; i < x + width && !rows[size_t(y)]; ++i)
            rows[size_t(y)] = IsOrangeText(image, i, y);
    return rows;
}

// The runs of label rows, as "first-last" texts: a row without label
// pixels ends a run (no line crosses a name).
std::vector<std::string> RunsOf(const std::vector<bool>& rows)
{
    constexpr size_t kGap = 0;
    std::vector<std::string> runs;
    size_t y = 0;
    while (y < rows.size()) {
        if (!rows[y]) {
            ++y;
            continue;
        }
        size_t last = y;
        for (size_t next = y + 1; next < rows.size() && next <= last + kGap + 1; ++next)
            if (rows[next])
                last = next;
        runs.push_back(std::to_string(y) + "-" + std::to_string(last));
        y = last + 1;
    }
    return runs;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + " ";
    return all;
}

struct NameCase
{
    const char* view;
    std::initializer_list<int> sizes;
    const char* name; // each cluster's name is this followed by its id
};

const char* SideOf(const QRectF& box)
{
    return box.center().x() < 160 ? "left-hand" : "right-hand";
}

std::string BoxText(const QRectF& box)
{
    const QRect r = box.toAlignedRect();
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// What a name takes at a size: its widest letter, and the height of the
// stack of its characters, each as far below the last as the tallest
// letter plus the gap.
struct NameNeeds
{
    double widest = 0;
    double length = 0;
};

NameNeeds NeedsOf(const QString& name, int pixels, const QPaintDevice* device)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font, device);
    NameNeeds needs;
    double tallest = 0;
    for (QChar c : name) {
        const QRectF ink = c.isSpace() ? QRectF() : metrics.tightBoundingRect(QString(c));
        needs.widest = std::max(needs.widest, ink.width());
        tallest = std::max(tallest, ink.height());
    }
    needs.length = name.size() * (tallest + ChannelCluster::kNameGapPixels) - ChannelCluster::kNameGapPixels;
    return needs;
}

bool Holds(const QRectF& room, const NameNeeds& needs)
{
    return needs.widest <= room.width() && needs.length <= room.height();
}

// Each cluster name stands down the empty column after its cluster, one
// character under the other from the cluster's top, in the room its
// column leaves between the frames (NameRoom): whole, in the largest type
// from the designed one down to the readable floor at which it fits, and
// shrunk only where the next larger size would not fit; only a name the
// room cannot hold even at the floor gives way in the middle, keeping its
// start and end. Every letter stays in the room, a blank row apart from the
// next, and in the picture the capitals are one run of rows each.
TEST_F(AudioMeterTest, ClusterNamesStandWholeWhereTheirColumnHasRoom)
{
    const NameCase cases[] = {
        {"the demo preset: 8 meters in 4 pairs", {2, 2, 2, 2}, "Programme"},
        {"8 meters, 4 pairs, 15 characters", {2, 2, 2, 2}, "PROGRAMME LNG"},
        {"8 meters, 4 pairs, default names", {2, 2, 2, 2}, "Pair"},
        {"16 meters, 8 pairs", {2, 2, 2, 2, 2, 2, 2, 2}, "PROGRAMME"},
        {"16 meters, 8 pairs, the longest names", {2, 2, 2, 2, 2, 2, 2, 2}, "PROGRAMMES LNG"},
        {"16 meters, 8 pairs, short names", {2, 2, 2, 2, 2, 2, 2, 2}, "P"},
        {"16 meters in one cluster", {16}, "PROGRAMME"},
        {"16 meters, 2+6+8", {2, 6, 8}, "STEREO"},
        {"a single meter", {1}, "Mono"},
        {"2 meters", {2}, "PROGRAMME LNG"},
    };
    const int designed = PaintedFont(QFont(QStringLiteral("Helvetica")), &host).pixelSize();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.view);
        cMeterSoloState::GetInstance()->Reset();
        Configure(Named(c.sizes, c.name));
        host.show();
        const QImage image = Grab(&host);
        SaveScreenshot(image, QStringLiteral("audio-meter-names-%1").arg(QString(c.view).replace(' ', '-')));
        ASSERT_EQ(meter().NumClusters(), int(c.sizes.size()));
        for (int i = 0; i < meter().NumClusters(); ++i) {
            const ChannelCluster& cluster = meter().Cluster(i);
            SCOPED_TRACE(cluster.mName.toStdString());
            const QRectF room = meter().NameRoom(cluster);
            const ChannelCluster::VerticalName shown = cluster.FitName(&host, room);
            const int pixels = shown.font.pixelSize();
            EXPECT_GE(pixels, kReadablePixels);
            if (shown.text == cluster.mName) {
                EXPECT_TRUE(Holds(room, NeedsOf(cluster.mName, pixels, &host)));
                if (pixels < designed) {
                    EXPECT_FALSE(Holds(room, NeedsOf(cluster.mName, pixels + 1, &host))) << "shrunk with room";
                }
            } else {
                EXPECT_EQ(pixels, kReadablePixels);
                EXPECT_FALSE(Holds(room, NeedsOf(cluster.mName, kReadablePixels, &host))) << "elided with room";
                EXPECT_LT(shown.text.size(), cluster.mName.size());
                EXPECT_TRUE(shown.text.startsWith(cluster.mName.left(2))) << shown.text.toStdString();
                EXPECT_TRUE(shown.text.endsWith(cluster.mName.right(1))) << shown.text.toStdString();
            }
            // Every letter in the room, a blank row above the next one.
            const QFontMetricsF metrics(shown.font, &host);
            double lastBottom = room.top() - 1;
            for (int k = 0; k < shown.text.size(); ++k) {
                if (shown.text[k].isSpace())
                    continue;
                const QRectF ink = metrics.tightBoundingRect(QString(shown.text[k])).translated(shown.origins[k]);
                EXPECT_TRUE(room.contains(ink)) << "character " << k << " at " << BoxText(ink);
                EXPECT_GE(ink.top(), lastBottom + 1) << "character " << k;
                lastBottom = ink.bottom();
            }
            // On the screen: the name is there, and its capitals and digits
            // are one run of rows each (no dots above, nothing between).
            const std::vector<bool> rows = LabelRows(image, meter().NameColumnX(cluster), meter().ColumnWidth());
            EXPECT_GT(std::count(rows.begin(), rows.end(), true), 0);
            if (shown.text == cluster.mName && cluster.mName == cluster.mName.toUpper()) {
                const std::vector<std::string> runs = RunsOf(rows);
                EXPECT_EQ(int(runs.size()), int(cluster.mName.size() - cluster.mName.count(' '))) << Joined(runs);
            }
        }
    }
}

// --- Cluster names beside the scale texts and the bars ------------------------------------------

struct ClearCase
{
    const char* layout;
    std::initializer_list<int> sizes;
    const char* name; // each cluster's name is this followed by its id
    bool rightTexts;  // the scale's texts are also drawn after the lines' right end
};

// Every cluster name, as the widget paints it at its real size with its
// real fonts, keeps at least a blank pixel to every scale text (the marks'
// texts at both ends of the scale lines), to every other text and to every
// bar, peak marker and phase strip, for every scale: the last cluster's
// name column can lie where the right-hand scale texts are drawn. Every
// mark's text is still shown left of the lines, and after their right end
// too where no name stands there. Where things land is recorded from the
// paint itself (texts in the cluster label colour are the names), with bars
// at full scale so they fill their columns.
TEST_F(AudioMeterTest, ClusterNamesKeepClearOfTheScaleTextsAndTheBars)
{
    const ClearCase cases[] = {
        {"8 meters in 4 pairs", {2, 2, 2, 2}, "Pair", false},
        {"8 meters in 4 pairs", {2, 2, 2, 2}, "P", false},
        {"8 meters in 4 pairs", {2, 2, 2, 2}, "PGM", false},
        {"16 meters in 8 pairs", {2, 2, 2, 2, 2, 2, 2, 2}, "Pair", false},
        {"16 meters in 8 pairs", {2, 2, 2, 2, 2, 2, 2, 2}, "PROGRAMME", false},
        {"16 meters in one cluster", {16}, "PGM", false},
        {"7 meters, the last cluster a single meter", {2, 2, 2, 1}, "Pair", false},
        {"15 meters, the last cluster a single meter", {2, 2, 2, 2, 2, 2, 2, 1}, "PGM", false},
        {"a single meter", {1}, "MONO", false},
        {"10 meters in 5 pairs", {2, 2, 2, 2, 2}, "Pair", true},
        {"9 meters, the last cluster a single meter", {2, 2, 2, 2, 1}, "PGM", true},
    };
    const eScales scales[] = {SCALE_EBU, SCALE_AES, SCALE_DIN,    SCALE_BBC,
                              SCALE_VU,  SCALE_EXTVU, SCALE_NORDIC, SCALE_AES_ALT};
    const MeterData_s full = Levels({20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
                                    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 0);
    host.show();
    for (const ClearCase& c : cases) {
        for (eScales scale : scales) {
            const std::string where = std::string(c.layout) + ", names \"" + c.name + " n\", scale " +
                                      std::to_string(int(scale));
            SCOPED_TRACE(where);
            cMeterSoloState::GetInstance()->Reset();
            Configure(Named(c.sizes, c.name));
            meter().SetMeterScale(scale);
            (void)meter().SetMeterData(&full);
            cPaintRecorder drawn(host.size(), host.logicalDpiX(), host.logicalDpiY());
            {
                QPainter painter(&drawn);
                meter().UpdateDisplayContent(&painter);
            }
            int16_t marks = 0;
            const ScaleMark_t* mark = meter().Tables().GetScales(&marks);
            ASSERT_NE(mark, nullptr);
            const QColor nameColour = meter().Cluster(0).mLabelColour;
            // The scale's texts stand below the header band (the headers'
            // channel numbers can read like a mark's text).
            constexpr int kBandBottom = MeterHeaderLayout::kTop + MeterHeaderLayout::kHeight;
            std::vector<DrawnText> names;
            std::vector<DrawnText> others;
            int scaleTexts[2] = {0, 0}; // left, right
            for (const DrawnText& text : drawn.Texts()) {
                if (text.colour == nameColour) {
                    names.push_back(text);
                    continue;
                }
                others.push_back(text);
                for (int i = 0; i < marks; ++i)
                    scaleTexts[text.ink.center().x() < 160 ? 0 : 1] +=
                        text.text == QString::fromLatin1(mark[i].Text) && text.ink.top() >= kBandBottom;
            }
            EXPECT_EQ(scaleTexts[0], marks);
            EXPECT_EQ(scaleTexts[1], c.rightTexts ? marks : 0);
            ASSERT_GE(names.size(), c.sizes.size());
            const QRectF display(0, 0, host.width(), host.height());
            for (const DrawnText& character : names) {
                // The character belongs to the last cluster whose name box
                // starts left of it.
                int owner = 0;
                const double x = character.ink.center().x();
                while (owner + 1 < meter().NumClusters() && x >= meter().Cluster(owner + 1).miX)
                    ++owner;
                const std::string what = "name \"" + meter().Cluster(owner).mName.toStdString() + "\" character '" +
                                         character.text.toStdString() + "' at " + BoxText(character.ink);
                EXPECT_TRUE(display.contains(character.ink)) << what << " leaves the display";
                const QRectF apart = character.ink.adjusted(-1, -1, 1, 1);
                for (const DrawnText& other : others)
                    EXPECT_FALSE(apart.intersects(other.ink))
                        << what << " meets the " << SideOf(other.ink) << " text \"" << other.text.toStdString()
                        << "\" at " << BoxText(other.ink);
                for (const QRectF& fill : drawn.Fills())
                    EXPECT_FALSE(apart.intersects(fill)) << what << " meets a bar at " << BoxText(fill);
            }
        }
    }
}

// --- Every painted text at the unit's resolutions -------------------------------------------

struct PaintedCase
{
    const char* layout;
    std::vector<DisplaySlotConfig_t> slotSet;
};

// Routes that give every mark: arrows, the centre mark, the square and a
// meter without channel number.
std::vector<DisplaySlotConfig_t> Routed(std::vector<DisplaySlotConfig_t> slotSet)
{
    static const char* const routes[] = {"Left", "Right", "Center", "LeftSurround", "Left", "Right", "Left", "Right"};
    for (size_t i = 0; i < slotSet.size(); ++i)
        std::snprintf(slotSet[i].ChanRoute, sizeof slotSet[i].ChanRoute, "%s", routes[i % 8]);
    if (slotSet.size() > 6)
        slotSet[6].ChannelNumber = 0;
    return slotSet;
}

// The detection states of the meter displays' Dolby detection: a Dolby pair
// ("Zoomable"), a replaced pair, Dolby on its own and PCM (route marks).
constexpr uint8_t kDetected[16] = {7, 7, 5, 5, 4, 4, 6, 6, 5, 5, 5, 5, 7, 7, 5, 5};

// Every text the meter paints (cluster names, scale texts, headers on their
// marks) whole, readable and clear of the bars, marks, frames, lines and
// other texts (PaintedTextCheck.h), painted as the screen would be at the
// unit's 100 dpi and at 72 dpi: with one, two, eight, ten and sixteen
// meters, on every scale, as started (channel numbers) and with the
// detection's marks, full bars, a muted cluster's frame, the loudness
// bracket over the first cluster and the focus frame on the first meter.
TEST_F(AudioMeterTest, EveryPaintedTextIsWholeReadableAndClearAtTheUnitsResolutions)
{
    const PaintedCase cases[] = {
        {"a single meter", Named({1}, "Mono")},
        {"two single meters", Named({1, 1}, "Mono")},
        {"8 meters in 4 pairs", Routed(Named({2, 2, 2, 2}, "Programme"))},
        {"8 meters in 2 clusters", Routed(Named({4, 4}, "PGM"))},
        {"10 meters, 5.1 and two pairs", Routed(Named({6, 2, 2}, "Downmix"))},
        {"16 meters in 8 pairs", Routed(Named({2, 2, 2, 2, 2, 2, 2, 2}, "Programme"))},
        {"16 meters in one cluster", Routed(Named({16}, "PROGRAMME LNG"))},
    };
    const eScales scales[] = {SCALE_EBU, SCALE_AES, SCALE_DIN,    SCALE_BBC,
                              SCALE_VU,  SCALE_EXTVU, SCALE_NORDIC, SCALE_AES_ALT};
    const MeterData_s full = Levels({20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
                                    {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 0x55);
    uint8_t asStarted[16];
    std::fill(std::begin(asStarted), std::end(asStarted), uint8_t(DOLBY_STATE_NONE));
    QString found;
    for (const PaintedCase& c : cases) {
        for (const uint8_t* states : {static_cast<const uint8_t*>(asStarted), kDetected}) {
            for (eScales scale : scales) {
                cMeterSoloState::GetInstance()->Reset();
                Configure(c.slotSet);
                meter().SetMeterScale(scale);
                meter().SetDolbyDetectInfo(states, 0);
                (void)meter().SetMeterData(&full);
                meter().ProcessMeterTouch(Inside(meter().NumClusters() - 1), TOUCH_EVENT_TAP);
                meter().ParseRotaryEvent(1);
                meter().SetLoudnessCluster(0);
                for (int dpi : {100, 72}) {
                    cPaintRecorder drawn(host.size(), dpi, dpi);
                    {
                        // As the pages paint it: on black.
                        QPainter painter(&drawn);
                        painter.fillRect(QRect(QPoint(), host.size()), Qt::black);
                        meter().UpdateDisplayContent(&painter);
                    }
                    const QString state = QStringLiteral("%1, %2, scale %3, %4 dpi")
                                              .arg(QString::fromLatin1(c.layout),
                                                   states == asStarted ? QStringLiteral("as started")
                                                                       : QStringLiteral("detected marks"))
                                              .arg(int(scale))
                                              .arg(dpi);
                    found += Describe(state, MisfitPaintedTexts(drawn, QStringLiteral("meter")));
                }
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.count(QLatin1Char('\n')) << " misfits:\n" << found.toStdString();
}

} // namespace
