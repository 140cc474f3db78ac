// Audiocast end to end, in the sandbox's veth mode: the real program with
// the main board's substitute audio source (zorvikdmasrc of the unitsim
// plugin) publishes to the stand-in media server, whose answering webrtcbin
// decodes the audio and collects the data channel's records. The main
// board's hardware manager and loudness calculator are played by fakes on
// their TCP endpoints.
//
// Checked against outside facts: each channel's decoded level is the
// source's (a sine of amplitude a has an RMS of a/sqrt(2)); the records
// carry exactly what the fakes publish, in the main board's forms (16
// meters, one loudness source); secrets appear in no output.

#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/PeriodicPublisher.h"
#include "testbed/RecordText.h"
#include "testbed/StreamBed.h"

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <sstream>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

// Each step's deadline: it only ends a step that never comes. On two loaded
// cores the first video peer of a sanitized Cardcast took more than 30 s.
constexpr Millis kTimeout(60000);
constexpr const char* kStreamId = "C7_U1_1_astream";
constexpr double kAmplitudes[2] = {0.5, 0.2};

double RmsDb(double amplitude)
{
    return 20.0 * std::log10(amplitude / std::sqrt(2.0));
}

// What the fakes publish: 16 peaks and averages, a phase mask; eight
// loudness values (and the two the main board's calculator adds).
int16_t Peak(int m)
{
    return static_cast<int16_t>(-100 * (m + 1));
}
int16_t Average(int m)
{
    return static_cast<int16_t>(-100 * (m + 1) - 50);
}
constexpr uint32_t kPhase = 0x5;
constexpr int16_t kLoudness[10] = {-231, -232, -233, -234, 45, -236, -120, -130, 1, 0};

const char* kStreamingStatus = R"({"ClockSignalStatus":1,"SignalStatusStr":"48 kHz","VidHdrStatus":0})";

class AudiocastProcessTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_VETH_SANDBOX();
        std::string error;
        ASSERT_TRUE(StartProcessBed(mRunRoot.Path(), &mCerts, &mServer, &mConfig, &error)) << error;
        ASSERT_NO_FATAL_FAILURE(StartFakes());
    }

    void TearDown() override
    {
        mProgram.Stop(Millis(10000));
        mStatus.Stop();
        mMeters.Stop();
        mLoudd.Stop();
        mStates.Stop();
        mServer.Stop();
    }

    // The main board's manager (meter data of set 1 on TCP 2101, states on
    // TCP 2000) and its loudness calculator of set 1 (TCP 2301).
    void StartFakes()
    {
        using mqnames::kMainBoardAddress;
        std::string peaks, averages;
        for (int m = 0; m < 16; ++m) {
            peaks += cPeriodicPublisher::Le16(Peak(m));
            averages += cPeriodicPublisher::Le16(Average(m));
        }
        ASSERT_TRUE(
            mMeters.Start({MqTcpEndpoint(kMainBoardAddress, mqnames::kProbeMeterDataPortBase + 1)}, Millis(100)));
        mMeters.SetMessages({{"ProbeMeterData-1",
                              {peaks, averages, cPeriodicPublisher::Le32(kPhase), cPeriodicPublisher::Le32(1)}}});
        std::vector<std::string> loudness;
        for (int16_t v : kLoudness)
            loudness.push_back(cPeriodicPublisher::Le16(v));
        ASSERT_TRUE(mLoudd.Start({MqTcpEndpoint(kMainBoardAddress, mqnames::kLoudnessDataPortBase + 1)}, Millis(100)));
        mLoudd.SetMessages({{mqnames::kTopicLoudnessData, loudness}});
        ASSERT_TRUE(mStates.Start({MqTcpEndpoint(kMainBoardAddress, mqnames::kHwmStatesPort)}, Millis(200)));
        mStates.SetMessages({
            {mqnames::kTopicHwmStreamingStatus, {kStreamingStatus}},
            {"IOMXHwmSetLoudnessCluster_1", {R"({"ClusterId":1})"}},
            {"IOMXHwmLoudnessCmd_1", {R"({"Command":"Start"})"}},
            {"IOMXHwmSetLoudnessConfiguration_1", {R"({"ReferenceLevel":-23})"}},
            {"IOMXHwmDolbyDetectionStatus_1", {R"(["PCM","Dolby"])"}},
            {"IOMXHwmLoudnessCmd_2", {R"({"Command":"Other stream"})"}},
        });
        ASSERT_TRUE(mStatus.Start({MqIpcEndpoint(mqnames::MeterSetIpcName(mqnames::kWebRtcAppPubPrefix, 1).c_str())},
                                  {mqnames::kTopicStreamConnStatus, mqnames::kTopicStreamCmdStatus}));
    }

    void StartAudiocast(const std::string& sourceExtra = "") { StartAudiocastAs(mProgram, sourceExtra); }

    void StartAudiocastAs(cProcess& program, const std::string& sourceExtra = "")
    {
        cProcess::Options options;
        options.env = {"UNIT_SIM=1",
                       "UNIT_SIM_DMA_AUDIO=amplitudes=" + std::to_string(kAmplitudes[0]) + "," +
                           std::to_string(kAmplitudes[1]) + sourceExtra,
                       GstPluginPathEntry(), GstRegistryEntry()};
        options.workDir = mRunRoot.Path();
        ASSERT_TRUE(program.Start({AUDIOCAST_PROGRAM, "-c", mConfig, "-i", "1"}, options)) << program.StartError();
    }

    std::vector<std::string> Records(const std::string& type)
    {
        std::vector<std::string> found;
        auto peer = mServer.Peer("_1_astream");
        if (peer == nullptr)
            return found;
        for (const std::string& r : peer->Records())
            if (RecordType(r) == type)
                found.push_back(r);
        return found;
    }

    std::string Quoted(const std::string& json) { return "'" + json + "'"; }

    std::vector<std::string> StatusTexts(const char* topic)
    {
        std::vector<std::string> texts;
        for (const auto& m : mStatus.Messages())
            if (m.frames.size() == 2 && m.Topic() == topic)
                texts.push_back(m.frames[1]);
        return texts;
    }

    std::string AllOutput()
    {
        std::ifstream file(mRunRoot.Under("/run/shm/logger/AudiocastSignal.log"));
        std::stringstream text;
        text << file.rdbuf();
        return mProgram.Stdout() + mProgram.Stderr() + text.str();
    }

    cServerCertificates mCerts;
    cMediaServerStandIn mServer;
    cPeriodicPublisher mMeters;
    cPeriodicPublisher mLoudd;
    cPeriodicPublisher mStates;
    cSubRecorder mStatus;
    std::string mConfig;
    cProcess mProgram;
};

