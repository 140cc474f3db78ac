// Cardloud as a process in the network sandbox: its command line, the
// invalid-source records, a preset that makes its cluster's meters the
// source, the command sequences, the configuration and its republication,
// the heartbeat and the application command that ends it. The card's
// hardware manager, the application servers, the heartbeat monitor and the
// log sink are fakes; the program's readings are checked against the power
// scale's definition L = 10*log10(P) - C - 0.6974.

#include "CardloudFixture.h"
#include "LoudnessReference.h"
#include "RawBlockSource.h"
#include "RecordedLoudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace testsupport;

namespace {

constexpr Millis kCardloudTimeout(10000);
constexpr const char* kDataName = "ProbeLc1LoudnessDataPub-m1c1.ipc";

// Meters 1 (Left), 2 (Right) and 3 (LFE) form cluster 1; meter 4 is cluster
// 2; meter 5 has no channel.
const char* kPreset = R"({"Clusters":[
  {"FirstMeter":1,"NumberOfMeters":3,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"},
  {"FirstMeter":4,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Other"}],
 "MeterSet":{
  "1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "3":{"Speaker":"LowFrequencyEffects","Source":{"Channel":3,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "4":{"Speaker":"Left","Source":{"Channel":4,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "5":{"Speaker":"Right","Source":{"Channel":0,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},
 "SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},
 "Count":4})";

const char* kManualConf = R"json({"ClusterId":1,"LraWindow":9,"LoudnessStandard":"EBU R128 (+9)",)json"
                          R"json("LoudnessWindow":"Momentary","AlarmTolerance":2,"Alarm":"Both",)json"
                          R"json("ReferenceLevel":-23,"Mode":"Manual","LoudnessWindowTime":3,"UserID":7})json";

// A block in which cluster 1 reads `loudness` with peak words of 1000 on the
// front meters, the LFE meter carries a peak of 20000 (its power does not
// count) and the other cluster's meter far more of both.
CardBlock_t Block(double loudness)
{
    CardBlock_t b{};
    const uint64_t total = CardPower(loudness);
    b.powers[0] = total / 2;
    b.powers[1] = total - total / 2;
    b.powers[2] = total * 100;
    b.powers[3] = total * 1000;
    b.peaks[0] = 1000;
    b.peaks[1] = 1000;
    b.peaks[2] = 20000;
    b.peaks[3] = 30000;
    b.presetCount = 4;
    return b;
}

// 20*log10(20000/32768) in hundredths of a dB.
constexpr int16_t kLfePeak = -429;

class CardloudProcessTest : public cCardloudFixture
{
protected:
    void StartPeers() override
    {
        ASSERT_TRUE(mRaw.Start("hwmProbeLuRawDataPub-1.ipc", "ProbeLuRawData-1"));
        ASSERT_TRUE(mData.Start({MqIpcEndpoint(kDataName)}, {mqnames::kTopicLoudnessData}));
    }

    void StopPeers() override
    {
        mRaw.Stop();
        mData.Stop();
    }

    std::vector<LoudnessMessage_t> Records(size_t from = 0) const { return DecodeAll(mData, from); }

    // Index of the first record from `from` on that matches.
    std::optional<size_t> WaitRecord(const std::function<bool(const LoudnessMessage_t&)>& match,
                                     size_t from = 0)
    {
        auto found = mData.WaitFor([&](const Received_t& r) { return match(Decode(r)); },
                                   kCardloudTimeout, from);
        if (!found)
            return std::nullopt;
        const std::vector<Received_t> all = mData.Messages();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].at == found->at && match(Decode(all[i])))
                return i;
        }
        return std::nullopt;
    }

    std::optional<Received_t> WaitState(const std::string& topic, const std::string& contains, size_t from = 0)
    {
        return mState.WaitFor(
            [&](const Received_t& r) {
                return r.Topic() == topic && r.frames.size() == 2 &&
                       r.frames[1].find(contains) != std::string::npos;
            },
            kCardloudTimeout, from);
    }

    // Sends until `done` holds; `every` long enough not to repeat a command
    // that has already arrived.
    bool SendApp(const std::string& topic, const std::string& json, const std::function<bool()>& done,
                 Millis every = Millis(1500))
    {
        return ResendUntil([&] { mAppServers.PublishJson(topic, json); }, done, kCardloudTimeout, every);
    }

    // Some time of the program's own clock: `n` more heartbeats.
    void WaitBeats(size_t n)
    {
        const size_t target = mMon.CountBeats("Cardloud1") + n;
        ASSERT_TRUE(WaitUntil([&] { return mMon.CountBeats("Cardloud1") >= target; }, kCardloudTimeout));
    }

    void EnableProbeData()
    {
        ASSERT_TRUE(SendApp(mqnames::kTopicMXProbeOptInputDataCmd, R"({"Enable":true})",
                            [&] { return mData.Size() > 0; }, Millis(300)))
            << mProgram.Describe();
    }

    // Probe data on, the preset in place and cluster 1 reading -23 LUFS.
    void MeasureCluster()
    {
        mRaw.SetCardBlock(Block(-23.0));
        EnableProbeData();
        ASSERT_TRUE(SendApp("AppProbeIOMatrixStream-1", kPreset, [&] {
            return Count([](const LoudnessMessage_t& m) { return m.Command() == 3; }) > 0;
        })) << mProgram.Describe();
        ASSERT_TRUE(WaitRecord([](const LoudnessMessage_t& m) {
            return m.Momentary() == -230 && m.ShortTerm() == -230 && m.Command() == 3;
        })) << mProgram.Describe();
    }

    size_t Count(const std::function<bool(const LoudnessMessage_t&)>& match) const
    {
        return mData.Count([&](const Received_t& r) { return match(Decode(r)); });
    }

    static std::string Command(const char* command, int cluster)
    {
        return std::string(R"({"Command":")") + command + R"(","ClusterId":)" + std::to_string(cluster) + "}";
    }

    cRawBlockSource mRaw;
    cSubRecorder mData;
};

