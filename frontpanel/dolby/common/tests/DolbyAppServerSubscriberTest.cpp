// The application-server subscriber both Dolby programs build on, under each
// program's policy: the speaker configuration the pages are given, whether
// the meter-scale selection is subscribed, and the program's own topic
// handed to its hook; on a real socket where the subscription matters.

#include "DolbyAppServerSubscriber.h"

#include "DolbyPresetDocument.h"
#include "FpMessagingTest.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using dolbytest::kDecoderConf;
using dolbytest::Preset;
using fptest::Ms;
using Events = std::vector<std::string>;

namespace {

// A program's subscriber with one topic of its own, "Own", not subscribed.
class cOwnTopicAppServer : public cDolbyAppServerSubscriber
{
public:
    cOwnTopicAppServer(const DolbyAppServerPolicy& policy, Events& events)
        : cDolbyAppServerSubscriber(policy, nullptr), mEvents(events)
    {
    }

protected:
    bool ParseProgramTopic(const std::string& topic, const char* data) override
    {
        if (topic != "Own")
            return false;
        mEvents.push_back(std::string("own ") + data);
        return true;
    }

private:
    Events& mEvents;
};

struct AppServerProgram
{
    const char* name;
    DolbyAppServerPolicy policy;
    const char* pagesSpeakerConfig; // what the pages get from a "7.1" preset
};

class DolbyAppServerSubscriberTest : public fptest::cFpMessagingTest,
                                     public ::testing::WithParamInterface<AppServerProgram>
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        QObject::connect(&mSub, &cDolbyAppServerSubscriber::sigDolbyDecoderSettings, [&](DolbyDecoderSettings_s* s) {
            mSettings = *s;
            mEvents.push_back("settings");
        });
        QObject::connect(&mSub, &cDolbyAppServerSubscriber::sigWebRecalledPreset,
                         [&](const PresetRecall_s*) { mEvents.push_back("preset"); });
        QObject::connect(&mSub, &cDolbyAppServerSubscriber::sigMeterScaleInfo,
                         [&](ScaleInfo_t* s) { mEvents.push_back(std::string("scale ") + s->Scale); });
    }

    Events mEvents;
    DolbyDecoderSettings_s mSettings{};
    cOwnTopicAppServer mSub{GetParam().policy, mEvents};
};

TEST_P(DolbyAppServerSubscriberTest, ThePagesGetThePolicysSpeakerConfiguration)
{
    mSub.ParseMetersInfo(Preset("SDI", kDecoderConf).c_str());
    EXPECT_STREQ(mSettings.SpeakerConfig, GetParam().pagesSpeakerConfig);
    EXPECT_STREQ(mSettings.VisualiserMode, "Front View"); // the rest as the preset says
}

TEST_P(DolbyAppServerSubscriberTest, TheMeterScaleArrivesOnlyWhereThePolicySubscribesIt)
{
    fptest::cFpFakePublisher pub;
    ASSERT_TRUE(pub.BindIpc("appServer.ipc"));
    mSub.SetupAndRun("appServer.ipc");
    ASSERT_EQ(mSub.PollPeriodMs(), 100);
    // Presets always arrive: once one is through, a scale published before
    // a later preset has had its chance when that preset is taken.
    ASSERT_TRUE(fptest::ResendWithEvents([&] { pub.Publish("AppPresetConfiguration", Preset("SDI")); },
                                         [&] { return !mEvents.empty(); }));
    const std::string scale = R"({"Scale":"DIN","Ballistics":{"Float":"IEC_TYPE_II","Bar":"VU"},)"
                              R"("OriginFromFp":false,"RedBouandry":-9,"YellowBouandry":-18})";
    // The marker after the scale is a Dolby preset, the resends were not.
    bool marker = false;
    QObject::connect(&mSub, &cDolbyAppServerSubscriber::sigPresetIsDolby, [&](bool dolby) { marker = dolby; });
    pub.Publish("AppMeterScalesSelect", scale);
    pub.Publish("AppPresetConfiguration", Preset("Dolby"));
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return marker; }, Ms(5000)));
    const bool scaleSeen = std::find(mEvents.begin(), mEvents.end(), "scale DIN") != mEvents.end();
    EXPECT_EQ(scaleSeen, GetParam().policy.subscribeMeterScales);
}

TEST_P(DolbyAppServerSubscriberTest, TheProgramsTopicReachesItsHookAndOthersAreReported)
{
    auto message = [](const std::string& topic, const std::string& data) {
        MqMessage m;
        m.Append(topic.data(), topic.size());
        m.Append(data.data(), data.size());
        return m;
    };
    const MqMessage own = message("Own", "x");
    mSub.sltNewMessage(&own);
    EXPECT_EQ(mEvents, Events{"own x"});
    const MqMessage other = message("Elsewhere", "{}");
    const std::string out = testsupport::StdoutOf([&] { mSub.sltNewMessage(&other); });
    EXPECT_EQ(out, "ZUZ ERROR : JsonParseWebBaseDolby received an unhandled topic: Elsewhere\n");
}

// An application server's unknown topic of terminal escapes, far past what a
// console line shows, many times: one line at first (then one per
// interval), the escapes made visible, the topic cut.
TEST_P(DolbyAppServerSubscriberTest, AHostileTopicReachesTheConsoleVisibleBoundedAndOnce)
{
    const std::string topic = "Elsewhere\x1B[2J\x1B]0;owned\x07" + std::string(4096, 'x');
    MqMessage message;
    message.Append(topic.data(), topic.size());
    message.Append("{}", 2);
    const std::string out = testsupport::StdoutOf([&] {
        for (int i = 0; i < 20; ++i)
            mSub.sltNewMessage(&message);
    });
    EXPECT_EQ(out.find('\x1B'), std::string::npos) << "a peer's escape reached the console raw";
    EXPECT_EQ(out.rfind("ZUZ ERROR : JsonParseWebBaseDolby received an unhandled topic: "
                        "Elsewhere\\x1B[2J\\x1B]0;owned\\x07xxx",
                        0),
              0u)
        << out;
    EXPECT_EQ(out.find("unhandled topic", out.find("unhandled topic") + 1), std::string::npos)
        << "more than one line:\n"
        << out;
    EXPECT_LT(out.size(), 512u) << "the topic was not cut";
}

// The two programs' policies as their subscribers use them.
INSTANTIATE_TEST_SUITE_P(Programs, DolbyAppServerSubscriberTest,
                         ::testing::Values(AppServerProgram{"Codecview", {"2.0", true}, "2.0"},
                                           AppServerProgram{"Metaview", {nullptr, false}, "7.1"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
