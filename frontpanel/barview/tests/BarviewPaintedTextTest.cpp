// The meter page of each display as the screen shows it: every text the
// meters paint (cluster names, scale texts, headers on their marks) and
// every text of the widgets over them (source, gain and route labels, the
// volume slider's value) whole, readable and clear of one another and of
// the bars, marks, frames and lines, judged from the recorded paint
// (fptest::MisfitPaintedTexts): with one, eight and sixteen meters on every
// scale, as started and with the Dolby detection's marks and pair, and with
// the volume and balance sliders and the gain and route labels.

#include "barview/PageAudioMeter.h"

#include "FpMessagingTest.h"
#include "JsonParseMetersInfo.h"
#include "MeterData.h"
#include "PaintedTextCheck.h"
#include "ScaleInfo.h"
#include "Singleton.h"
#include "SingletonGlobal.h"
#include "meters/MeterSoloState.h"
#include "meters/SpeakerType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using barview::cPageAudioMeter;

namespace {

// The unit's demo preset: eight pairs "Programme 1" .. "Programme 8".
std::vector<DisplaySlotConfig_t> DemoPreset()
{
    std::vector<DisplaySlotConfig_t> slotSet(16);
    for (int n = 1; n <= 16; ++n) {
        DisplaySlotConfig_t& s = slotSet[size_t(n - 1)];
        s.DisplayNumber = uint8_t(n);
        s.ChannelNumber = uint8_t(n);
        s.ClusterId = uint8_t((n + 1) / 2);
        s.PhaseShow = true;
        std::snprintf(s.ClusterName, sizeof s.ClusterName, "Programme %d", (n + 1) / 2);
        std::snprintf(s.ChanRoute, sizeof s.ChanRoute, "%s", n % 2 ? "Left" : "Right");
    }
    return slotSet;
}

// One meter on each display: "Mono" on the left, "Mono 2" on the right.
std::vector<DisplaySlotConfig_t> SingleMeters()
{
    std::vector<DisplaySlotConfig_t> slotSet = DemoPreset();
    for (DisplaySlotConfig_t& s : slotSet)
        s.DisplayNumber = 0;
    slotSet[0].DisplayNumber = 1;
    std::snprintf(slotSet[0].ClusterName, sizeof slotSet[0].ClusterName, "Mono");
    slotSet[8].DisplayNumber = 9;
    std::snprintf(slotSet[8].ClusterName, sizeof slotSet[8].ClusterName, "Mono 2");
    return slotSet;
}

ScaleInfo_t Scale(const char* name)
{
    ScaleInfo_t scale{};
    std::snprintf(scale.Scale, sizeof scale.Scale, "%s", name);
    scale.RedBouandry = 2;
    scale.YellowBouandry = -6;
    return scale;
}

MeterData_s Full()
{
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = 2000;
    data.PhaseIndicator = 0x55;
    return data;
}

// "Zoomable" (a Dolby pair), "Replaced" (its blue form), "Dolby" alone and
// "PCM" (route marks), as the hardware manager reports them.
uint8_t kDetected[16] = {7, 7, 5, 5, 4, 4, 6, 6, 7, 7, 5, 5, 4, 4, 5, 5};
uint8_t kAsStarted[16] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

class BarviewPaintedTextTest : public fptest::cFpMessagingTest
{
protected:
    void TearDown() override
    {
        mPage.reset();
        SingletonRegistry::ResetAll();
        cFpMessagingTest::TearDown();
    }

    cPageAudioMeter& Make(const char* display)
    {
        cMeterSoloState::GetInstance()->Reset();
        cSingletonGlobal::DeleteInstance(); // its first call decides the display
        (void)cSingletonGlobal::GetInstance(QString::fromLatin1(display), 5);
        mPage = std::make_unique<cPageAudioMeter>();
        mPage->show();
        return *mPage;
    }

    // A configuration as the application server sends it (each display
    // shows its half); `sixteen`: then all sixteen meters on this display.
    void Configure(std::vector<DisplaySlotConfig_t> slotSet, bool sixteen)
    {
        mSlots = std::move(slotSet);
        mPage->sltSetChanConfig(uint8_t(mSlots.size()), mSlots.data(), false);
        if (sixteen)
            mPage->sltSetNumMeters(16);
        MeterData_s full = Full();
        mPage->sltPullMeterData(&full);
    }

    void Check(const QString& state)
    {
        mFound += fptest::CheckPaintedTexts(mPage.get(), QStringLiteral("barview"), state);
    }

    std::unique_ptr<cPageAudioMeter> mPage;
    std::vector<DisplaySlotConfig_t> mSlots;
    QString mFound;
};

TEST_F(BarviewPaintedTextTest, EveryTextOfTheMeterPagesShowsWholeAmongTheMeters)
{
    const struct
    {
        const char* name;
        std::vector<DisplaySlotConfig_t> slotSet;
        bool sixteen;
    } layouts[] = {{"the demo preset", DemoPreset(), false},
                   {"one meter", SingleMeters(), false},
                   {"sixteen meters", DemoPreset(), true}};
    const char* const scales[] = {"EBU", "AES", "DIN", "BBC", "VU", "EXTVU", "NORDIC"};
    for (const char* display : {"LeftMeterDisplay", "RightMeterDisplay"}) {
        Make(display);
        for (const auto& layout : layouts) {
            for (uint8_t* detection : {kAsStarted, kDetected}) {
                for (const char* name : scales) {
                    Configure(layout.slotSet, layout.sixteen);
                    ScaleInfo_t scale = Scale(name);
                    mPage->sltSetMeterScale(&scale);
                    mPage->sltDolbyDetectInfo(detection);
                    Check(QStringLiteral("%1 %2, %3, %4")
                              .arg(QString::fromLatin1(display), QString::fromLatin1(layout.name),
                                   detection == kDetected ? QStringLiteral("detected marks")
                                                          : QStringLiteral("as started"),
                                   QString::fromLatin1(name)));
                }
            }
        }
        // The sliders over the demo preset (the right display shows them)
        // and the gain and route labels (the left display's source label).
        Configure(DemoPreset(), false);
        mPage->sltDolbyDetectInfo(kDetected);
        const int volumes[][2] = {{0, 0}, {0, 1023}, {1, 12}, {50, 512}, {100, 1023}};
        for (const auto& v : volumes) {
            mPage->sltSetVolume(v[0], v[1]);
            Check(QStringLiteral("%1 volume %2 % (%3)").arg(QString::fromLatin1(display)).arg(v[0]).arg(v[1]));
        }
        for (int left : {0, 50, 100}) {
            mPage->sltSetBalance(left, 100 - left);
            Check(QStringLiteral("%1 balance %2").arg(QString::fromLatin1(display)).arg(left));
        }
        mPage->sltShowLblPresets();
        for (int gain : {-60, 12}) {
            mPage->sltUpdateChannelGainFlag(true, gain);
            Check(QStringLiteral("%1 gain %2 dB").arg(QString::fromLatin1(display)).arg(gain));
        }
        for (int route : {int(AST_SPEAKER_LS), int(AST_SPEAKER_RTM)}) {
            mPage->sltUpdateChannelRoute(nullptr, 1, route);
            Check(QStringLiteral("%1 route %2").arg(QString::fromLatin1(display)).arg(route));
        }
    }
    EXPECT_TRUE(mFound.isEmpty()) << mFound.count(QLatin1Char('\n')) << " misfits:\n" << mFound.toStdString();
}

} // namespace
