// The audio meter page of each display: which meters a configuration gives
// the left, right and display-less instance; meter data reaching the right
// meters at the right height (pixel probes on the AES scale); what the page
// publishes for the operator's touches and what it does, without publishing,
// with the other display's messages; loudness, volume, labels and the Dolby
// pair zoom. Screenshots of both displays with 8 and 16 meters and the
// loudness bracket.

#include "barview/PageAudioMeter.h"

#include "BarviewTestSupport.h"
#include "FpMessagingTest.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "LoudnessRecords.h"
#include "MeterData.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "ScaleInfo.h"
#include "Singleton.h"
#include "SingletonGlobal.h"
#include "UnitRecords.h"
#include "DolbyDecoderSettings.h"
#include "meters/AudioMeter.h"
#include "meters/CompositeMeter.h"
#include "meters/MeterSoloState.h"
#include "widgets/ButtonMain.h"
#include "style/SystemColor.h"
#include "widgets/BalanceSlider.h"
#include "widgets/TextFit.h"
#include "widgets/VolumeSlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace fptest;
using barview::cPageAudioMeter;
using barviewtest::kBarBottom;
using barviewtest::LitRunUp;
using barviewtest::MuteRange;

namespace {

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 221, 51);

enum Display { kNone, kLeft, kRight };

// Counts the events of one type that reach the watched object.
class cEventCounter : public QObject
{
public:
    cEventCounter(QEvent::Type type, int* count) : mType(type), mpCount(count) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == mType)
            ++*mpCount;
        return false;
    }

private:
    QEvent::Type mType;
    int* mpCount;
};

const char* NameOf(Display display)
{
    switch (display) {
    case kLeft:
        return "LeftMeterDisplay";
    case kRight:
        return "RightMeterDisplay";
    default:
        return "";
    }
}

DisplaySlotConfig_t Slot(int meter, const char* cluster, int clusterId)
{
    DisplaySlotConfig_t s{};
    s.DisplayNumber = uint8_t(meter);
    std::strncpy(s.ClusterName, cluster, sizeof s.ClusterName - 1);
    s.ClusterId = uint8_t(clusterId);
    std::strncpy(s.ChanRoute, meter % 2 ? "Left" : "Right", sizeof s.ChanRoute - 1);
    s.ChannelNumber = uint8_t(meter);
    return s;
}