TEST_F(CardloudProcessTest, WithoutASourceItPublishesTenInvalidRecordsThenNothing)
{
    mRaw.SetCardBlock(Block(-23.0));
    EnableProbeData();
    ASSERT_TRUE(WaitUntil([&] { return mData.Size() >= 10; }, kCardloudTimeout)) << mProgram.Describe();
    WaitBeats(2);
    const std::vector<LoudnessMessage_t> records = Records();
    ASSERT_EQ(records.size(), 10u);
    for (size_t i = 0; i < records.size(); ++i) {
        const LoudnessMessage_t& m = records[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(m.wellFormed);
        EXPECT_EQ(m.frames, 12u);
        EXPECT_EQ(m.values, (std::vector<int16_t>{-990, -990, -990, -990, 0, -990, -9900, -9900,
                                                  static_cast<int16_t>(i < 5 ? 1 : 0), 0, 1}));
    }
}

TEST_F(CardloudProcessTest, PresetMakesTheClusterTheSourceAndWeightsItsMeters)
{
    MeasureCluster();
    // Reset (one record), start, then running: the commands go out as states.
    auto reset = WaitState("IOMXHwmLoudnessCmd_1", R"("Command":"Reset")");
    ASSERT_TRUE(reset);
    EXPECT_NE(reset->frames[1].find(R"("ClusterId":1)"), std::string::npos) << reset->frames[1];
    EXPECT_NE(reset->frames[1].find(R"("MeterSet":1)"), std::string::npos) << reset->frames[1];
    ASSERT_TRUE(WaitState("IOMXHwmLoudnessCmd_1", R"("Command":"Start")"));

    auto running = WaitRecord([](const LoudnessMessage_t& m) { return m.Command() == 3 && m.Momentary() == -230; });
    ASSERT_TRUE(running);
    const LoudnessMessage_t m = Records(*running).front();
    EXPECT_TRUE(m.wellFormed);
    EXPECT_EQ(m.frames, 12u);
    EXPECT_EQ(m.ValidSource(), 1);
    EXPECT_EQ(m.Cluster(), 1);
    // The LFE meter's peak counts, the other cluster's does not.
    EXPECT_EQ(m.TruePeak(), kLfePeak);
    EXPECT_EQ(m.MaxTruePeak(), kLfePeak);
    EXPECT_EQ(m.MaxMomentary(), -230);
}

TEST_F(CardloudProcessTest, PauseFreezesPlayResumesResetRestartsInContinuousMode)
{
    MeasureCluster();
    ASSERT_TRUE(SendApp("AppIOMXLoudnessCmd-1", R"({"Command":"Pause","ClusterId":1,"UserID":5})", [&] {
        return Count([](const LoudnessMessage_t& m) { return m.Command() == 2; }) > 0;
    }));
    auto paused = WaitState("IOMXHwmLoudnessCmd_1", R"("Command":"Pause")");
    ASSERT_TRUE(paused);
    EXPECT_NE(paused->frames[1].find(R"("UID":5)"), std::string::npos) << paused->frames[1];

    // The level drops by 10 LU; a second of blocks later the records still
    // show the paused values.
    mRaw.SetCardBlock(Block(-33.0));
    const uint64_t sent = mRaw.Sent();
    ASSERT_TRUE(WaitUntil([&] { return mRaw.Sent() >= sent + 50; }, kCardloudTimeout));
    const size_t from = mData.Size();
    ASSERT_TRUE(WaitUntil([&] { return mData.Size() >= from + 5; }, kCardloudTimeout));
    for (const LoudnessMessage_t& m : Records(from)) {
        EXPECT_EQ(m.Command(), 2);
        EXPECT_EQ(m.Momentary(), -230);
    }

    ASSERT_TRUE(SendApp("AppIOMXLoudnessCmd-1", Command("Play", 1), [&] {
        return Count([](const LoudnessMessage_t& m) { return m.Command() == 4; }) > 0;
    }));
    auto resumed = WaitRecord([](const LoudnessMessage_t& m) { return m.Command() == 4 && m.Momentary() == -330; });
    ASSERT_TRUE(resumed);
    EXPECT_EQ(Records(*resumed).front().MaxMomentary(), -230);

    // Commands for another cluster or meter set are ignored; the reset that
    // follows them on the same connection shows they have arrived.
    mAppServers.PublishJson("AppIOMXLoudnessCmd-1", Command("Pause", 2));
    mAppServers.PublishJson("AppIOMXLoudnessCmd-1", R"({"Command":"Pause"})");
    mAppServers.PublishJson("AppIOMXLoudnessCmd-10", Command("Pause", 1));
    const size_t beforeReset = mData.Size();
    mAppServers.PublishJson("AppIOMXLoudnessCmd-1", Command("Reset", 1));
    auto reset = WaitRecord([](const LoudnessMessage_t& m) { return m.MaxMomentary() == -990; }, beforeReset);
    ASSERT_TRUE(reset) << mProgram.Describe();
    EXPECT_EQ(Records(*reset).front().Command(), 4) << "the reset keeps the last command";
    EXPECT_EQ(Records(*reset).front().TruePeak(), -9900);
    EXPECT_EQ(Count([](const LoudnessMessage_t& m) { return m.Command() == 2; }),
              Count([](const LoudnessMessage_t& m) { return m.Command() == 2 && m.Momentary() == -230; }))
        << "no pause after the play";
    EXPECT_TRUE(WaitState("IOMXHwmLoudnessCmd_1", R"("Command":"Reset")"));
    // After the reset the maximum starts again from the new level.
    EXPECT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.MaxMomentary() == -330; }, *reset));
}