TEST_F(AudiocastProcessTest, StreamsTheBoardsAudioAndItsReadingsAndRelaysTheViewersText)
{
    StartAudiocast();
    std::shared_ptr<cAnsweringPeer> peer;
    ASSERT_TRUE(WaitUntil([&] { return (peer = mServer.Peer("_1_astream")) != nullptr; }, kTimeout))
        << mProgram.Describe();
    // The capture stalls while the connection is set up (the queue before
    // webrtcbin fills) and the gap reaches the peer as silence: measure once
    // the data channel carries records and a second more has played.
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    const uint64_t played = peer->AudioLevels().buffers;
    ASSERT_TRUE(WaitUntil([&] { return peer->AudioLevels().buffers > played + 100; }, kTimeout))
        << mProgram.Describe() << ::testing::PrintToString(peer->Errors());
    peer->ResetLevels();
    // A loaded machine delays the capture's thread now and then; the
    // pipeline's audiorate fills such a gap with silence: the level is
    // the sounding buffers'.
    ASSERT_TRUE(WaitUntil([&] { return peer->SoundingLevels().buffers > 100; }, kTimeout))
        << mProgram.Describe() << " sounding buffers: " << peer->SoundingLevels().buffers << " of "
        << peer->AudioLevels().buffers;
    const auto levels = peer->SoundingLevels();
    ASSERT_EQ(levels.rmsDb.size(), 2u);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_NEAR(levels.rmsDb[c], RmsDb(kAmplitudes[c]), 2.0) << "channel " << c << "\n" << mProgram.Describe();
    const auto stream = mServer.Stream("_1_astream");
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->streamId, kStreamId);
    EXPECT_TRUE(stream->tokenValid);

    // All 16 meters and one loudness source, as the fakes published them.
    ASSERT_TRUE(WaitUntil([&] { return Records("md").size() >= 5 && Records("lud").size() >= 5; }, kTimeout))
        << mProgram.Describe();
    JsonNode* node = ParseRecord(Records("md").back());
    ASSERT_NE(node, nullptr) << Records("md").back();
    JsonObject* o = json_node_get_object(node);
    std::vector<int64_t> peaks, averages;
    for (int m = 0; m < 16; ++m) {
        peaks.push_back(Peak(m));
        averages.push_back(Average(m));
    }
    EXPECT_EQ(IntArray(o, "p"), peaks);
    EXPECT_EQ(IntArray(o, "a"), averages);
    EXPECT_EQ(json_object_get_int_member(o, "ph"), kPhase);
    json_node_unref(node);
    node = ParseRecord(Records("lud").back());
    ASSERT_NE(node, nullptr) << Records("lud").back();
    o = json_node_get_object(node);
    const char* const keys[] = {"mmt", "mt", "st", "int", "lra", "prog", "mtp", "tp"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(json_object_get_int_member(o, keys[i]), kLoudness[i]) << keys[i];
    EXPECT_EQ(json_object_get_size(o), 9u) << "one source: no cluster, validity or command";
    json_node_unref(node);

    // The states relayed with their texts unchanged; another stream's not.
    ASSERT_TRUE(WaitUntil([&] { return !Records("lucfg").empty() && !Records("dolbySt").empty(); }, kTimeout));
    const std::string sid = std::string("\"sid\":\"") + kStreamId + "\"";
    EXPECT_EQ(Records("stsrc").back(),
              Quoted("{\"ty\":\"stsrc\"," + sid + ",\"m\":" + kStreamingStatus + "}"));
    EXPECT_EQ(Records("luclid").back(), Quoted("{\"ty\":\"luclid\"," + sid + ",\"m\":{\"ClusterId\":1}}"));
    EXPECT_EQ(Records("lucmd").back(), Quoted("{\"ty\":\"lucmd\"," + sid + ",\"m\":{\"Command\":\"Start\"}}"));
    EXPECT_EQ(Records("lucfg").back(), Quoted("{\"ty\":\"lucfg\"," + sid + ",\"cfg\":{\"ReferenceLevel\":-23}}"));
    EXPECT_EQ(Records("dolbySt").back(), Quoted("{\"ty\":\"dolbySt\"," + sid + ",\"cfg\":[\"PCM\",\"Dolby\"]}"));
    EXPECT_FALSE(Records("lusrc").empty());
    for (const std::string& r : Records("lucmd"))
        EXPECT_EQ(r.find("Other stream"), std::string::npos) << r;

    // The viewer's text comes back on the status socket, which said
    // connected with the stream identifier.
    const std::string viewer = R"({"viewer":"hello","n":1})";
    ASSERT_TRUE(peer->SendViewerText(viewer));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto texts = StatusTexts(mqnames::kTopicStreamCmdStatus);
            return std::find(texts.begin(), texts.end(), viewer) != texts.end();
        },
        kTimeout));
    bool connected = false;
    for (const std::string& text : StatusTexts(mqnames::kTopicStreamConnStatus))
        connected = connected || (text.find("\"ConnStatus\":1") != std::string::npos &&
                                  text.find(std::string("\"StreamId\":\"") + kStreamId + "\"") != std::string::npos);
    EXPECT_TRUE(connected);

    // SIGTERM ends the stream cleanly.
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe() << "\n--- whole stderr ---\n" << mProgram.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
    EXPECT_EQ(mServer.Stream("_1_astream")->closeCode, 1000);

    const std::string all = AllOutput();
    for (const std::string& secret :
         {std::string(kBedToken), std::string(kBedTurnUser), std::string(kBedTurnPassword), stream->token})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    EXPECT_NE(access((mRunRoot.Path() + "/x").c_str(), F_OK), 0);
}