// `count` slots in pairs "P1", "P2" ...
std::vector<DisplaySlotConfig_t> Pairs(int count)
{
    static const char* const names[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    std::vector<DisplaySlotConfig_t> slotSet;
    for (int n = 1; n <= count; ++n)
        slotSet.push_back(Slot(n, names[(n - 1) / 2], (n + 1) / 2));
    return slotSet;
}

// One cluster of all 16 channels: it lies on both displays.
std::vector<DisplaySlotConfig_t> OneCluster()
{
    std::vector<DisplaySlotConfig_t> slotSet;
    for (int n = 1; n <= 16; ++n)
        slotSet.push_back(Slot(n, "Main", 1));
    return slotSet;
}

MeterData_s Silence()
{
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = -9900;
    return data;
}

struct KnobRow
{
    Display display;
    int channel;      // the soloed channel's index, 0..15
    const char* range; // "StartIndex" .. "EndIndex" of this display
    bool gainOnSolo;  // the solo's gain goes out with DoPublish false
};

struct DolbyPairRow
{
    Display display;
    int firstChannel; // the pair's first channel index
    int pair;
};

class PageAudioMeterTest : public cFpMessagingTest
{
protected:
    void TearDown() override
    {
        mPage.reset();
        SingletonRegistry::ResetAll();
        cFpMessagingTest::TearDown();
    }

    cPageAudioMeter& Make(Display display, bool publish = true)
    {
        cMeterSoloState::GetInstance()->Reset();
        cSingletonGlobal::DeleteInstance(); // its first call decides the display
        (void)cSingletonGlobal::GetInstance(QString::fromLatin1(NameOf(display)), 5);
        mPage = std::make_unique<cPageAudioMeter>();
        if (publish) {
            const char* endpoint = display == kRight ? mqnames::kBarviewRightPub : mqnames::kBarviewLeftPub;
            EXPECT_TRUE(mHarness.Start(endpoint));
            mPage->SetPublisher(&mHarness.publisher);
        }
        return *mPage;
    }

    void Configure(std::vector<DisplaySlotConfig_t> slotSet)
    {
        mSlots = std::move(slotSet);
        mPage->sltSetChanConfig(uint8_t(mSlots.size()), mSlots.data(), false);
    }

    std::vector<int> Shown() const
    {
        std::vector<int> numbers;
        for (int k = 0; k < cAudioMeter::kColumns; ++k) {
            const int n = mPage->Meter()->ColumnMeterNumber(k);
            if (n != 0)
                numbers.push_back(n);
        }
        return numbers;
    }

    int ColumnX(int meter) const { return barviewtest::ColumnX(*mPage->Meter(), meter); }

    struct RecordedMessage
    {
        std::string topic;
        std::string body;
        bool operator==(const RecordedMessage& o) const { return topic == o.topic && body == o.body; }
        friend void PrintTo(const RecordedMessage& m, std::ostream* os) { *os << m.topic << " " << m.body; }
    };

    // Messages published after the last one taken, until `quiet` passes
    // without one.
    // What the page published: the first message within `first` (a loaded
    // machine may take a while to carry it), then every one that follows
    // before `quiet` passes without another.
    std::vector<RecordedMessage> Drain(Ms first = Ms(5000), Ms quiet = Ms(400))
    {
        std::vector<RecordedMessage> messages;
        for (auto m = mHarness.Next(first); m; m = mHarness.Next(quiet)) {
            EXPECT_TRUE(m->formOk) << m->topic << " " << m->body << ": " << m->formWhy;
            messages.push_back({m->topic, m->body});
        }
        return messages;
    }
    // True when the page publishes nothing within the quiet time.
    bool NothingPublished() { return Drain(Ms(400)).empty(); }
    // Lets what the page has published so far go.
    void Discard() { (void)Drain(Ms(400)); }

    static std::vector<std::string> Topics(const std::vector<RecordedMessage>& messages)
    {
        std::vector<std::string> topics;
        for (const auto& m : messages)
            topics.push_back(m.topic);
        return topics;
    }

    void Tap(const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(mPage.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(mPage.get(), &release);
    }

    static RotaryEncEvent_t Knob(int countChange, int switchChange = 0)
    {
        RotaryEncEvent_t e{};
        e.CountChange = int16_t(countChange);
        e.SwitchChange = int16_t(switchChange);
        return e;
    }
    void RightKnob(int countChange, int switchChange = 0)
    {
        RotaryEncEvent_t e = Knob(countChange, switchChange);
        mPage->sltRightBottomRotEncEvt(&e);
    }
    void LeftKnob(int countChange, int switchChange = 0)
    {
        RotaryEncEvent_t e = Knob(countChange, switchChange);
        mPage->sltLeftBottomRotEncEvt(&e);
    }
    void DecoderRunning()
    {
        DolbyDecoderSettings_s settings{};
        settings.IsDDModulePresent = true;
        std::strcpy(settings.DDModStatus, "Okay");
        mPage->sltSetDolbyDecoderSettings(&settings);
    }

    QPoint InsideCluster(int index) const
    {
        const ChannelCluster& c = mPage->Meter()->Cluster(index);
        return QPoint((c.miLeftX + c.miRightX) / 2, (c.miTopY + c.miBottomY) / 2);
    }

    void CheckKnobs(const KnobRow& row);
    void CheckDolbyPair(const DolbyPairRow& row);

    std::unique_ptr<cPageAudioMeter> mPage;
    std::vector<DisplaySlotConfig_t> mSlots;
    cPublisherHarness mHarness;
};

// --- Configuration -> layout ---------------------------------------------------

struct LayoutRow
{
    Display display;
    int channels;
    std::vector<int> meters;
};

TEST_F(PageAudioMeterTest, EachDisplayShowsItsHalfOfTheChannels)
{
    const LayoutRow rows[] = {
        {kLeft, 16, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kRight, 16, {9, 10, 11, 12, 13, 14, 15, 16}},
        {kNone, 16, {9, 10, 11, 12, 13, 14, 15, 16}},
        {kLeft, 12, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kRight, 12, {9, 10, 11, 12}},
        // Six channels: all on the left, none on the right.
        {kLeft, 6, {1, 2, 3, 4, 5, 6}},
        {kRight, 6, {}},
        {kNone, 6, {}},
    };
    for (const LayoutRow& row : rows) {
        Make(row.display, false);
        Configure(Pairs(row.channels));
        EXPECT_EQ(Shown(), row.meters) << NameOf(row.display) << " " << row.channels;
        EXPECT_EQ(mPage->ChannelCount(), row.channels);
    }
}

TEST_F(PageAudioMeterTest, TheDefaultConfigurationIsEightPairs)
{
    Make(kLeft, false);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mPage->Meter()->NumClusters(), 4);
    EXPECT_EQ(mPage->Meter()->Cluster(0).mName, QStringLiteral("Pair 1"));
    EXPECT_EQ(mPage->Meter()->Cluster(3).mName, QStringLiteral("Pair 4"));
    EXPECT_FALSE(mPage->IsLoudnessMode());
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("No Source or Presets"));
    Make(kRight, false);
    EXPECT_EQ(Shown(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(mPage->Meter()->Cluster(0).mName, QStringLiteral("Pair 5"));
}

TEST_F(PageAudioMeterTest, LabelAndLoudnessButtonsByDisplay)
{
    struct
    {
        Display display;
        QRect label;
        bool labelShown;
        bool buttonsShown;
    } rows[] = {
        {kLeft, QRect(71, 0, 178, 25), true, false},
        {kRight, QRect(211, 0, 138, 25), false, true},
        // Without a display: split as the right, labelled as the left.
        {kNone, QRect(211, 0, 138, 25), true, false},
    };
    for (const auto& row : rows) {
        Make(row.display, false);
        Configure(Pairs(16));
        EXPECT_EQ(mPage->SourceLabel()->geometry(), row.label) << NameOf(row.display);
        EXPECT_EQ(!mPage->SourceLabel()->isHidden(), row.labelShown) << NameOf(row.display);
        EXPECT_EQ(!mPage->LoudnessButton()->isHidden(), row.buttonsShown) << NameOf(row.display);
        EXPECT_EQ(!mPage->SecondLoudnessButton()->isHidden(), row.buttonsShown) << NameOf(row.display);
    }
}

TEST_F(PageAudioMeterTest, MeterSetAndMeterCountRebuildWithoutSplitting)
{
    Make(kLeft, false);
    Configure(Pairs(16));
    mPage->sltSetSourceMeterSetNum(1, false); // kept for the next rebuild
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    mPage->sltSetNumMeters(8); // resets the offset
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    mPage->sltSetSourceMeterSetNum(1, true);
    EXPECT_EQ(Shown(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));
    mPage->sltSetNumMeters(16);
    EXPECT_EQ(Shown().size(), 16u);
    // Unit settings never choose eight meters in this program.
    UnitSettings_s settings{};
    settings.EightMetersMode = 1;
    mPage->sltSetUnitSettings(&settings, 999);
    EXPECT_EQ(mPage->MetersToShow(), 16);
}

// --- Meter data -> levels ---------------------------------------------------------

TEST_F(PageAudioMeterTest, ALevelOnChannelNineShowsOnTheRightDisplaysFirstMeter)
{
    Make(kRight, false);
    Configure(Pairs(16));
    mPage->show();
    MeterData_s data = Silence();
    data.Ave[8] = -2000; // channel 9 at -20 dBFS: row 44 of the AES scale
    data.Ave[12] = -3000; // channel 13 at -30 dBFS: row 74
    mPage->sltPullMeterData(&data);
    const QImage image = Grab(mPage.get());
    const int x9 = ColumnX(9);
    const int x13 = ColumnX(13);
    ASSERT_GT(x9, 0);
    // The AES scale's 157 rows end at the bar bottom: -20 dB stands 157 - 44
    // = 113 rows above it, -30 dB 157 - 74 = 83; green up to -30 dB, yellow
    // above. (The scale's grey lines cross the bars.)
    EXPECT_EQ(LitRunUp(image, x9), 113) << Describe(image, x9, kBarBottom - 113).toStdString();
    EXPECT_TRUE(IsColour(image, x9, kBarBottom - 100, kYellow)) << Describe(image, x9, kBarBottom - 100).toStdString();
    EXPECT_TRUE(IsColour(image, x9, kBarBottom - 50, kGreen));
    EXPECT_EQ(LitRunUp(image, x13), 83);
    // No signal: the AES bar stays at its bottom rows.
    for (int meter : {10, 11, 12, 14, 15, 16})
        EXPECT_LE(LitRunUp(image, ColumnX(meter)), 2) << meter;
    SaveScreenshot(image, QStringLiteral("barview-right-levels"));

    // The left display takes channels 1..8 of the same record: nothing lit.
    Make(kLeft, false);
    Configure(Pairs(16));
    mPage->show();
    mPage->sltPullMeterData(&data);
    const QImage left = Grab(mPage.get());
    for (int meter = 1; meter <= 8; ++meter)
        EXPECT_LE(LitRunUp(left, ColumnX(meter)), 2) << meter;
}

// Meter data arrives up to 25 times a second; a record that leaves every
// shown bar where it stands (silence, a steady tone) must not repaint the
// page.
TEST_F(PageAudioMeterTest, UnchangedLevelsDoNotRepaintThePage)
{
    Make(kLeft, false);
    Configure(Pairs(16));
    mPage->show();
    int paints = 0;
    cEventCounter counter(QEvent::Paint, &paints);
    mPage->installEventFilter(&counter);
    MeterData_s data = Silence();
    data.Ave[0] = -2000;
    mPage->sltPullMeterData(&data);
    QCoreApplication::processEvents();
    const int afterFirst = paints;
    EXPECT_GT(afterFirst, 0);
    for (int i = 0; i < 5; ++i) {
        mPage->sltPullMeterData(&data);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints, afterFirst);
    data.Ave[0] = -1000;
    mPage->sltPullMeterData(&data);
    QCoreApplication::processEvents();
    EXPECT_GT(paints, afterFirst);
}

TEST_F(PageAudioMeterTest, MeterDataIsDroppedWhileThePageIsHidden)
{
    Make(kRight, false);
    Configure(Pairs(16));
    MeterData_s data = Silence();
    data.Ave[8] = -2000;
    mPage->sltPullMeterData(&data); // never shown: hidden
    mPage->show();
    const QImage image = Grab(mPage.get());
    EXPECT_LE(LitRunUp(image, ColumnX(9)), 2);
}

// --- Touches, and the other display's messages -> state --------------------------

TEST_F(PageAudioMeterTest, ATapMutesTheClusterAndTellsTheOtherDisplayOnce)
{
    Make(kLeft);
    Configure(OneCluster());
    Discard();
    mPage->show();
    Tap(InsideCluster(0));
    const auto messages = Drain();
    ASSERT_EQ(Topics(messages), (std::vector<std::string>{"SoloCluster", "FpReqMuteSettings"}));
    EXPECT_EQ(messages[0].body, R"({"ClusterId":1,"ClusterSolo":false})");
    // The left display's half of the mutes, indices 0 to 8, all muted.
    EXPECT_EQ(MuteRange(messages[1].body), "11111111 0..8");
}

TEST_F(PageAudioMeterTest, TheOtherDisplaysClusterSoloIsAppliedNotEchoed)
{
    Make(kRight);
    Configure(OneCluster());
    Discard();
    mPage->sltUpdateSoloCluster(1, false); // the left display muted cluster 1
    const auto messages = Drain();
    // Only this display's own half of the mutes goes out: no "SoloCluster".
    ASSERT_EQ(Topics(messages), (std::vector<std::string>{"FpReqMuteSettings"}));
    EXPECT_EQ(MuteRange(messages[0].body), "11111111 8..16");
    mPage->sltUpdateSoloChannel(9, true);
    EXPECT_TRUE(mPage->IsChannelSoloActive());
    EXPECT_EQ(Topics(Drain()), (std::vector<std::string>{"FpReqMuteSettings"}));
    mPage->sltSetLoudnessMode(true);
    EXPECT_TRUE(mPage->IsLoudnessMode());
    EXPECT_FALSE(mPage->IsLoudnessTimerRunning());
    EXPECT_FALSE(mPage->LoudnessButton()->isChecked());
    mPage->sltUpdateLoudnessCluster(1);
    mPage->sltUpdateChannelGainFlag(true, 3);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(PageAudioMeterTest, ARightDisplayOfSixChannelsPublishesAnEmptyRange)
{
    Make(kRight);
    Configure(Pairs(6));
    Discard();
    mPage->sltUpdateSoloCluster(1, false);
    const auto messages = Drain();
    ASSERT_EQ(Topics(messages), (std::vector<std::string>{"FpReqMuteSettings"}));
    EXPECT_EQ(MuteRange(messages[0].body), " 8..8");
}

TEST_F(PageAudioMeterTest, AHeldTouchSolosOnceAndItsReleaseIsNoTap)
{
    Make(kLeft);
    Configure(Pairs(16));
    Discard();
    mPage->show();
    const QPoint at = InsideCluster(1);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mPage.get(), &press);
    ASSERT_TRUE(WaitWithEvents([&] { return mHarness.recorder.Count("SoloCluster") > 0; }, Ms(3000)));
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mPage.get(), &release);
    const auto messages = Drain();
    ASSERT_EQ(mHarness.recorder.Count("SoloCluster"), 1u);
    const auto solo = mHarness.recorder.WaitFor("SoloCluster", Ms(0));
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->body, R"({"ClusterId":2,"ClusterSolo":true})");
    // Pair 2 alone is heard.
    for (const auto& m : messages) {
        if (m.topic == "FpReqMuteSettings") {
            EXPECT_EQ(MuteRange(m.body), "11001111 0..8");
        }
    }
}

