// The Loudness Meter page fed by the real Loudd: the main board's raw
// loudness blocks come from the feeders' block source (as the hardware
// manager sends them), Loudd measures and publishes "LoudnessData", and the
// page, through the menu's own loudness subscriber, shows exactly the
// published momentary, LRA, programme, maximum and true-peak values. Its
// transport buttons send their exact "FpLoudnessCmd" documents toward the
// application server meanwhile.

#include "menupages/AreaLoudnessLabels.h"
#include "menupages/LoudControls.h"
#include "menupages/AreaLoudnessButtons.h"
#include "menupages/LoudLabel.h"
#include "menupages/LoudnessMeter.h"

#include "LoudnessRecord.h"
#include "LoudnessTestSupport.h"
#include "PagesTestSupport.h"
#include "QtWait.h"
#include "RawBlockSource.h"
#include "Screenshot.h"
#include "ZmqSubLoudnessData.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"
#include "testsupport/Wait.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace touchdeck;
using testsupport::Millis;

constexpr Millis kTimeout(15000);

// The main board's power scale as its logic is designed:
// L = 10 log10(P) - 151.1937805 - 0.6974.
uint64_t MainBoardPower(double loudness)
{
    return static_cast<uint64_t>(std::llround(std::pow(10.0, (loudness + 151.1937805 + 0.6974) / 10.0)));
}

QString OneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

class LoudnessPageOnLoudd : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        cPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mMon.Start()) << mMon.Error();
        ASSERT_TRUE(mAppServer.Bind({MqIpcEndpoint(mqnames::kAppServer)})) << mAppServer.Error();
        ASSERT_TRUE(mHwm.Bind({MqIpcEndpoint(mqnames::kHwmStates)})) << mHwm.Error();
        ASSERT_TRUE(mRaw.Start(mqnames::kProg1LoudnessDataPub, mqnames::kTopicLoudnessDspData));
        mRaw.SetMainBoardBlock(16384, MainBoardPower(-23.4));
        ASSERT_TRUE(mData.Start({MqIpcEndpoint(mqnames::kLc1LoudnessDataPub)}, {mqnames::kTopicLoudnessData}));
        ASSERT_TRUE(mLoudd.Start({LOUDD_PROGRAM, "-m", "0"})) << mLoudd.StartError();
        ASSERT_TRUE(mSink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", kTimeout)) << mLoudd.Describe();

        mPage = std::make_unique<cLoudnessMeter>();
        mSubscriber = std::make_unique<cZmqSubLoudnessData>();
        QObject::connect(mSubscriber.get(), &cZmqSubLoudnessData::sigNewLoudnessData, mPage.get(),
                         &cLoudnessMeter::sltSetLoudnessData);
        mSubscriber->SetupAndRun(mqnames::kLc1LoudnessDataPub);
        mPage->show();
    }
    void DropPages() override
    {
        mSubscriber.reset();
        mPage.reset();
        mLoudd.Stop();
        mRaw.Stop();
        mData.Stop();
    }

    // Selects cluster 3 and starts the measurement, again until a record of
    // cluster 3 is out.
    void StartMeasuring()
    {
        const std::string selection = R"({"ClusterId":3,"MeterSet":0})";
        size_t from = 0;
        ASSERT_TRUE(testsupport::ResendUntil(
            [&] {
                from = mData.Size();
                mAppServer.PublishJson(mqnames::kTopicMXProbeInputDataCmd, R"({"Enable":true})");
                mHwm.PublishJson(mqnames::kTopicHwmSetLoudnessCluster, selection);
                mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, R"({"Command":"Start","MeterSet":0})");
            },
            [&] { return mData.Size() > from && Record(from).Cluster() == 3; }, kTimeout, Millis(1500)))
            << mLoudd.Describe();
    }

    LoudnessMessage_t Record(size_t i) const { return LoudnessMessage_t::Decode(mData.Messages().at(i).frames); }

    // The latest record Loudd published.
    LoudnessMessage_t Last() const { return Record(mData.Size() - 1); }
    // The page shows what Loudd publishes: with a steady programme the
    // records repeat, and the page comes to show the latest of them.
    bool ShowsTheLatest(LoudnessMessage_t* shown)
    {
        return fptest::WaitWithEvents([&] { return Shows(*shown = Last()); }, kTimeout);
    }

    // The page shows the record: every value as the page formats it.
    bool Shows(const LoudnessMessage_t& m) const
    {
        const AreaLoudnessLabels* r = mPage->Readings();
        return r->ReadingValue()->text() == OneDecimal(m.Momentary() / 10.0f) &&
               r->Value(0)->text() == OneDecimal(m.Lra() / 10.0f) &&
               r->Value(1)->text() == OneDecimal(m.Program() / 10.0f) &&
               r->Value(2)->text() == OneDecimal(m.MaxMomentary() / 10.0f) &&
               r->Value(3)->text() == OneDecimal(m.TruePeak() / 100.0f) && mPage->BarValue() != nullptr &&
               *mPage->BarValue() == static_cast<int16_t>(std::trunc(m.Momentary() / 10.0f));
    }
    std::string Shown() const
    {
        const AreaLoudnessLabels* r = mPage->Readings();
        std::string s = r->ReadingValue()->text().toStdString();
        for (int i = 0; i < 4; ++i)
            s += " " + r->Value(i)->text().toStdString();
        return s;
    }

    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mMon;
    testsupport::cTopicPublisher mAppServer;
    testsupport::cTopicPublisher mHwm;
    cRawBlockSource mRaw;
    testsupport::cSubRecorder mData;
    testsupport::cProcess mLoudd;
    std::unique_ptr<cLoudnessMeter> mPage;
    std::unique_ptr<cZmqSubLoudnessData> mSubscriber;
};

