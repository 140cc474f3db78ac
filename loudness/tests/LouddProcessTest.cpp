// Loudd as a process in the network sandbox, for meter set 0 (local
// endpoints) and meter set 2 (the probe topics, results on TCP port 2302):
// nothing before START, the readings on the main board's power scale, the
// cluster selection, commands for other meter sets, stop and play, the
// configuration windows, the heartbeat and the application command.

#include "LoudnessReference.h"
#include "RawBlockSource.h"
#include "RecordedLoudness.h"


#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>

using namespace testsupport;

namespace {

constexpr Millis kLouddTimeout(10000);

// A true-peak sample of 16384 is half of full scale: -6.02 dBTP.
constexpr uint16_t kPeakSample = 16384;
constexpr int16_t kPeakHundredths = -602;

class LouddProcessTest : public cRunRootTest
{
protected:
    struct Setup
    {
        int meterSet;
        std::string rawName; // local endpoint name
        std::string rawTopic;
        std::string hwmEndpoint;
        std::string resultEndpoint;
        std::string hbKey;
    };

    void Start(const Setup& setup)
    {
        UNIT_REQUIRE_SANDBOX();
        mSetup = setup;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mMon.Start()) << mMon.Error();
        ASSERT_TRUE(mAppServer.Bind({MqIpcEndpoint(mqnames::kAppServer)})) << mAppServer.Error();
        ASSERT_TRUE(mHwm.Bind({setup.hwmEndpoint})) << mHwm.Error();
        ASSERT_TRUE(mRaw.Start(setup.rawName, setup.rawTopic));
        mRaw.SetMainBoardBlock(kPeakSample, MainBoardPower(-23.0));
        ASSERT_TRUE(mData.Start({setup.resultEndpoint}, {mqnames::kTopicLoudnessData}));
        ASSERT_TRUE(mProgram.Start({LOUDD_PROGRAM, "-m", std::to_string(setup.meterSet)}))
            << mProgram.StartError();
        // The loop runs once the log sink has the start-up line.
        ASSERT_TRUE(mSink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", kLouddTimeout))
            << mProgram.Describe();
    }

    void TearDown() override
    {
        mProgram.Stop();
        mRaw.Stop();
        mData.Stop();
    }

    std::vector<LoudnessMessage_t> Records(size_t from = 0) const { return DecodeAll(mData, from); }

    bool WaitRecord(const std::function<bool(const LoudnessMessage_t&)>& match, size_t from = 0)
    {
        return mData
            .WaitFor([&](const Received_t& r) { return match(Decode(r)); }, kLouddTimeout, from)
            .has_value();
    }

    std::string HwmTopic(const char* base) const
    {
        if (mSetup.meterSet == 0)
            return base;
        return "IOMX" + std::string(base) + "_" + std::to_string(mSetup.meterSet);
    }

    std::string Command(const char* command) const
    {
        return std::string(R"({"Command":")") + command + R"(","MeterSet":)" + std::to_string(mSetup.meterSet) +
               "}";
    }

    // Sends the cluster selection and START until the first record after a
    // round carries the cluster; mStarted is that record's index. The
    // program's subscriptions may reach the publisher between the two sends
    // of one round, so a round can deliver START without its selection and
    // measure with the cluster before it.
    void StartWithCluster(int cluster)
    {
        const std::string selection =
            R"({"ClusterId":)" + std::to_string(cluster) + R"(,"MeterSet":)" + std::to_string(mSetup.meterSet) + "}";
        ASSERT_TRUE(ResendUntil(
            [&] {
                mStarted = mData.Size();
                mAppServer.PublishJson(mqnames::kTopicMXProbeInputDataCmd, R"({"Enable":true})");
                mHwm.PublishJson(HwmTopic(mqnames::kTopicHwmSetLoudnessCluster), selection);
                mHwm.PublishJson(HwmTopic(mqnames::kTopicHwmLoudnessCmd), Command("Start"));
            },
            [&] { return mData.Size() > mStarted && Records(mStarted).front().Cluster() == cluster; },
            kLouddTimeout, Millis(1500)))
            << mProgram.Describe();
    }

    // Some time of the program's own clock: `n` seconds of records.
    void WaitRecords(size_t n)
    {
        const size_t target = mData.Size() + n;
        ASSERT_TRUE(WaitUntil([&] { return mData.Size() >= target; }, kLouddTimeout)) << mProgram.Describe();
    }

    // Exactly `n` more blocks, then the source pauses.
    void SendBlocks(int64_t n)
    {
        const uint64_t target = mRaw.Sent() + static_cast<uint64_t>(n);
        mRaw.Limit(n);
        ASSERT_TRUE(WaitUntil([&] { return mRaw.Sent() >= target; }, kLouddTimeout));
    }

    // `n` more blocks from the raw source.
    void WaitBlocks(uint64_t n)
    {
        const uint64_t target = mRaw.Sent() + n;
        ASSERT_TRUE(WaitUntil([&] { return mRaw.Sent() >= target; }, kLouddTimeout));
    }

    void ExpectExitOnAppCommand(int command)
    {
        ASSERT_TRUE(ResendUntil([&] { mMon.PublishAppCmd(command); }, [&] { return !mProgram.Running(); },
                                kLouddTimeout, Millis(500)));
        auto status = mProgram.WaitExit(kLouddTimeout);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->CleanExit()) << status->Describe();
    }

