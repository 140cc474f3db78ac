// Both meter displays on the real Rackd, which runs on the simulated main
// board in the network sandbox with its other peers faked: what the
// operator does on the board's controls (worked with simboard) reaches the
// displays through Rackd's states. Each display's screen is read through
// its test probe: the test-only input hook turns to the menu page and back,
// and the probe's grab of the meter page is judged by pixel probes. Where a
// display puts each meter comes from the program's own page, built here as
// that display and configured with the same preset document.

#include "BarviewDisplay.h"
#include "BarviewTestSupport.h"
#include "FpPeerRecorder.h"
#include "JsonParseMetersInfo.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "SingletonGlobal.h"
#include "barview/PageAudioMeter.h"
#include "harness/RackdPeers.h"
#include "meters/MeterSoloState.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mqnames;
using barviewtest::ColumnX;
using Display = barviewtest::BarviewDisplay;
using barviewtest::LitRunUp;
using testsupport::Millis;

namespace {

constexpr Millis kStartWithRackd{60000}; // Rackd runs the logic's reset sequence first
constexpr Millis kEffectWithRackd{30000};
// The volume slider's background (its colour in the page) and place.
const QColor kSliderColour(255, 204, 204);
const QRect kSliderArea(15, 3, 134, 25);

// A preset both Rackd's player and the displays take: `count` meters in
// stereo clusters "P1", "P2" ..., meter n on MADI channel n of the BNC
// input, whose clock the unit locks to.
std::string MadiPreset(int count)
{
    std::string meters;
    for (int n = 1; n <= count; ++n) {
        char text[256];
        std::snprintf(text, sizeof text,
                      R"(%s"%d":{"VolumeDb":0,"Speaker":"%s","Source":{"Channel":%d,"ConnectorType":"BNC","Cage":1,)"
                      R"("Slot":0,"InputNo":1,"Type":"MADI"}})",
                      n > 1 ? "," : "", n, n % 2 ? "Left" : "Right", n);
        meters += text;
    }
    std::string clusters;
    for (int c = 1; 2 * c <= count; ++c)
        clusters += (c > 1 ? "," : "") + std::string(R"({"FirstMeter":)") + std::to_string(2 * c - 1) +
                    R"(,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"P)" +
                    std::to_string(c) + "\"}";
    return R"({"Count":1,"Clusters":[)" + clusters + R"(],"MeterSet":{)" + meters +
           R"(},"SystemClockSource":{"Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1},)"
           R"("PhasePairs":0,"OriginFromFp":false,"SourceSelect":false,"Name":{"Group":"News","Preset":"Studio A"}})";
}

// The middle of each meter's column as the display lays out the preset:
// its own page, configured as its subscriber of the application server
// configures it (sixteen slots, those the document leaves out muted on
// recall). Meter number -> x; meters the display does not show are absent.
std::map<int, int> ColumnsOf(const char* display, const std::string& preset)
{
    DisplaySlotConfig_t slotSet[cJsonParseMetersInfo::kSlots] = {};
    for (DisplaySlotConfig_t& slot : slotSet)
        slot.MuteOnRecall = true;
    cJsonParseMetersInfo parser;
    std::map<int, int> columns;
    if (parser.ParseWebCluster(preset.c_str(), slotSet) != 0)
        return columns;
    cMeterSoloState::GetInstance()->Reset();
    cSingletonGlobal::DeleteInstance(); // its first call decides the display
    (void)cSingletonGlobal::GetInstance(QString::fromLatin1(display), 5);
    {
        barview::cPageAudioMeter page;
        page.sltSetChanConfig(cJsonParseMetersInfo::kSlots, slotSet, false);
        for (int meter = 1; meter <= cJsonParseMetersInfo::kSlots; ++meter) {
            const int x = ColumnX(*page.Meter(), meter);
            if (x >= 0)
                columns[meter] = x;
        }
    }
    cSingletonGlobal::DeleteInstance();
    return columns;
}

// The word of a logic meter at or just below a level in dBFS (full scale
// 32767). Not the nearest word: Rackd truncates the level to hundredths of
// a dB and the meters take whole dB towards zero, so 3277 (-19.9996 dB)
// shows as -19 dB.
std::string MeterWord(double dBFS)
{
    return std::to_string(static_cast<long>(std::floor(32767.0 * std::pow(10.0, dBFS / 20.0))));
}

// A grab of a display's meter page and when the probe sent it.
struct PageGrab
{
    QImage image;
    std::chrono::steady_clock::time_point at;
};