// --- Loudness -------------------------------------------------------------------------

TEST_F(PageAudioMeterTest, LoudnessLabelAndReading)
{
    Make(kRight, false);
    Configure(Pairs(16));
    mPage->show();
    LoudnessConfig_t config{};
    std::strcpy(config.LoudnessStandard, "EBU R128 (+18)");
    std::strcpy(config.LoudnessWindow, "Short Term");
    mPage->sltSetLoudnessConfig(&config);
    EXPECT_EQ(mPage->LoudnessLabel(), QStringLiteral("LUFS-ST"));
    LoudnessRawData_t data{};
    data.Momentary = -180;
    data.ShortTerm = -231;
    data.Integrated = -240;
    mPage->sltSetLoudnessData(&data);
    EXPECT_EQ(mPage->LoudnessButton()->text(), QStringLiteral("LUFS-ST : -23.1 "));
    // Another standard keeps the unit; an unknown window keeps the label.
    std::strcpy(config.LoudnessStandard, "ITU BS1770-3");
    std::strcpy(config.LoudnessWindow, "Momentary");
    mPage->sltSetLoudnessConfig(&config);
    EXPECT_EQ(mPage->LoudnessLabel(), QStringLiteral("LKFS-M"));
    std::strcpy(config.LoudnessStandard, "ATSC");
    std::strcpy(config.LoudnessWindow, "Sliding");
    mPage->sltSetLoudnessConfig(&config);
    EXPECT_EQ(mPage->LoudnessLabel(), QStringLiteral("LKFS-M"));
    EXPECT_EQ(mPage->LoudnessWindow(), 0);
}