    Setup mSetup;
    cFakeLogSink mSink;
    cFakeHbMon mMon;
    cTopicPublisher mAppServer;
    cTopicPublisher mHwm;
    cRawBlockSource mRaw;
    cSubRecorder mData;
    cProcess mProgram;
    size_t mStarted = 0;
};

class LouddMeterSetZeroTest : public LouddProcessTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        Start({0, mqnames::kProg1LoudnessDataPub, mqnames::kTopicLoudnessDspData,
               MqIpcEndpoint(mqnames::kHwmStates), MqIpcEndpoint(mqnames::kLc1LoudnessDataPub), "Loudd"});
    }
};

TEST_F(LouddMeterSetZeroTest, MeasuresFromStartUntilStopAndOnlyStartResumes)
{
    StartWithCluster(3);
    // The first record is the one the reset publishes.
    const LoudnessMessage_t first = Records(mStarted).front();
    EXPECT_TRUE(first.wellFormed);
    EXPECT_EQ(first.frames, 10u);
    EXPECT_EQ(first.values, (std::vector<int16_t>{-990, -990, -990, -990, 0, -990, -9900, -9900, 3}));
    ASSERT_TRUE(WaitRecord([](const LoudnessMessage_t& m) {
        return m.Momentary() == -230 && m.ShortTerm() == -230 && m.Integrated() == -230 && m.Program() == -230;
    })) << mProgram.Describe();
    const LoudnessMessage_t running = Records().back();
    EXPECT_EQ(running.frames, 10u);
    EXPECT_EQ(running.TruePeak(), kPeakHundredths);
    EXPECT_EQ(running.MaxTruePeak(), kPeakHundredths);
    EXPECT_EQ(running.Cluster(), 3);

    // A stop for meter set 2 is not ours; a pause does not freeze the values.
    mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, R"({"Command":"Stop","MeterSet":2})");
    mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, Command("Pause"));
    mRaw.SetMainBoardBlock(kPeakSample, MainBoardPower(-33.0));
    ASSERT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.Momentary() == -330; }))
        << mProgram.Describe();

    // STOP ends publishing; PLAY does not bring it back, START does.
    mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, Command("Stop"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const size_t before = mData.Size();
            WaitBlocks(15);
            return mData.Size() == before;
        },
        kLouddTimeout))
        << "still publishing after STOP";
    mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, Command("Play"));
    const size_t stopped = mData.Size();
    WaitBlocks(100);
    EXPECT_EQ(mData.Size(), stopped) << "PLAY after STOP published";
    mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, Command("Start"));
    EXPECT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.MaxMomentary() == -330; }, stopped))
        << mProgram.Describe();

    auto beat = mMon.WaitForBeat("Loudd", kLouddTimeout);
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->body, R"({"HbKey":"Loudd","Version":"KespOne-v1.7.0","State":1})");
    ExpectExitOnAppCommand(mqnames::kAppCmdSwUpgrade);
}