// A preset message without a document cannot be parsed: the preset is reset,
// no meter feeds the cluster and the invalid-source records start again.
TEST_F(CardloudProcessTest, PresetMessageWithoutADocumentLeavesNoSource)
{
    MeasureCluster();
    const size_t from = mData.Size();
    auto invalid = [&] {
        return mData.WaitFor(
                   [](const Received_t& r) { return Decode(r).ValidSource() == 0; },
                   Millis(0), from)
            .has_value();
    };
    ASSERT_TRUE(ResendUntil([&] { mAppServers.Publish("AppProbeIOMatrixStream-1", {}); }, invalid, kCardloudTimeout,
                            Millis(1500)))
        << mProgram.Describe();
    EXPECT_TRUE(mSink.WaitForText("Preset parsing failed so preset is reset to initial state", kCardloudTimeout));
}

TEST_F(CardloudProcessTest, ManualModeConfigurationStopsOnStopAndIsRepublished)
{
    MeasureCluster();
    const size_t states = mState.Size();
    ASSERT_TRUE(SendApp("AppProbeSetLuConf-1", kManualConf, [&] {
        return mState.Count([](const Received_t& r) {
                   return r.Topic() == "IOMXHwmSetLoudnessConfiguration_1";
               }) > 0;
    }));
    const std::string expectedConf = std::string(R"({"ClusterId":1,"MeterSet":1,"UID":7,"Conf":)") + kManualConf + "}";
    auto conf = WaitState("IOMXHwmSetLoudnessConfiguration_1", "", states);
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf->frames[1], expectedConf);
    ASSERT_TRUE(WaitState("IOMXHwmLoudnessCmd_1", R"("Command":"Start")", states));

    // In manual (start/stop) mode a STOP ends publishing.
    ASSERT_TRUE(SendApp("AppIOMXLoudnessCmd-1", Command("Stop", 1), [&] {
        return mState.Count([](const Received_t& r) {
                   return r.Topic() == "IOMXHwmLoudnessCmd_1" && r.frames[1].find("Stop") != std::string::npos;
               }) > 0;
    }));
    const size_t stoppedAt = mData.Size();
    WaitBeats(2);
    EXPECT_LE(mData.Size(), stoppedAt + 1) << "records after the stop";

    // Every 5 s: the configuration and the last command, repeated.
    auto repubConf = WaitState("IOMXHwmSetLoudnessConfiguration_Repub_1", "");
    ASSERT_TRUE(repubConf);
    EXPECT_EQ(repubConf->frames[1], expectedConf);
    EXPECT_TRUE(WaitState("IOMXHwmLoudnessCmd_Repub_1", R"("Command":"Stop")"));

    // PLAY after STOP starts a new measurement.
    mAppServers.PublishJson("AppIOMXLoudnessCmd-1", Command("Play", 1));
    EXPECT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.Command() == 3 && m.Momentary() == -230; },
                           stoppedAt))
        << mProgram.Describe();
}