class BarviewOnRackd : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        cRunRootTest::SetUp();
        // The healthy main board; simboard names the file it made.
        const std::string made = testsupport::OutputOf({SIMBOARD_PROGRAM, "create"});
        ASSERT_NE(made.find("/run/shm/sim/main.board"), std::string::npos) << made;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mPeers.Start()) << mPeers.Error();
        ASSERT_TRUE(mStates.StartIpc({kHwmStatesIpc}));
        testsupport::cProcess::Options env;
        env.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD"};
        ASSERT_TRUE(mRackd.Start({RACKD_PROGRAM}, env)) << mRackd.StartError();
        ASSERT_TRUE(mPeers.WaitHeard(mSink, kStartWithRackd)) << mPeers.Error() << "\n" << mRackd.Describe();
        for (Display* d : {&mLeft, &mRight}) {
            d->probeFolder = mRunRoot.Path() + "/probe-" + d->argument;
            ASSERT_EQ(::mkdir(d->probeFolder.c_str(), 0755), 0);
            ASSERT_TRUE(d->out.StartIpc({d->ownEndpoint}));
            testsupport::cProcess::Options options;
            options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_FP_PROBE=" + d->probeFolder, "UNIT_FP_INPUT=1"};
            options.stdinPipe = true;
            ASSERT_TRUE(d->process.Start({BARVIEW_PATH, d->argument}, options)) << d->process.StartError();
            ASSERT_TRUE(d->process.WaitForOutput("DovEvuZira: Starting event loop.", kStartWithRackd,
                                                 testsupport::cProcess::Stream::Stdout))
                << d->process.Describe();
        }
    }

    void TearDown() override
    {
        for (Display* d : {&mLeft, &mRight}) {
            if (d->process.Pid() > 0 && d->process.Running())
                d->process.Stop(Millis(5000));
        }
        if (mRackd.Pid() > 0 && mRackd.Running())
            mRackd.Stop(Millis(5000));
    }

    void Simboard(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{SIMBOARD_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(testsupport::OutputOf(argv), "");
    }

    // The display's meter page as it is now: the input hook turns to the
    // menu page and back, and the probe saves a grab of each page shown.
    QImage MeterPage(Display& d) { return MeterPageGrab(d).image; }

    PageGrab MeterPageGrab(Display& d)
    {
        const size_t from = d.probe.Size();
        if (!d.process.WriteStdin("page 0\npage 1\n"))
            return {};
        const auto shown = d.probe.WaitFor(fptest::PageShown(1), Millis(10000), from);
        if (!shown)
            return {};
        return {QImage(QString::fromStdString(shown->grab)), shown->seen};
    }

    // Recalls the preset (the clock locked first) until Rackd reports the
    // locked signal with its count and both displays have laid it out: a
    // new configuration always ends loudness mode, which each tells the
    // other display.
    void Recall(const std::string& preset)
    {
        Simboard({"set", "fpga", "lock-madi", "1"});
        // The player starts once the supervisor reports the system okay; the
        // probes' configuration follows.
        ASSERT_TRUE(testsupport::ResendUntil([&] { (void)mPeers.supervisor.PublishSysStatus("Okay"); },
                                             [&] { return mStates.Count(kTopicHwmProbesConf) > 0; }, kEffectWithRackd,
                                             Millis(300)))
            << mRackd.Describe();
        const size_t fromStates = mStates.Size();
        const size_t fromLeft = mLeft.out.Size();
        const size_t fromRight = mRight.out.Size();
        const auto locked = [&] {
            return mStates
                .WaitFor(
                    [](const fptest::FpRecordedMessage& m) {
                        return m.topic == kTopicHwmSignalStatus &&
                               m.body.find("\"ClkSrcLockStatus\":1") != std::string::npos &&
                               m.body.find("\"PresetCount\":1") != std::string::npos;
                    },
                    Millis(0), fromStates)
                .has_value();
        };
        const auto configured = [](Display& d, size_t from) {
            return d.out.WaitFor(
                [](const fptest::FpRecordedMessage& m) {
                    return m.topic == kTopicEventLoudnessCluster && m.body == R"({"LoudnessActivate":false})";
                },
                Millis(0), from).has_value();
        };
        ASSERT_TRUE(mPeers.appServer.PublishUntil(
            kTopicAppPresetConfiguration, preset,
            [&] { return locked() && configured(mLeft, fromLeft) && configured(mRight, fromRight); }, kEffectWithRackd,
            Millis(1000)))
            << "locked " << locked() << ", left configured " << configured(mLeft, fromLeft)
            << ", right configured " << configured(mRight, fromRight) << "\n"
            << mRackd.Describe() << mLeft.process.Describe() << mRight.process.Describe();
    }

    testsupport::cFakeLogSink mSink;
    harness::cRackdPeers mPeers;
    testsupport::cProcess mRackd;
    fptest::cFpPeerRecorder mStates; // Rackd's states
    Display mLeft{"LeftMeterDisplay", kBarviewLeftPub};
    Display mRight{"RightMeterDisplay", kBarviewRightPub};
};

