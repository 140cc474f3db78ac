// The Dolby meter's application-server subscriber: preset documents become
// the decoder settings, the Dolby flag, the recall and the Dolby-zoom flag,
// in that order; meter-scale documents the scale information.

#include "codecview/ZmqSubWebBaseDolby.h"

#include "DolbyPresetDocument.h"
#include "FpMessagingTest.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using dolbytest::kDecoderConf;
using dolbytest::Preset;
using fptest::Ms;

namespace {

// The fixture writes each signal of one subscriber as a short word into events, so a test compares
// which signals came and in what order with a single vector; the record last passed is kept beside
// it.
class WebBaseDolbyTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // The record is copied inside the slot because the pointer leads into the subscriber,
        // which refills the same record for the next preset.
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, [&](DolbyDecoderSettings_s* s) {
            mSettings = *s;
            events.push_back("settings");
        });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigPresetIsDolby,
                         [&](bool dolby) { events.push_back(std::string("dolby ") + (dolby ? "1" : "0")); });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigWebRecalledPreset, [&](const PresetRecall_s* r) {
            mRecall = *r;
            events.push_back("preset");
        });
        // This fills the same mRecall as a preset recall does, so only the word in events tells
        // which of the two signals carried it.
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigSourceSelected, [&](const PresetRecall_s* r) {
            mRecall = *r;
            events.push_back("source");
        });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigApplyDZMeters,
                         [&](bool apply) { events.push_back(std::string("dz ") + (apply ? "1" : "0")); });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigMeterScaleInfo, [&](ScaleInfo_t* s) {
            mScale = *s;
            events.push_back("scale");
        });
    }

    cZmqSubWebBaseDolby mSub;
    std::vector<std::string> events;
    DolbyDecoderSettings_s mSettings{};
    PresetRecall_s mRecall{};
    ScaleInfo_t mScale{};
};

TEST_F(WebBaseDolbyTest, APresetRecallInItsOrderWithTheSpeakerConfigurationOfThePages)
{
    // The document goes straight to the parser without a socket, so the signals have all been
    // delivered when the call returns and no waiting is needed.
    mSub.ParseMetersInfo(Preset("SDI", kDecoderConf).c_str());
    EXPECT_EQ(events, (std::vector<std::string>{"settings", "dolby 0", "preset", "dz 0"}));
    EXPECT_STREQ(mSettings.SpeakerConfig, "2.0"); // the preset said 7.1
    EXPECT_STREQ(mSettings.VisualiserMode, "Front View");
    EXPECT_TRUE(mSettings.AtmosDecode);
    EXPECT_STREQ(mSettings.DDModStatus, "Okay");
    EXPECT_TRUE(mSettings.IsDDModulePresent);
    EXPECT_EQ(mSettings.AudioPresentation, 3);
    EXPECT_STREQ(mRecall.Preset, "Studio A");
    EXPECT_STREQ(mRecall.Group, "News");
    EXPECT_STREQ(mRecall.Program, "Evening");
    EXPECT_FALSE(mRecall.SourceSelect);
    EXPECT_FALSE(mRecall.Repub);
}

TEST_F(WebBaseDolbyTest, ASelectedSourceIsNotAPresetRecall)
{
    // The flags sit at the document's own level here. A Dolby source alone still gives "dz 0": the
    // zoom flag also needs the preset to ask for the Dolby meter screen.
    mSub.ParseMetersInfo(Preset("Dolby", R"("SourceSelect":true,"Repub":true)").c_str());
    EXPECT_EQ(events, (std::vector<std::string>{"settings", "dolby 1", "source", "dz 0"}));
    EXPECT_TRUE(mRecall.SourceSelect);
    EXPECT_TRUE(mRecall.Repub);
}

TEST_F(WebBaseDolbyTest, DefaultsWithoutDecoderSettings)
{
    mSub.ParseMetersInfo(Preset("SDI").c_str());
    EXPECT_STREQ(mSettings.SpeakerConfig, "2.0");
    EXPECT_STREQ(mSettings.DownMixMode, "Auto");
    EXPECT_STREQ(mSettings.VisualiserMode, "Top View");
    EXPECT_STREQ(mSettings.CompressionMode, "Line");
    EXPECT_STREQ(mSettings.Regulation, "ATSC");
    EXPECT_STREQ(mSettings.DDModStatus, "Timeout");
}

TEST_F(WebBaseDolbyTest, ARejectedPresetEmitsNothing)
{
    // Three ways to fail: a document with no clusters, text that is not JSON, and a null pointer.
    // Each returns before the first signal, so not even the decoder settings go out.
    mSub.ParseMetersInfo(R"({"Clusters":[]})");
    mSub.ParseMetersInfo("not json");
    mSub.ParseMetersInfo(nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(WebBaseDolbyTest, EveryPresetStartsFromClearedRecords)
{
    mSub.ParseMetersInfo(Preset("SDI").c_str());
    for (int i = 0; i < cZmqSubWebBaseDolby::kSlots; ++i) {
        // Muting is the one field expected to be true, since the records are zeroed first and this
        // flag is then set in every slot.
        EXPECT_TRUE(mSub.Slots()[i].MuteOnRecall);
        EXPECT_EQ(mSub.Slots()[i].ClusterId, 0);
        EXPECT_FALSE(mSub.Slots()[i].PhaseShow);
    }
}

TEST_F(WebBaseDolbyTest, MessagesOnTheSocket)
{
    fptest::cFpFakePublisher pub;
    ASSERT_TRUE(pub.BindIpc("appServer.ipc"));
    mSub.SetupAndRun("appServer.ipc");
    // The period shows that setup got as far as polling; it would not have been started if the
    // message slot had failed to connect.
    ASSERT_EQ(mSub.PollPeriodMs(), 100);
    const std::string scale =
        R"({"Scale":"DIN","Ballistics":{"Float":"IEC_TYPE_II","Bar":"VU"},"OriginFromFp":false,)"
        R"("RedBouandry":-9,"YellowBouandry":-18})";
    // A ZeroMQ publisher drops what it sends before a subscription has reached it, so the message
    // is repeated until the first event arrives.
    ASSERT_TRUE(fptest::ResendWithEvents([&] { pub.Publish("AppMeterScalesSelect", scale); },
                                         [&] { return !events.empty(); }));
    EXPECT_STREQ(mScale.Scale, "DIN");
    EXPECT_EQ(mScale.RedBouandry, -9);
    EXPECT_EQ(mScale.YellowBouandry, -18);

    // Let the resends' echoes in (one message per 100 ms poll), then start
    // after them.
    for (size_t seen = SIZE_MAX; seen != events.size();) {
        seen = events.size();
        fptest::RunEventsFor(Ms(4 * cZmqSubWebBaseDolby::kPollMs));
    }
    events.clear();
    const std::string out = testsupport::StdoutOf([&] {
        // A message with a topic but no data frame goes first; the good preset behind it proves
        // that polling carries on after the refusal. The wait belongs inside the capture because
        // the error is printed when the message is polled, not when it is published.
        pub.Publish({"AppPresetConfiguration"});
        pub.Publish("AppPresetConfiguration", Preset("SDI"));
        fptest::WaitWithEvents([&] { return events.size() >= 4; }, Ms(5000));
    });
    // Exactly one preset's four events: the message without data added none.
    EXPECT_EQ(events, (std::vector<std::string>{"settings", "dolby 0", "preset", "dz 0"}));
    EXPECT_NE(out.find("ZUZ ERROR : Web message contains a null element (topic: AppPresetConfiguration, "
                       "Message: (null)).\n"),
              std::string::npos)
        << out;
}

} // namespace