TEST_F(CardloudProcessTest, ShortRawFramesAreDroppedAndLogged)
{
    MeasureCluster();
    mRaw.SetFrames({std::string(64, '\0'), std::string(100, '\x7f'), std::string(4, '\0')});
    ASSERT_TRUE(mSink.WaitForText("Raw loudness block dropped: power frame missing or short", kCardloudTimeout))
        << mProgram.Describe();
    // Nothing of the short block reached the measurement.
    const size_t from = mData.Size();
    ASSERT_TRUE(WaitUntil([&] { return mData.Size() >= from + 5; }, kCardloudTimeout));
    for (const LoudnessMessage_t& m : Records(from))
        EXPECT_EQ(m.MaxMomentary(), -230);
}

TEST_F(CardloudProcessTest, BeatsOverTcpAndLeavesOnTheApplicationCommand)
{
    auto beat = mMon.WaitForBeat("Cardloud1", kCardloudTimeout);
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->body, R"({"HbKey":"Cardloud1","Version":"KespOne-v1.7.0","State":1})");
    ASSERT_TRUE(ResendUntil([&] { mMon.PublishAppCmd(mqnames::kAppCmdReboot); },
                            [&] { return !mProgram.Running(); }, kCardloudTimeout, Millis(500)));
    auto status = mProgram.WaitExit(kCardloudTimeout);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_NE(mProgram.Stdout().find("LoudCalc exiting..."), std::string::npos);
    EXPECT_TRUE(mSink.WaitForText("Got app command 9. Exiting ...", kCardloudTimeout));
}

// ---------------------------------------------------------------------------

// Meter set 0 gives its data and state streams one endpoint name: both bind
// at start-up and the state messages (here the five-second republication)
// reach a subscriber of that endpoint.
class CardloudMeterSetZeroTest : public cRunRootTest
{
};

TEST_F(CardloudMeterSetZeroTest, StateMessagesTravelOnTheDataEndpoint)
{
    UNIT_REQUIRE_SANDBOX();
    cFakeLogSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Error();
    cSubRecorder states;
    ASSERT_TRUE(states.Start({MqIpcEndpoint(mqnames::kLc1LoudnessDataPub)}, {"IOMXHwmLoudnessCmd_Repub_0"}));
    cProcess program;
    ASSERT_TRUE(program.Start({CARDLOUD_PROGRAM, "-m", "0", "-c", "1"})) << program.StartError();

    ASSERT_TRUE(WaitUntil([&] { return states.Size() > 0; }, kCardloudTimeout)) << program.Describe();
    const Received_t state = states.Messages().front();
    ASSERT_EQ(state.frames.size(), 2u);
    // No command carried out yet; meter set 0's documents carry no cluster.
    EXPECT_EQ(state.frames[1], R"({"Command":"None","OriginFromFp":false})");
    EXPECT_EQ(sink.Count([](const SinkRecord& r) {
                  return r.message.find("Failed to initialize HWM Pubs.") != std::string::npos;
              }),
              0u);
}

struct CommandLineCase
{
    std::vector<std::string> args;
    const char* message;
};

class CardloudCommandLineTest : public cRunRootTest, public ::testing::WithParamInterface<CommandLineCase>
{
};

TEST_P(CardloudCommandLineTest, RefusesAndExitsWithStatusOne)
{
    std::vector<std::string> argv = {CARDLOUD_PROGRAM};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    cProcess program;
    ASSERT_TRUE(program.Start(argv)) << program.StartError();
    auto status = program.WaitExit(kCardloudTimeout);
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_NE(program.Stderr().find(GetParam().message), std::string::npos) << program.Describe();
}

const char* kUsage = "Usage: ";
const char* kCluster = "Please provide valid cluster number, 1,2,...,or 8";

INSTANTIATE_TEST_SUITE_P(Options, CardloudCommandLineTest,
                         ::testing::Values(CommandLineCase{{"-m", "1"}, kCluster},
                                           CommandLineCase{{"-c", "9"}, kCluster},
                                           CommandLineCase{{"-c", "0"}, kCluster},
                                           CommandLineCase{{"-c", "1", "-s", "2"}, kUsage},
                                           CommandLineCase{{"-h"}, kUsage},
                                           CommandLineCase{{"-c", "1", "-x"}, kUsage}));

} // namespace