TEST_F(BarviewOnRackd, TheVolumeKnobShowsOnTheRightDisplayOnly)
{
    // Each turn publishes "HwmVolume"; the right display shows the slider for
    // five seconds. Turn (to and fro) until a grab shows it: the display may
    // still be joining Rackd's states.
    int level = 500;
    QImage right;
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            Simboard({"knob", "volume", std::to_string(level)});
            level = level == 500 ? 700 : 500;
        },
        [&] {
            right = MeterPage(mRight);
            return !right.isNull() && fptest::CountColour(right, kSliderArea, kSliderColour) > 0;
        },
        kEffectWithRackd, Millis(1000)))
        << mRight.process.Describe() << mRackd.Describe();
    fptest::SaveScreenshot(right, QStringLiteral("barview-on-rackd-right-volume"));
    // The left display ignores volume: its source label is there instead.
    Simboard({"knob", "volume", std::to_string(level)});
    const QImage left = MeterPage(mLeft);
    ASSERT_FALSE(left.isNull()) << mLeft.process.Describe();
    fptest::SaveScreenshot(left, QStringLiteral("barview-on-rackd-left-volume"));
    EXPECT_EQ(fptest::CountColour(left, kSliderArea, kSliderColour), 0);
}

TEST_F(BarviewOnRackd, ALevelOnTheBoardShowsOnTheRightDisplayAtItsHeight)
{
    const std::string preset = MadiPreset(16);
    const std::map<int, int> right = ColumnsOf("RightMeterDisplay", preset);
    const std::map<int, int> left = ColumnsOf("LeftMeterDisplay", preset);
    ASSERT_EQ(right.size(), 8u);
    ASSERT_EQ(right.count(9) + right.count(13), 2u) << "the right display shows meters 9-16";
    ASSERT_EQ(left.size(), 8u);
    ASSERT_EQ(left.count(1), 1u);
    ASSERT_EQ(left.count(9) + left.count(13), 0u) << "the left display shows meters 1-8";
    Recall(preset);
    if (HasFatalFailure())
        return;

    // Preset meter n reads logic meter n - 1. On the AES scale an average
    // of -20 dBFS stands 113 rows above the bar bottom, -30 dBFS 83. The
    // peak words stay near silence, so that the bar alone is judged (the
    // peak marker has a scale of its own).
    const std::string quietPeak = MeterWord(-90);
    Simboard({"set", "fpga", "meter", "12", quietPeak, MeterWord(-30)});
    const auto set = std::chrono::steady_clock::now();
    Simboard({"set", "fpga", "meter", "8", quietPeak, MeterWord(-20)});
    const auto written = std::chrono::steady_clock::now();
    PageGrab shown;
    int grabs = 0;
    const bool levelsShown = testsupport::WaitUntil(
        [&] {
            shown = MeterPageGrab(mRight);
            ++grabs;
            return !shown.image.isNull() && LitRunUp(shown.image, right.at(9)) == 113 &&
                   LitRunUp(shown.image, right.at(13)) == 83;
        },
        kEffectWithRackd);
    if (!shown.image.isNull())
        fptest::SaveScreenshot(shown.image, QStringLiteral("barview-on-rackd-right-16-meters"));
    ASSERT_TRUE(levelsShown) << "meter 9: " << (shown.image.isNull() ? -1 : LitRunUp(shown.image, right.at(9)))
                             << " rows, meter 13: "
                             << (shown.image.isNull() ? -1 : LitRunUp(shown.image, right.at(13))) << " rows\n"
                             << mRight.process.Describe() << mRackd.Describe();
    // From the simboard call (a process start) and from its return (the
    // word in the logic) to the grab: upper bounds, as the grab itself takes
    // a page turn.
    const auto latency = std::chrono::duration_cast<Millis>(shown.at - set).count();
    const auto fromWrite = std::chrono::duration_cast<Millis>(shown.at - written).count();
    std::printf("level set with simboard shown on the right display after %lld ms (%lld ms after the write; "
                "%d grabs)\n",
                static_cast<long long>(latency), static_cast<long long>(fromWrite), grabs);
    RecordProperty("LevelShownMs", static_cast<int>(latency));
    RecordProperty("LevelShownAfterWriteMs", static_cast<int>(fromWrite));
    // The silent meters of the right display stay at their bottom rows.
    for (const auto& [meter, x] : right) {
        if (meter != 9 && meter != 13) {
            EXPECT_LE(LitRunUp(shown.image, x), 2) << "meter " << meter;
        }
    }

    // The left display shows meters 1-8: a level on meter 1 (logic meter 0)
    // lights that one alone, so nothing of meters 9 and 13 lands there.
    Simboard({"set", "fpga", "meter", "0", quietPeak, MeterWord(-30)});
    QImage leftPage;
    const bool leftShown = testsupport::WaitUntil(
        [&] {
            leftPage = MeterPage(mLeft);
            return !leftPage.isNull() && LitRunUp(leftPage, left.at(1)) == 83;
        },
        kEffectWithRackd);
    ASSERT_TRUE(leftShown) << "meter 1: " << (leftPage.isNull() ? -1 : LitRunUp(leftPage, left.at(1))) << " rows\n"
                           << mLeft.process.Describe();
    fptest::SaveScreenshot(leftPage, QStringLiteral("barview-on-rackd-left-16-meters"));
    for (const auto& [meter, x] : left) {
        if (meter != 1) {
            EXPECT_LE(LitRunUp(leftPage, x), 2) << "meter " << meter;
        }
    }
}

} // namespace