// Every label with the widest readings stays inside the button, between
// its borders: the whole text is shown, in type no larger than the given.
TEST_F(PageAudioMeterTest, TheLoudnessReadingFitsItsButton)
{
    Make(kRight, false);
    Configure(Pairs(16));
    mPage->show();
    const struct { const char* standard; const char* window; int16_t reading; } cases[] = {
        {"ITU BS1770-3", "Momentary", -205}, {"EBU R128 (+18)", "Short Term", -231},
        {"ATSC", "Integrated", -999}, {"EBU R128 (+18)", "Integrated", -12}};
    for (const auto& c : cases) {
        LoudnessConfig_t config{};
        std::strcpy(config.LoudnessStandard, c.standard);
        std::strcpy(config.LoudnessWindow, c.window);
        mPage->sltSetLoudnessConfig(&config);
        LoudnessRawData_t data{};
        data.Momentary = data.ShortTerm = data.Integrated = c.reading;
        mPage->sltSetLoudnessData(&data);
        const QPushButton* button = mPage->LoudnessButton();
        const int width = QFontMetrics(button->font()).horizontalAdvance(button->text());
        EXPECT_LE(width, button->width() - 6) << button->text().toStdString();
        EXPECT_LE(QFontInfo(button->font()).pointSize(), 16);
        EXPECT_GE(QFontInfo(button->font()).pixelSize(), kReadablePixels) << button->text().toStdString();
    }
}

TEST_F(PageAudioMeterTest, TheLoudnessButtonTogglesTheModeForBothDisplays)
{
    Make(kRight);
    Configure(Pairs(16));
    Discard();
    mPage->show();
    mPage->LoudnessButton()->click();
    EXPECT_TRUE(mPage->IsLoudnessMode());
    EXPECT_TRUE(mPage->IsLoudnessTimerRunning());
    EXPECT_TRUE(mPage->LoudnessButton()->isChecked());
    auto messages = Drain();
    ASSERT_EQ(Topics(messages), (std::vector<std::string>{"EventLoudnessCluster"}));
    EXPECT_EQ(messages[0].body, R"({"LoudnessActivate":true})");
    SaveScreenshot(mPage.get(), QStringLiteral("barview-right-loudness-bracket"));
    // The fifteen seconds end it as a second click does.
    mPage->sltResetLoudness();
    EXPECT_FALSE(mPage->IsLoudnessMode());
    messages = Drain();
    ASSERT_EQ(Topics(messages), (std::vector<std::string>{"EventLoudnessCluster"}));
    EXPECT_EQ(messages[0].body, R"({"LoudnessActivate":false})");
}

