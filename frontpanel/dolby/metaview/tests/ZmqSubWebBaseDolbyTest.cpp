// The metadata program's application-server subscriber: a recalled preset
// becomes the decoder settings (with the visualiser's view) and the recall
// record, and says whether the window must step aside; only
// "AppPresetConfiguration" is subscribed.

#include "metaview/ZmqSubWebBaseDolby.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using fptest::Ms;
using metaview::cZmqSubWebBaseDolby;
using Events = std::vector<std::string>;

namespace {

// Serves both as the "DolbyDecoderConf" member of a preset and as a document of its own. Preset()
// searches it for "Front View", so that text has to stay in it.
const char* const kDecoderConf =
    R"({"DecoderConfig":{"SpeakerConfig":"5.1.2","StereoDownMixMode":"LoRo","VisualiserView":"Front View",)"
    R"("AtmosDecode":true,"SurroundMix":false},"DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.5,)"
    R"("CompressionBoost":1},"ED2Config":{"AudioPresentation":1},"LoudnessConfig":{"Preset":"EBU",)"
    R"("SpeechThreshold":20,"DialogueIntelligence":true},"IsDecModulePresent":true,"DecModuleStatus":"Okay"})";

// A preset document: one stereo cluster whose meters take a Dolby source,
// the given names (JSON text), and the decoder configuration (the front view;
// the marker's is the top view).
std::string Preset(const std::string& name, const std::string& extra = "", bool marker = false)
{
    // Works on a copy, so the shared text keeps its front view. The 10 is the length of "Front
    // View"; were the text not found, replace would throw std::out_of_range.
    std::string conf = kDecoderConf;
    if (marker)
        conf.replace(conf.find("Front View"), 10, "Top View");
    // The name goes into the JSON as it is, so quotes in it must already be escaped, as in News
    // \"at\" 6. The extra text lands behind the decoder configuration and must bring its own
    // leading comma, as in ,"SourceSelect":true.
    return R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo",)"
           R"("Name":"Main"}],"MeterSet":{"1":{"Speaker":"Left","Source":{"Channel":1,"Type":"Dolby"}},)"
           R"("2":{"Speaker":"Right","Source":{"Channel":2,"Type":"Dolby"}}},"SystemClockSource":{"Type":"AES",)"
           R"("ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},"Name":{"Preset":")" +
           name + R"(","Program":"Evening","Group":"Studio 4"},"DolbyDecoderConf":)" + conf + extra + "}";
}

// Plays the application server on its endpoint and turns the subscriber's signals into short
// strings, while copies of the last settings and recall record allow checks on single fields.
class AppServerSubscriberTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mServer.BindIpc(mqnames::kAppServer));
        mSub.SetupAndRun(mqnames::kAppServer);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 100);
        // The marker's signals (its settings name the top view, and what
        // follows them) are one event, "marker".
        auto& e = mExchange.events;
        // A preset gives several signals, and the settings come first. This handler therefore
        // decides from the view whether the marker is being handled, and the handlers below read
        // mbInMarker to keep quiet for the rest of that message.
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, &mSub,
                         [&](DolbyDecoderSettings_s* s) {
                             mbInMarker = std::strcmp(s->VisualiserMode, "Top View") == 0;
                             if (mbInMarker) {
                                 e.push_back("marker");
                                 return;
                             }
                             // Reached only for presets that are not the marker, so mSettings
                             // still holds the tested preset's values after the marker has passed.
                             // The structure is copied because the pointer is only the signal's
                             // argument.
                             mSettings = *s;
                             e.push_back(std::string("settings:") + s->VisualiserMode);
                         });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigWebRecalledPreset, &mSub,
                         [&](const PresetRecall_s* r) {
                             mRecall = *r;
                             if (!mbInMarker)
                                 e.push_back(std::string("recall:") + r->Preset);
                         });
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigSourceSelected, &mSub, [&](const PresetRecall_s* r) {
            mRecall = *r;
            if (!mbInMarker)
                e.push_back(std::string("source:") + r->Preset);
        });
        // Recorded for false as well, so the expected lists show "dz:0" when the window need not
        // step aside.
        QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigApplyDZMeters, &mSub, [&](bool apply) {
            if (!mbInMarker)
                e.push_back(apply ? "dz:1" : "dz:0");
        });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mServer;
    // The marker is a complete, valid preset that differs in its name and its top view. A test
    // preset with the top view would be taken for the marker and leave no events of its own.
    fptest::cMarkedExchange mExchange{mServer,
                                      {"AppPresetConfiguration", Preset("Marker", "", true)},
                                      "marker",
                                      Ms(cZmqSubWebBaseDolby::kPollMs)};
    cZmqSubWebBaseDolby mSub;
    bool mbInMarker = false;
    DolbyDecoderSettings_s mSettings{};
    PresetRecall_s mRecall{};
};