// The integrated window of a configuration applies from the next START.
// After 40 blocks at -23 and 25 at -33, a one-second window (10 readings)
// holds only -33 readings; a three-second one still holds at least five
// -23 readings, whose power lifts its gated mean to -29 or above.
// SIGTERM and SIGINT leave the loop: the publisher is closed and the
// program exits with status 0.
TEST_F(LouddMeterSetZeroTest, TerminationAndInterruptSignalsEndItWithStatusZero)
{
    StartWithCluster(1);
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    auto status = mProgram.WaitExit(kLouddTimeout);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe();

    // Once more with SIGINT, on a fresh program.
    cProcess second;
    ASSERT_TRUE(second.Start({LOUDD_PROGRAM, "-m", "0"})) << second.StartError();
    const size_t beats = mMon.CountBeats("Loudd");
    ASSERT_TRUE(WaitUntil([&] { return mMon.CountBeats("Loudd") > beats; }, kLouddTimeout)) << "the new loop beats";
    ASSERT_TRUE(second.Signal(SIGINT));
    status = second.WaitExit(kLouddTimeout);
    ASSERT_TRUE(status) << second.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
}

TEST_F(LouddMeterSetZeroTest, ConfiguredIntegrationWindowAppliesFromTheNextStart)
{
    StartWithCluster(1);
    struct Phase
    {
        int seconds;
        bool onlyNewLevel;
    };
    for (const Phase& phase : {Phase{1, true}, Phase{3, false}}) {
        SCOPED_TRACE(phase.seconds);
        mRaw.Limit(0);
        mHwm.PublishJson(mqnames::kTopicHwmSetLoudnessConfiguration,
                         R"json({"ClusterId":1,"LraWindow":9,"LoudnessStandard":"ITU BS1770-3",)json"
                         R"json("LoudnessWindow":"Custom","AlarmTolerance":2,"Alarm":"Both",)json"
                         R"json("ReferenceLevel":-24,"Mode":"Continuous","LoudnessWindowTime":)json" +
                             std::to_string(phase.seconds) + "}");
        const size_t before = mData.Size();
        mHwm.PublishJson(mqnames::kTopicHwmLoudnessCmd, Command("Start"));
        ASSERT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.MaxMomentary() == -990; }, before));
        mRaw.SetMainBoardBlock(kPeakSample, MainBoardPower(-23.0));
        SendBlocks(40);
        mRaw.SetMainBoardBlock(kPeakSample, MainBoardPower(-33.0));
        SendBlocks(25);
        WaitRecords(3);
        const int16_t integrated = Records().back().Integrated();
        if (phase.onlyNewLevel)
            EXPECT_EQ(integrated, -330);
        else
            EXPECT_TRUE(integrated >= -290 && integrated < -230) << integrated;
    }
    mRaw.Limit(-1);
}

TEST_F(LouddMeterSetZeroTest, ShortRawFramesAreDroppedAndLogged)
{
    StartWithCluster(1);
    mRaw.SetFrames({std::string(2, '\x10'), std::string(7, '\x7f')});
    EXPECT_TRUE(mSink.WaitForText("Raw loudness block dropped: frame missing or short", kLouddTimeout))
        << mProgram.Describe();
}

class LouddMeterSetTwoTest : public LouddProcessTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        Start({2, "hwmProbeLuDataPub-2.ipc", "IOMXLoudnessDspData_2",
               MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort),
               MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + 2), "Loudd2"});
    }
};

TEST_F(LouddMeterSetTwoTest, UsesTheProbeTopicsPublishesOnTcpAndSendsNoBeat)
{
    StartWithCluster(5);
    ASSERT_TRUE(WaitRecord([](const LoudnessMessage_t& m) { return m.Momentary() == -230; }))
        << mProgram.Describe();
    EXPECT_EQ(Records().back().Cluster(), 5);
    EXPECT_EQ(Records().back().frames, 10u);
    WaitRecords(20);
    EXPECT_EQ(mMon.CountBeats("Loudd2"), 0u) << "a meter set above 0 with a publisher beats";
    ExpectExitOnAppCommand(mqnames::kAppCmdReboot);
}

// ---------------------------------------------------------------------------

class LouddCommandLineTest : public cRunRootTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(LouddCommandLineTest, PrintsTheUsageAndExitsWithStatusOne)
{
    std::vector<std::string> argv = {LOUDD_PROGRAM};
    argv.insert(argv.end(), GetParam().begin(), GetParam().end());
    cProcess program;
    ASSERT_TRUE(program.Start(argv)) << program.StartError();
    auto status = program.WaitExit(kLouddTimeout);
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_NE(program.Stderr().find("Usage: "), std::string::npos) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Options, LouddCommandLineTest,
                         ::testing::Values(std::vector<std::string>{"-s", "2"}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"-x"},
                                           std::vector<std::string>{"-m", "two"}));

} // namespace