// The reset timer (shortened here) belongs to a loudness mode: whatever
// ends the mode stops it, so it never sends a second "off" that ends a mode
// the other display turned on afterwards.
TEST_F(PageAudioMeterTest, TheLoudnessTimerNeverEndsALaterMode)
{
    constexpr int kShortMs = 100;
    Make(kRight);
    Configure(Pairs(16));
    mPage->SetLoudnessResetMs(kShortMs);
    mPage->show();
    Discard();
    const auto timerDone = [&] {
        return WaitWithEvents([&] { return !mPage->IsLoudnessTimerRunning(); }, Ms(5000));
    };
    // Its own mode: ended by the timer after the interval.
    mPage->LoudnessButton()->click();
    ASSERT_TRUE(timerDone());
    EXPECT_FALSE(mPage->IsLoudnessMode());
    EXPECT_EQ(Drain(), (std::vector<RecordedMessage>{{"EventLoudnessCluster", R"({"LoudnessActivate":true})"},
                                                     {"EventLoudnessCluster", R"({"LoudnessActivate":false})"}}));

    const struct
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
    } ways[] = {
        {"a touch in the other display's mode, then a new channel configuration",
         [&] {
             mPage->sltSetLoudnessMode(true);
             Tap(QPoint(2, 230));
         },
         [&] { Configure(Pairs(16)); }},
        {"a click, then a new channel configuration", [&] { mPage->LoudnessButton()->click(); },
         [&] { Configure(Pairs(12)); }},
        {"a click, then a second click", [&] { mPage->LoudnessButton()->click(); },
         [&] { mPage->LoudnessButton()->click(); }},
        {"a click, then the other display ends it", [&] { mPage->LoudnessButton()->click(); },
         [&] { mPage->sltSetLoudnessMode(false); }},
    };
    for (const auto& way : ways) {
        way.start();
        ASSERT_TRUE(mPage->IsLoudnessMode()) << way.name;
        ASSERT_TRUE(mPage->IsLoudnessTimerRunning()) << way.name;
        way.end();
        EXPECT_FALSE(mPage->IsLoudnessMode()) << way.name;
        Discard();
        // The other display turns loudness on; this display's old timer
        // has nothing to end.
        mPage->sltSetLoudnessMode(true);
        ASSERT_TRUE(timerDone()) << way.name;
        EXPECT_TRUE(NothingPublished()) << way.name;
        EXPECT_TRUE(mPage->IsLoudnessMode()) << way.name;
        mPage->sltSetLoudnessMode(false);
    }
}

// --- Encoders --------------------------------------------------------------------------

// The focus knob (right bottom) moves the highlight and solos the channel
// under it; the value knob (left bottom) then edits that channel's gain or
// speaker route, its push switching between them. What each display
// publishes, with its half of the channels. The meter widget names a meter
// by its column: with eight meters the first stands in column 1, so the
// second meter of a display is column 2; the route array holds the types
// of the display's own meters.

std::string Gains(int channel, int gain)
{
    std::string text = "[";
    for (int i = 0; i < 16; ++i)
        text += (i ? "," : "") + std::to_string(i == channel ? gain : 0);
    return text + "]";
}

std::string Routes(int channel, int type)
{
    const int first = channel < 8 ? 0 : 8;
    std::string text = "[";
    for (int i = 0; i < 16; ++i) {
        const int own = i < first || i >= first + 8 ? 0 : (i % 2 == 0 ? 1 : 2);
        text += (i ? "," : "") + std::to_string(i == channel ? type : own);
    }
    return text + "]";
}

void PageAudioMeterTest::CheckKnobs(const KnobRow& row)
{
    {
        SCOPED_TRACE(NameOf(row.display));
        Make(row.display);
        Configure(Pairs(16));
        mPage->show();
        Discard();
        const std::string meter = R"("MeterNumber":2)"; // the second meter's column
        // A turn only moves the highlight; the value knob does nothing
        // without a soloed channel.
        RightKnob(1);
        LeftKnob(1);
        EXPECT_TRUE(NothingPublished());
        EXPECT_FALSE(mPage->IsChannelSoloActive());

        // A push solos the highlighted channel: the second of the display.
        RightKnob(0, 2);
        std::vector<RecordedMessage> expected{{"SoloChannel", R"({"ChannelId":2,"ChannelSolo":true})"}};
        if (row.gainOnSolo)
            expected.push_back({"FpChannelGainDb", R"({"ChannelGain":)" + Gains(row.channel, 0) + "," + row.range +
                                                       "," + meter + R"(,"ChannelGainDB":0,"DoPublish":false})"});
        auto messages = Drain();
        ASSERT_EQ(messages.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(messages[i], expected[i]);
        EXPECT_EQ(messages.back().topic, "FpReqMuteSettings");
        EXPECT_EQ(MuteRange(messages.back().body), std::string("10111111 ") + (row.display == kLeft ? "0..8" : "8..16"));
        EXPECT_TRUE(mPage->IsChannelSoloActive());

        // Gain mode: one step up.
        LeftKnob(1);
        EXPECT_EQ(Drain(), (std::vector<RecordedMessage>{
                               {"FpChannelGainDb", R"({"ChannelGain":)" + Gains(row.channel, 1) + "," + row.range + "," +
                                                       meter + R"(,"ChannelGainDB":1,"DoPublish":true})"}}));
        if (row.display == kLeft) {
            EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("Channel Gain  1 dB"));
        }
        // The push turns to the route: the channel's "Right" (2).
        LeftKnob(0, 2);
        EXPECT_EQ(Drain(), (std::vector<RecordedMessage>{
                               {"FpChannelGainFlag", R"({"ChannelGainFlag":false,"ChannelGainDB":2})"}}));
        LeftKnob(0, 4);
        if (row.display == kLeft) {
            EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("Right"));
        }
        // One step down: "Left" (1).
        LeftKnob(-1);
        EXPECT_EQ(Drain(), (std::vector<RecordedMessage>{
                               {"FpSpeakerRoute", R"({"SpeakerRoutes":)" + Routes(row.channel, 1) + "," + row.range +
                                                      "," + meter + R"(,"SpeakerCurAssignment":1,"DoPublish":true})"}}));
        if (row.display == kLeft) {
            EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("Left"));
        }
        // Back to the gain, which kept its step.
        LeftKnob(0, 2);
        EXPECT_EQ(Drain(), (std::vector<RecordedMessage>{
                               {"FpChannelGainFlag", R"({"ChannelGainFlag":true,"ChannelGainDB":1})"}}));
        LeftKnob(0, 4);

        // A second push of the focus knob releases the solo.
        RightKnob(0, 2);
        messages = Drain();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), (RecordedMessage{"SoloChannel", R"({"ChannelId":2,"ChannelSolo":false})"}));
        EXPECT_FALSE(mPage->IsChannelSoloActive());
        if (row.display == kLeft) {
            EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("No Source or Presets"));
        }
    }
}

