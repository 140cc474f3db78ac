// Cardloud for meter set 1 in the network sandbox against documents no
// application server of ours sends: a probe-enable message of half a
// megabyte full of terminal escapes, and a loudness configuration far beyond
// what its members need. The first leaves one short, visible console line;
// the second is refused, so it is neither kept nor republished. Both stay
// within the application server's frame limit (MqSock.h): a larger document
// never reaches the program.

#include "CardloudFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

namespace {

constexpr Millis kCardloudHostileTimeout(10000);
constexpr const char* kConfTopic = "IOMXHwmSetLoudnessConfiguration_1";
constexpr const char* kRepubTopic = "IOMXHwmSetLoudnessConfiguration_Repub_1";

// A configuration of meter set 1 with its members in a few hundred bytes;
// `padding` blanks after the opening brace keep it valid JSON.
std::string Configuration(unsigned userId, size_t padding = 0)
{
    return "{" + std::string(padding, ' ') +
           R"json("ClusterId":1,"LraWindow":9,"LoudnessStandard":"EBU R128 (+9)",)json"
           R"json("LoudnessWindow":"Momentary","AlarmTolerance":2,"Alarm":"Both",)json"
           R"json("ReferenceLevel":-23,"Mode":"Manual","LoudnessWindowTime":3,"UserID":)json" +
           std::to_string(userId) + "}";
}

// Meters 1 and 2 (Left, Right) form cluster 1.
const char* kStereoPreset = R"({"Clusters":[
  {"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"}],
 "MeterSet":{
  "1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},
 "SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},
 "Count":2})";

class CardloudHostileTest : public cCardloudFixture
{
protected:
    bool ConfigurationState(unsigned userId)
    {
        const std::string uid = R"("UID":)" + std::to_string(userId) + ",";
        return mState.Count([&](const Received_t& r) {
                   return r.Topic() == kConfTopic && r.frames.size() == 2 && r.frames[1].find(uid) != std::string::npos;
               }) > 0;
    }

};

TEST_F(CardloudHostileTest, ProbeEnableLineShowsABoundedVisiblePartOfTheDocument)
{
    const std::string body = R"({"Enable":true,"x":")" + std::string(512 << 10, '\x1B') + "\"}";
    ASSERT_TRUE(ResendUntil([&] { mAppServers.PublishJson(mqnames::kTopicMXProbeOptInputDataCmd, body); },
                            [&] { return mProgram.WaitForOutput("enable true", Millis(0), cProcess::Stream::Stdout); },
                            kCardloudHostileTimeout, Millis(500)))
        << mProgram.Describe();
    const std::string out = mProgram.Stdout();
    EXPECT_LT(out.size(), 64u * 1024u) << "the console got " << out.size() << " bytes";
    const size_t start = out.find(std::string(mqnames::kTopicMXProbeOptInputDataCmd) + ": ");
    ASSERT_NE(start, std::string::npos);
    const std::string line = out.substr(start, out.find('\n', start) - start);
    EXPECT_EQ(line.rfind(std::string(mqnames::kTopicMXProbeOptInputDataCmd) + R"(: {"Enable":true,"x":"\x1B\x1B)", 0),
              0u)
        << line.substr(0, 200);
    EXPECT_EQ(line.find('\x1B'), std::string::npos) << "raw escapes reached the console";
    EXPECT_LT(line.size(), 1024u);
}

TEST_F(CardloudHostileTest, OversizedConfigurationIsRefusedAndNeverRepublished)
{
    // Probe data on and a preset with a source, so the configuration in
    // force is published and republished; the subscriptions are in place
    // once a configuration of ours comes back.
    ASSERT_TRUE(ResendUntil(
        [&] {
            mAppServers.PublishJson(mqnames::kTopicMXProbeOptInputDataCmd, R"({"Enable":true})");
            mAppServers.PublishJson("AppProbeIOMatrixStream-1", kStereoPreset);
            mAppServers.PublishJson("AppProbeSetLuConf-1", Configuration(7));
        },
        [&] { return ConfigurationState(7); }, kCardloudHostileTimeout, Millis(1500)))
        << mProgram.Describe();
    // Half a megabyte of blanks, then one of ours: in order on one connection.
    mAppServers.PublishJson("AppProbeSetLuConf-1", Configuration(8, 512u << 10));
    mAppServers.PublishJson("AppProbeSetLuConf-1", Configuration(9));
    ASSERT_TRUE(WaitUntil([&] { return ConfigurationState(9); }, kCardloudHostileTimeout)) << mProgram.Describe();
    // Past a republication (every 5 s) of the configuration in force.
    const size_t seen = mState.Size();
    ASSERT_TRUE(mState.WaitFor([](const Received_t& r) { return r.Topic() == kRepubTopic; },
                               Millis(15000), seen))
        << mProgram.Describe();
    EXPECT_FALSE(ConfigurationState(8)) << "the oversized configuration was taken";
    EXPECT_EQ(mState.Count([](const Received_t& r) { return r.Topic().rfind("IOMXHwmSetLoudnessConfiguration", 0) == 0 &&
                                                         r.frames.size() == 2 && r.frames[1].size() > 8192; }),
              0u);
    // It reaches the program once per application server it listens to.
    EXPECT_GT(mSink.Count([](const SinkRecord& r) {
                  return r.message.find("configuration of ") != std::string::npos &&
                         r.message.find(" refused") != std::string::npos;
              }),
              0u);
}

} // namespace