TEST_F(LoudnessPageOnLoudd, ShowsThePublishedValues)
{
    StartMeasuring();
    // A steady programme at -23.4 LU: the momentary loudness settles there.
    ASSERT_TRUE(mData.WaitFor([](const testsupport::Received_t& r) {
        const LoudnessMessage_t m = LoudnessMessage_t::Decode(r.frames);
        return m.wellFormed && m.Momentary() == -234 && m.Program() == -234;
    }, kTimeout)) << mLoudd.Describe();
    LoudnessMessage_t first;
    ASSERT_TRUE(ShowsTheLatest(&first)) << Shown();
    ASSERT_TRUE(first.wellFormed);
    EXPECT_EQ(mPage->Readings()->ReadingValue()->text(), "-23.4");
    EXPECT_EQ(*mPage->BarValue(), -23);
    fptest::SaveScreenshot(loudtest::Screen(mPage.get()), "loudness_meter_on_loudd");

    // Louder: -16.5 LU; the page follows to the record Loudd ends on.
    mRaw.SetMainBoardBlock(16384, MainBoardPower(-16.5));
    ASSERT_TRUE(mData.WaitFor([](const testsupport::Received_t& r) {
        return LoudnessMessage_t::Decode(r.frames).Momentary() == -165;
    }, kTimeout)) << mLoudd.Describe();
    LoudnessMessage_t louder;
    ASSERT_TRUE(ShowsTheLatest(&louder)) << Shown();
    EXPECT_EQ(mPage->Readings()->ReadingValue()->text(), "-16.5");
    EXPECT_EQ(mPage->Readings()->Value(2)->text(), OneDecimal(louder.MaxMomentary() / 10.0f));
    EXPECT_NE(louder.MaxMomentary(), first.MaxMomentary());

    // The transport meanwhile: the exact requests toward the application
    // server.
    LoudControls* controls = mPage->Transport()->Controls();
    for (int id : {LoudControls::kStop, LoudControls::kPlay, LoudControls::kPause, LoudControls::kReset})
        controls->Button(id)->click();
    EXPECT_EQ(Next(), loudtest::Command("Stop"));
    EXPECT_EQ(Next(), loudtest::Command("Start"));
    EXPECT_EQ(Next(), loudtest::Command("Pause"));
    EXPECT_EQ(Next(), loudtest::Command("Reset"));
}

} // namespace