TEST_F(PageAudioMeterTest, TheKnobsSoloAChannelAndEditItsGainAndRouteOnTheLeft)
{
    CheckKnobs({kLeft, 1, R"("StartIndex":0,"EndIndex":8)", false});
}

TEST_F(PageAudioMeterTest, TheKnobsSoloAChannelAndEditItsGainAndRouteOnTheRight)
{
    CheckKnobs({kRight, 9, R"("StartIndex":8,"EndIndex":16)", true});
}

TEST_F(PageAudioMeterTest, TheKnobsAreIgnoredWhileHiddenAndTheFocusKnobOnlyKeepsLoudnessAlive)
{
    Make(kRight);
    Configure(Pairs(16));
    Discard();
    RightKnob(0, 2); // hidden: no solo
    EXPECT_TRUE(NothingPublished());
    mPage->show();
    RightKnob(0, 4); // a release alone is no action
    EXPECT_TRUE(NothingPublished());
    mPage->LoudnessButton()->click();
    Discard();
    RightKnob(1);
    RightKnob(0, 2);
    EXPECT_TRUE(NothingPublished());
    EXPECT_FALSE(mPage->IsChannelSoloActive());
    EXPECT_TRUE(mPage->IsLoudnessTimerRunning());
    EXPECT_TRUE(mPage->IsLoudnessMode());
}

// --- Dolby detection, meter scale, balance -----------------------------------------

// The detection codes mark a Dolby pair over its two meters; a push of the
// focus knob on it hands the screen to the Dolby programs with that pair.
void PageAudioMeterTest::CheckDolbyPair(const DolbyPairRow& row)
{
    {
        SCOPED_TRACE(NameOf(row.display));
        Make(row.display);
        Configure(Pairs(16));
        DecoderRunning();
        mPage->show();
        Discard();
        const int x = ColumnX(row.firstChannel + 1);
        const QRect header(x - mPage->Meter()->ColumnWidth() / 2, 27, 2 * mPage->Meter()->ColumnWidth(), 32);
        const QColor red = cSysColor::GetColor(QStringLiteral("Red"));
        const int redBefore = CountColour(Grab(mPage.get()), header, red);
        uint8_t codes[16];
        std::fill(std::begin(codes), std::end(codes), uint8_t(8));
        codes[row.firstChannel] = codes[row.firstChannel + 1] = 7;
        mPage->sltDolbyDetectInfo(codes);
        const QImage marked = Grab(mPage.get());
        EXPECT_GT(CountColour(marked, header, red), redBefore + 10) << Describe(marked, x, 40).toStdString();
        SaveScreenshot(marked, QStringLiteral("barview-%1-dolby-pair").arg(row.display == kLeft ? "left" : "right"));
        QSignalSpy exits(mPage.get(), &cPageBase::sigExitToMainMenu);
        RightKnob(0, 2); // the focus starts on the display's first meter
        EXPECT_EQ(exits.count(), 1);
        const auto messages = Drain();
        ASSERT_GE(messages.size(), 3u);
        const std::vector<RecordedMessage> last(messages.end() - 3, messages.end());
        EXPECT_EQ(last, (std::vector<RecordedMessage>{
                            {"DolbyZoomPair", R"({"Pair":)" + std::to_string(row.pair) + "}"},
                            {"Switch", R"({"AppName":"Codecview","Show":true,"SourceAppName":"Barview"})"},
                            {"Switch", R"({"AppName":"Metaview","Show":true,"SourceAppName":"Barview"})"}}));
    }
}

TEST_F(PageAudioMeterTest, ADetectedDolbyPairIsMarkedAndZoomedByTheFocusKnobOnTheLeft)
{
    CheckDolbyPair({kLeft, 0, 1});
}

TEST_F(PageAudioMeterTest, ADetectedDolbyPairIsMarkedAndZoomedByTheFocusKnobOnTheRight)
{
    CheckDolbyPair({kRight, 8, 5});
}

// A meter scale with its boundaries from the application server: the bars
// take the scale's rows and the new colour zones. EBU with yellow from
// -6 dB (row 113) and red from +2 dB (row 65): a bar at +9 dB (row 23; +12
// is row 6, +8 row 29) is green below 44 rows, yellow to 92, red above.
// On the AES scale before it, -9 dBFS stands at row 13 and is green below
// row 74 (-30 dB), yellow to row 44 (-20 dB).
TEST_F(PageAudioMeterTest, AnAppliedMeterScaleRedrawsTheBarsOnItsRowsAndColours)
{
    Make(kLeft, false);
    Configure(Pairs(16));
    mPage->show();
    MeterData_s data = Silence();
    data.Ave[0] = data.Peak[0] = -900; // -9 dBFS: +9 on the EBU scale
    mPage->sltPullMeterData(&data);
    const QColor kRed(255, 0, 0);
    const int x = ColumnX(1);
    const QImage aes = Grab(mPage.get());
    EXPECT_EQ(LitRunUp(aes, x), 157 - 13);
    EXPECT_TRUE(IsColour(aes, x, kBarBottom - 60, kGreen)) << Describe(aes, x, kBarBottom - 60).toStdString();
    EXPECT_TRUE(IsColour(aes, x, kBarBottom - 100, kYellow)) << Describe(aes, x, kBarBottom - 100).toStdString();
    ScaleInfo_t scale{};
    std::strcpy(scale.Scale, "EBU");
    scale.RedBouandry = 2;
    scale.YellowBouandry = -6;
    mPage->sltSetMeterScale(&scale);
    mPage->sltPullMeterData(&data);
    const QImage image = Grab(mPage.get());
    EXPECT_EQ(LitRunUp(image, x), 157 - 23);
    const struct
    {
        int height;
        QColor colour;
    } probes[] = {{30, kGreen}, {60, kYellow}, {85, kYellow}, {100, kRed}, {125, kRed}};
    for (const auto& probe : probes)
        EXPECT_TRUE(IsColour(image, x, kBarBottom - probe.height, probe.colour))
            << probe.height << ": " << Describe(image, x, kBarBottom - probe.height).toStdString();
    SaveScreenshot(image, QStringLiteral("barview-left-ebu-scale"));
}