TEST_F(AudiocastProcessTest, TheServerClosingMidStreamEndsTheProgramWithAFault)
{
    StartAudiocast();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    mServer.CloseAll(1001);
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_EQ(mProgram.Stderr().find("LeakSanitizer"), std::string::npos) << mProgram.Stderr();
}

TEST_F(AudiocastProcessTest, AStopFromTheServerEndsTheRunAndTheStatusNoLongerSaysConnected)
{
    StartAudiocast();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(mServer.Send("_1_astream", std::string(R"({"command":"stop","streamId":")") + kStreamId + "\"}"));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << "a stop asked for by the server is no fault\n" << mProgram.Describe();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto texts = StatusTexts(mqnames::kTopicStreamConnStatus);
            return !texts.empty() && texts.back().find("\"ConnStatus\":0") != std::string::npos;
        },
        Millis(5000)))
        << "the last status still says connected";
}

// A server that hangs with the connection open answers no close: a
// SIGTERM must still end the run cleanly before the supervisor's deadline
// (it kills what has not ended 5 s after its SIGTERM).
TEST_F(AudiocastProcessTest, ASigtermEndsTheRunCleanlyWhileTheServerHangs)
{
    StartAudiocast();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    mServer.Hold();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    const auto took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - asked);
    mServer.Release();
    printf("Audiocast ended %lld ms after its SIGTERM, the server hung\n", static_cast<long long>(took.count()));
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    EXPECT_LT(took.count(), 5000) << "beyond the supervisor's deadline";
}

TEST_F(AudiocastProcessTest, ASourceFailureEndsTheStreamWithAFault)
{
    // The substitute source fails after 3 s of audio.
    StartAudiocast(" fail-after=300");
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_NE(mProgram.Stderr().find("Pipeline error"), std::string::npos) << mProgram.Stderr();
    EXPECT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
}

// "Ca_File" naming what is not a CA file: a FIFO nobody writes (a blocking
// open waits for a writer, and the program with it, deaf to SIGTERM), an
// endless device (read into memory without end) or a link. Each is refused
// before a byte is read: the server cannot be verified, so the program ends
// with a fault, as with any CA file it cannot use, and publishes nothing.
TEST_F(AudiocastProcessTest, ACaFileThatIsNotARegularFileIsRefusedUnread)
{
    const std::string fifo = mRunRoot.Path() + "/ca-fifo.pem";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = mRunRoot.Path() + "/ca-link.pem";
    ASSERT_EQ(symlink(mCerts.CaFile().c_str(), link.c_str()), 0);
    const struct
    {
        const char* name;
        std::string caFile;
    } cases[] = {{"a FIFO nobody writes", fifo}, {"an endless device", "/dev/zero"}, {"a link to the CA file", link}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBedConfig(mConfig, ProcessTestConfig(mServer.Port(), c.caFile));
        cProcess program;
        ASSERT_NO_FATAL_FAILURE(StartAudiocastAs(program));
        const auto status = program.WaitExit(kTimeout);
        EXPECT_TRUE(status && status->exited && status->code == 1) << program.Describe();
        EXPECT_NE(program.Stderr().find("WebSocket URL or CA file not usable"), std::string::npos)
            << program.Describe();
        EXPECT_EQ(mServer.Peer("_1_astream"), nullptr) << "a stream reached the server";
    }
}

} // namespace