TEST_F(AppServerSubscriberTest, RecalledPresetGivesSettingsThenTheRecall)
{
    // The escaped quotes arrive as plain ones in the recall record. The list also fixes the order:
    // settings, then recall, then the Dolby meter answer.
    EXPECT_EQ(mExchange.Exchange({"AppPresetConfiguration", Preset(R"(News \"at\" 6)")}),
              (Events{"settings:Front View", "recall:News \"at\" 6", "dz:0"}));
    EXPECT_STREQ(mRecall.Group, "Studio 4");
    EXPECT_STREQ(mRecall.Program, "Evening");
    EXPECT_FALSE(mRecall.SourceSelect);
    // A Dolby source, but the preset does not ask for the Dolby meter.
    EXPECT_FALSE(mRecall.ApplyDolbyMeterScreen);
    EXPECT_STREQ(mSettings.SpeakerConfig, "5.1.2"); // this program keeps the preset's own
    EXPECT_TRUE(mSettings.AtmosDecode);
    EXPECT_STREQ(mSettings.DDModStatus, "Okay");
}

TEST_F(AppServerSubscriberTest, SelectedSourceIsNotARecalledPreset)
{
    // The "SourceSelect" member swaps the recall signal for the source signal; the settings before
    // it and the Dolby meter answer after it stay the same.
    EXPECT_EQ(mExchange.Exchange({"AppPresetConfiguration", Preset("SDI 1", R"(,"SourceSelect":true)")}),
              (Events{"settings:Front View", "source:SDI 1", "dz:0"}));
}

TEST_F(AppServerSubscriberTest, RejectedPresetEmitsNothing)
{
    // This is valid JSON with a preset name but without the other parts. No signal at all may come
    // out, not even a recall with the name alone.
    EXPECT_EQ(mExchange.Exchange({"AppPresetConfiguration", R"({"Name":{"Preset":"x"}})"}), Events{});
    EXPECT_EQ(mExchange.Exchange({"AppPresetConfiguration", "not json"}), Events{});
}

TEST_F(AppServerSubscriberTest, OnlyPresetsAreSubscribed)
{
    // The body is one that ParseDolbyDecSettings accepts when called directly, as the next test
    // shows, so the missing event is due to the topic and not to the content.
    EXPECT_EQ(mExchange.Exchange({"AppDolbyDecoderSettings", kDecoderConf}), Events{});
    EXPECT_EQ(mExchange.Exchange({"AppMeterScalesSelect", R"({"Scale":"EBU"})"}), Events{});
}

TEST_F(AppServerSubscriberTest, DecoderSettingsAndScaleDocumentsWhenHandedOver)
{
    // The parse methods are called without the socket, so their signals are recorded before the
    // call returns and no marker is needed. The list is cleared first so that it holds this call's
    // events alone.
    Events& e = mExchange.events;
    e.clear();
    mSub.ParseDolbyDecSettings(kDecoderConf);
    EXPECT_EQ(e, Events{"settings:Front View"});
    ScaleInfo_t scale{};
    // The fixture has no handler for this signal, so the test connects its own and copies the
    // structure for the checks after the call.
    QObject::connect(&mSub, &cZmqSubWebBaseDolby::sigMeterScaleInfo, &mSub, [&](ScaleInfo_t* s) { scale = *s; });
    mSub.ParseMeterScale(R"({"Scale":"EBU","Ballistics":{"Float":"VU","Bar":"IEC_TYPE_II"},"OriginFromFp":false,)"
                         R"("RedBouandry":-9,"YellowBouandry":-18})");
    EXPECT_STREQ(scale.Scale, "EBU");
    EXPECT_STREQ(scale.Bar, "IEC_TYPE_II");
}

} // namespace