// The right display shows a balance change for five seconds in place of the
// volume; the marker's left edge at travel.left + travel width x left / 100
// - 5 (travel 30..108 in the 134-pixel slider).
TEST_F(PageAudioMeterTest, TheBalanceShowsOnTheRightWithItsMarker)
{
    Make(kRight, false);
    Configure(Pairs(16));
    mPage->show();
    mPage->sltSetVolume(40, 25);
    mPage->sltSetBalance(20, 80);
    EXPECT_FALSE(mPage->Balance()->isHidden());
    EXPECT_TRUE(mPage->Volume()->isHidden());
    EXPECT_EQ(mPage->Balance()->MarkerRect().left(), 40);
    mPage->sltSetBalance(80, 20);
    EXPECT_EQ(mPage->Balance()->MarkerRect().left(), 88);
    const QImage image = Grab(mPage.get());
    const QPoint marker = mPage->Balance()->geometry().topLeft() + QPoint(88 + 5, 12);
    EXPECT_TRUE(IsColour(image, marker.x(), marker.y(), cSysColor::GetColor(QStringLiteral("Orange")), 30))
        << Describe(image, marker.x(), marker.y()).toStdString();
    SaveScreenshot(image, QStringLiteral("barview-right-balance"));
    mPage->sltShowLblPresets(); // the 5000 ms timer
    EXPECT_TRUE(mPage->Balance()->isHidden());

    Make(kLeft, false);
    mPage->sltSetBalance(20, 80);
    EXPECT_TRUE(mPage->Balance()->isHidden());
}

// --- Volume, labels ---------------------------------------------------------------------

TEST_F(PageAudioMeterTest, VolumeShowsOnTheRightForFiveSecondsOnly)
{
    Make(kRight, false);
    Configure(Pairs(16));
    mPage->sltSetVolume(40, 0);
    EXPECT_FALSE(mPage->Volume()->isHidden());
    EXPECT_FALSE(mPage->MuteIcon()->isHidden());
    EXPECT_TRUE(mPage->HeadphoneIcon()->isHidden());
    HwHeadPhoneStatus_t phones{1, 0};
    mPage->sltHeadphonePlugStatus(&phones);
    mPage->sltSetVolume(40, 25);
    EXPECT_TRUE(mPage->MuteIcon()->isHidden());
    EXPECT_FALSE(mPage->HeadphoneIcon()->isHidden());
    mPage->sltShowLblPresets(); // the 5000 ms timer
    EXPECT_TRUE(mPage->Volume()->isHidden());
    EXPECT_TRUE(mPage->SourceLabel()->isHidden()); // the right display has none

    Make(kLeft, false);
    mPage->sltSetVolume(40, 0);
    EXPECT_TRUE(mPage->Volume()->isHidden());
    EXPECT_TRUE(mPage->MuteIcon()->isHidden());
}

TEST_F(PageAudioMeterTest, ARotarySourceNameReplacesTheLabelForASecond)
{
    Make(kLeft, false);
    PresetRecall_s recall{};
    std::strcpy(recall.Preset, "News Studio");
    mPage->sltPresetRecalled(&recall);
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("News Studio"));
    mPage->sltSetParamRotarySourceName("SDI-3");
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("SDI-3"));
    EXPECT_TRUE(WaitWithEvents([&] { return mPage->SourceLabel()->text() == QStringLiteral("News Studio"); },
                               Ms(3000)));
    mPage->sltSetParamRotarySourceName(nullptr);
    EXPECT_EQ(mPage->SourceLabel()->text(), QStringLiteral("News Studio"));
}

// --- Dolby pair zoom -------------------------------------------------------------------

TEST_F(PageAudioMeterTest, ZoomRefusedWithoutARunningDecoder)
{
    Make(kLeft);
    Configure(Pairs(16));
    Discard();
    mPage->show();
    std::vector<std::string> notes;
    QObject::connect(mPage.get(), &cPageBase::sigSetShowNotification, mPage.get(), [&](Notification_s* n) {
        EXPECT_EQ(n->Level, 30);
        EXPECT_STREQ(n->Title, "Dolby Decoder");
        notes.emplace_back(n->Msg);
    });
    mPage->sltDolbyZoomPair(9); // outside 1..8: only the console line
    EXPECT_TRUE(notes.empty());
    mPage->sltDolbyZoomPair(3);
    DolbyDecoderSettings_s settings{};
    settings.IsDDModulePresent = true;
    std::strcpy(settings.DDModStatus, "Waiting");
    mPage->sltSetDolbyDecoderSettings(&settings);
    mPage->sltDolbyZoomPair(3);
    std::strcpy(settings.DDModStatus, "Timeout");
    mPage->sltSetDolbyDecoderSettings(&settings);
    mPage->sltDolbyZoomPair(3);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].rfind("Dolby Decoder is not installed on this System.", 0), 0u);
    EXPECT_EQ(notes[1], "Dolby decoder is currently getting operational and should be available soon.");
    EXPECT_EQ(notes[2].rfind("Dolby decoder is currently unavailable. Kindly reboot the system", 0), 0u);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(PageAudioMeterTest, AnAcceptedZoomHandsTheScreenToTheDolbyPrograms)
{
    Make(kLeft);
    Configure(Pairs(16));
    Discard();
    mPage->show();
    DolbyDecoderSettings_s settings{};
    settings.IsDDModulePresent = true;
    std::strcpy(settings.DDModStatus, "Okay");
    mPage->sltSetDolbyDecoderSettings(&settings);
    QSignalSpy exits(mPage.get(), &cPageBase::sigExitToMainMenu);
    mPage->sltDolbyZoomPair(3);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_TRUE(mPage->SourceLabel()->isHidden());
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], (RecordedMessage{"DolbyZoomPair", R"({"Pair":3})"}));
    EXPECT_EQ(messages[1],
              (RecordedMessage{"Switch", R"({"AppName":"Codecview","Show":true,"SourceAppName":"Barview"})"}));
    EXPECT_EQ(messages[2],
              (RecordedMessage{"Switch", R"({"AppName":"Metaview","Show":true,"SourceAppName":"Barview"})"}));
}

TEST_F(PageAudioMeterTest, DolbyControlsAndRequestsAreRelayedUnchanged)
{
    Make(kRight);
    Discard();
    mPage->sltSendDolbyControlMessages("FpSetDolbyProgram", R"({"DeProgramSelect":2})");
    mPage->sltSendPeerAppMsgs("FpRecallLastSource", R"({"SourceType":"Preset"})");
    mPage->sltSendPeerAppMsgs(nullptr, "{}");
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (RecordedMessage{"FpSetDolbyProgram", R"({"DeProgramSelect":2})"}));
    EXPECT_EQ(messages[1], (RecordedMessage{"FpRecallLastSource", R"({"SourceType":"Preset"})"}));
}

// --- Screenshots ----------------------------------------------------------------------------

TEST_F(PageAudioMeterTest, ScreenshotsOfBothDisplaysWithEightAndSixteenMeters)
{
    MeterData_s data = Silence();
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = int16_t(-400 - 250 * i);
    for (Display display : {kLeft, kRight}) {
        Make(display, false);
        Configure(Pairs(16));
        PresetRecall_s recall{};
        std::strcpy(recall.Preset, "Studio A");
        mPage->sltSourceRecalled(&recall);
        mPage->show();
        mPage->sltPullMeterData(&data);
        const QString name = display == kLeft ? QStringLiteral("left") : QStringLiteral("right");
        const QImage eight = Grab(mPage.get());
        EXPECT_GT(CountColour(eight, QRect(0, 40, 320, 176), kGreen), 0);
        SaveScreenshot(eight, QStringLiteral("barview-%1-8-meters").arg(name));
        mPage->sltSetNumMeters(16);
        mPage->sltPullMeterData(&data);
        EXPECT_EQ(Shown().size(), 16u);
        SaveScreenshot(mPage.get(), QStringLiteral("barview-%1-16-meters").arg(name));
    }
}

// Sixteen meters on one display stand 11 pixels apart: every channel
// number must still be readable type and keep at least a blank pixel to
// every other number, in where it is laid out and in the grabbed picture.
TEST_F(PageAudioMeterTest, SixteenMetersKeepTheirChannelNumbersApart)
{
    for (Display display : {kLeft, kRight}) {
        Make(display, false);
        Configure(Pairs(16));
        mPage->sltSetNumMeters(16);
        mPage->show();
        const QImage image = Grab(mPage.get()); // the paint sets the header texts
        struct Header
        {
            QString text;
            QRect ink;
        };
        std::vector<Header> headers;
        const cAudioMeter* meter = mPage->Meter();
        for (int column = 0; column < cAudioMeter::kColumns; ++column) {
            const CompositeMeter* m = meter->MeterOf(meter->ColumnMeterNumber(column));
            if (meter->ColumnMeterNumber(column) == 0 || m == nullptr || m->msHeaderText.isEmpty())
                continue;
            EXPECT_GE(QFontInfo(m->HeaderFont()).pixelSize(), kReadablePixels) << m->msHeaderText.toStdString();
            headers.push_back({m->msHeaderText, m->HeaderPlace().ink.toAlignedRect()});
        }
        ASSERT_EQ(headers.size(), 16u);
        for (size_t i = 0; i < headers.size(); ++i) {
            for (size_t j = i + 1; j < headers.size(); ++j) {
                const QRect& a = headers[i].ink;
                const QRect& b = headers[j].ink;
                EXPECT_FALSE(a.adjusted(-1, -1, 1, 1).intersects(b))
                    << headers[i].text.toStdString() << " touches " << headers[j].text.toStdString();
                // Side by side on the same rows: a column of background
                // between them in the picture.
                const int top = std::max(a.top(), b.top());
                const int bottom = std::min(a.bottom(), b.bottom());
                if (j != i + 1 || top > bottom || b.left() <= a.right())
                    continue;
                bool gap = false;
                for (int x = a.right() + 1; x < b.left() && !gap; ++x)
                    gap = CountColour(image, QRect(x, top, 1, bottom - top + 1), Qt::black, 60) == bottom - top + 1;
                EXPECT_TRUE(gap) << "no background between " << headers[i].text.toStdString() << " and "
                                 << headers[j].text.toStdString();
            }
        }
        SaveScreenshot(image, QStringLiteral("barview-%1-16-channel-numbers").arg(display == kLeft ? "left" : "right"));
    }
}

} // namespace
