// Cardcast end to end, in the sandbox's veth mode: the real program on the
// simulated card (its capture source from the unitsim plugin) publishes to
// the stand-in media server, whose answering webrtcbin decodes each audio
// stream and collects the data channel's records. The card's hardware
// manager is the real Cardd on the simulated card's logic, the card's
// loudness calculator the real Cardloud fed by it; the main board's manager
// is played by a fake.
//
// What is checked against outside facts: each capture channel carries its
// own tone level (a sine of amplitude a has an RMS of a/sqrt(2)), so a
// stream that carries the wrong channel pair, or swaps its two channels,
// fails; the meter records carry the levels set on the card's logic (a
// meter word w reads 20 log10(w / 32767) dBFS) exactly as Cardd published
// them, the loudness records exactly what Cardloud published; secrets
// appear in no output.

#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/PeriodicPublisher.h"
#include "testbed/RecordText.h"
#include "testbed/StreamBed.h"

#include "cardservice/tests/CardBoardImage.h"

#include "SimFpgaCard.h"

#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <json-glib/json-glib.h>
#include <zmq.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

constexpr Millis kTimeout(30000);
constexpr const char* kSecret = "s3cr3t";
constexpr const char* kTurnUser = "turn-user-7f3a";
constexpr const char* kHostilePassword = "p@ss word ! filesink location=x";
constexpr const char* kEndpoint = "/WebRTCAppEE/websocket";

// Peak amplitude of capture channel k (1..8): 4 dB apart, -3 dBFS first.
double ChannelAmplitude(int k)
{
    return std::pow(10.0, (-3.0 - 4.0 * (k - 1)) / 20.0);
}

// The RMS level a sine of that amplitude has.
double ChannelRmsDb(int k)
{
    return 20.0 * std::log10(ChannelAmplitude(k) / std::sqrt(2.0));
}

std::string Amplitudes()
{
    std::ostringstream text;
    for (int k = 1; k <= 8; ++k)
        text << (k > 1 ? "," : "") << ChannelAmplitude(k);
    return text.str();
}

// The capture channels each audio stream must carry (stream 2 carries
// channels 5-6 and stream 3 channels 3-4: the card's sink order).
const std::map<int, std::pair<int, int>> kStreamChannels = {{1, {1, 2}}, {2, {5, 6}}, {3, {3, 4}}, {4, {7, 8}}};

// The card logic's meter words of meters 0..7 (peak, average): 3 dB
// apart, the averages 6 dB below their peaks.
uint16_t MeterWord(int meter, bool average)
{
    return static_cast<uint16_t>(std::lround(32767.0 * std::pow(10.0, (-3.0 * meter - (average ? 6.0 : 0.0)) / 20.0)));
}

// What a meter word reads on the data channel, in hundredths of a dB.
double MeterLevel(uint16_t word)
{
    return 2000.0 * std::log10(word / 32767.0);
}

// Little-endian int16 i of a frame.
int16_t Int16At(const std::string& frame, size_t i)
{
    return static_cast<int16_t>(static_cast<uint8_t>(frame[2 * i]) | static_cast<uint8_t>(frame[2 * i + 1]) << 8);
}
uint32_t Word32(const std::string& frame)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < frame.size(); ++i)
        v |= uint32_t(uint8_t(frame[i])) << (8 * i);
    return v;
}

// A probe-matrix preset that makes display meters 1 and 2 cluster 1's
// channels (the application server's document form).
const char* kPreset = R"({"Clusters":[
  {"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"}],
 "MeterSet":{
  "1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},
 "SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},
 "Count":2})";

// A SUB socket of the test on its own thread, keeping every message.
class cRecorder
{
public:
    ~cRecorder() { Stop(); }
    bool Start(const std::string& endpoint, const std::string& topic)
    {
        mThread = std::thread([this, endpoint, topic] {
            cRawZmqSocket sock(ZMQ_SUB);
            sock.Connect(endpoint);
            sock.Subscribe(topic);
            while (!mStop.load()) {
                auto frames = sock.Recv(Millis(50));
                if (!frames.empty()) {
                    std::lock_guard<std::mutex> lock(mLock);
                    mMessages.push_back(frames);
                }
            }
        });
        return true;
    }
    void Stop()
    {
        mStop.store(true);
        if (mThread.joinable())
            mThread.join();
    }
    std::vector<std::vector<std::string>> Messages()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mMessages;
    }

private:
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mLock;
    std::vector<std::vector<std::string>> mMessages;
};

class CardcastProcessTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        if (std::string(getenv("UNIT_SANDBOX") != nullptr ? getenv("UNIT_SANDBOX") : "") != "veth")
            GTEST_SKIP() << "needs the sandbox's veth mode (ICE gathers no loopback candidates)";
        NameInterfacesAsOnTheBoards();
        InitGstForTests();
        std::string error;
        ASSERT_TRUE(StartStandIn(mRunRoot.Path(), kSecret, kEndpoint, &mCerts, &mServer, &error)) << error;
        ASSERT_NO_FATAL_FAILURE(StartRackdFake());
        ASSERT_NO_FATAL_FAILURE(StartCardd());
        ASSERT_NO_FATAL_FAILURE(StartCardloud());
        mConfig = mRunRoot.Path() + "/Vardo.ExternalMqConf.json";
        WriteConfig(true);
    }

    void TearDown() override
    {
        mProgram.Stop(Millis(10000));
        mCardloud.Stop();
        mLoudness.Stop();
        mLoudnessStates.Stop();
        mAppServers.Stop();
        mStatus.Stop();
        mCmdStatus.Stop();
        mCardd.Stop(Millis(10000));
        mCardMeters.Stop();
        mRackd.Stop();
        mServer.Stop();
    }

    void WriteConfig(bool withCaFile)
    {
        std::ofstream file(mConfig);
        file << R"({"CustomerDetails":{"CustomerID":7,"CreatedForProbeID":"U1"},)"
             << R"("ZorvikStreams":{"Host":"169.254.2.2","Port":)" << mServer.Port()
             << R"(,"WS_AudioStream_Endpoint":")" << kEndpoint << R"(","StreamToken":")" << kSecret
             << R"(","Stun_Server":"","Turn_Server":"turn.unit.test:3478","Username":")" << kTurnUser
             << R"(","Password":")" << kHostilePassword << "\"";
        if (withCaFile)
            file << R"(,"Ca_File":")" << mCerts.CaFile() << "\"";
        file << "}}";
    }

    // The main board's manager (states on TCP 2000): the clock is locked and
    // display meters 1..8 show the logic's meters 0..7.
    void StartRackdFake()
    {
        ASSERT_TRUE(mRackd.Start({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort)}, Millis(200)));
        mRackd.SetMessages({
            {mqnames::kTopicHwmStreamingStatus,
             {R"({"IsVideoEnabled":0,"ClockSignalStatus":1,"SignalStatusStr":"48 kHz","VidHdrStatus":0})"}},
            {"IOMXHwmSetLoudnessCluster_1", {R"({"ClusterId":1})"}},
            {"IOMXHwmDolbyDetectionStatus_1", {R"(["PCM","Dolby"])"}},
            {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}},
        });
    }

    // The real Cardd on the simulated card: meters 0..7 at their levels, the
    // first two channels carrying programme for the loudness blocks.
    void StartCardd()
    {
        ASSERT_TRUE(mBoard.Create()) << mBoard.Error();
        for (int m = 0; m < 8; ++m)
            ASSERT_TRUE(mBoard.Input({"meter", std::to_string(m), std::to_string(MeterWord(m, false)),
                                      std::to_string(MeterWord(m, true))}))
                << mBoard.Error();
        for (const char* channel : {"0", "1"})
            ASSERT_TRUE(mBoard.Input({"channel", channel, std::to_string(1ull << 44), "8000"})) << mBoard.Error();
        mCardMeters.Start(MqIpcEndpoint("hwmProbeMeterDataPub-1.ipc"), "ProbeMeterData-1");
        cProcess::Options options;
        options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card"};
        ASSERT_TRUE(mCardd.Start({CARDD_PROGRAM, "-i", "eth1"}, options)) << mCardd.StartError();
    }

    // The card logic's registers as they stand.
    const SimFpgaCardState_t& Logic() { return *static_cast<SimFpgaCardState_t*>(mBoard.Sim().Image().State(mBoard.Slot())); }

    // The meter messages Cardd published with every display meter mapped.
    std::vector<std::vector<std::string>> CarddMeterMessages()
    {
        std::vector<std::vector<std::string>> mapped;
        for (const auto& m : mCardMeters.Messages())
            if (m.size() == 7 && m[1].size() == 32 && m[2].size() == 32 && Word32(m[5]) == 0xff)
                mapped.push_back(m);
        return mapped;
    }

    // The card's loudness calculator for meter set 1, cluster 1, fed with raw
    // blocks by Cardd and given its preset by the application server until
    // it measures; the application servers switch Cardd's meter data on.
    void StartCardloud()
    {
        ASSERT_TRUE(mAppServers.Start({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kAppServerPort),
                                       MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kAppServerPort)},
                                      Millis(300)));
        mAppServers.SetMessages({{mqnames::kTopicMXProbeOptInputDataCmd, {R"({"Enable":true})"}},
                                 {std::string(mqnames::kTopicAppProbeIOMatrixStreamPrefix) + "1", {kPreset}}});
        mLoudness.Start(MqIpcEndpoint("ProbeLc1LoudnessDataPub-m1c1.ipc"), mqnames::kTopicLoudnessData);
        mLoudnessStates.Start(MqIpcEndpoint("ProbeLc1LoudnessStatePub-m1c1.ipc"), "");
        ASSERT_TRUE(mCardloud.Start({CARDLOUD_PROGRAM, "-m", "1", "-c", "1"})) << mCardloud.StartError();
        // Once it reports a valid source it has its preset: stop repeating it.
        ASSERT_TRUE(WaitUntil([&] { return !CardloudTuples(true).empty(); }, kTimeout))
            << mCardloud.Describe() << mCardd.Describe();
        mAppServers.SetMessages({{mqnames::kTopicMXProbeOptInputDataCmd, {R"({"Enable":true})"}}});
    }

    // The ten values of each "LoudnessData" Cardloud published (only those
    // with a valid source when asked).
    std::vector<std::vector<int>> CardloudTuples(bool validOnly = false)
    {
        std::vector<std::vector<int>> tuples;
        for (const auto& m : mLoudness.Messages()) {
            if (m.size() < 11)
                continue;
            std::vector<int> t;
            for (size_t i = 1; i <= 10; ++i)
                t.push_back(m[i].size() == 2 ? static_cast<int16_t>(static_cast<uint8_t>(m[i][0]) |
                                                                    static_cast<uint8_t>(m[i][1]) << 8)
                                             : 99999);
            if (!validOnly || t[8] != 0)
                tuples.push_back(t);
        }
        return tuples;
    }

    void StartCardcast(const std::vector<std::string>& extraEnv = {})
    {
        mStatus.Start(MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kStreamStatusPortBase + 1),
                      mqnames::kTopicStreamConnStatus);
        mCmdStatus.Start(MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kStreamStatusPortBase + 1),
                         mqnames::kTopicStreamCmdStatus);
        cProcess::Options options;
        options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card", "UNIT_SIM_CARD_AUDIO=amplitudes=" + Amplitudes(), GstPluginPathEntry(),
                       GstRegistryEntry()};
        options.env.insert(options.env.end(), extraEnv.begin(), extraEnv.end());
        options.workDir = mRunRoot.Path();
        ASSERT_TRUE(mProgram.Start({CARDCAST_PROGRAM, "-c", mConfig, "-i", "1"}, options)) << mProgram.StartError();
    }

    std::shared_ptr<cAnsweringPeer> WaitPeer(const std::string& suffix)
    {
        std::shared_ptr<cAnsweringPeer> peer;
        WaitUntil([&] { return (peer = mServer.Peer(suffix)) != nullptr; }, kTimeout);
        return peer;
    }

    // Records of one type that arrived on the data channel.
    std::vector<std::string> Records(const std::string& type)
    {
        std::vector<std::string> found;
        auto peer = mServer.Peer("_5_dstream");
        if (peer == nullptr)
            return found;
        for (const std::string& r : peer->Records())
            if (RecordType(r) == type)
                found.push_back(r);
        return found;
    }

    // Every output the run left: standard streams and the log files.
    std::string AllOutput()
    {
        std::string all = mProgram.Stdout() + mProgram.Stderr();
        for (const char* name : {"/run/shm/logger/Cardcast.log", "/run/shm/logger/CardcastSignal.log"}) {
            std::ifstream file(mRunRoot.Under(name));
            std::stringstream text;
            text << file.rdbuf();
            all += text.str();
        }
        return all;
    }

    cServerCertificates mCerts;
    cMediaServerStandIn mServer;
    cPeriodicPublisher mRackd;
    cCardBoardImage mBoard;
    cProcess mCardd;
    cRecorder mCardMeters;
    cPeriodicPublisher mAppServers;
    cRecorder mLoudness;
    cRecorder mLoudnessStates;
    cProcess mCardloud;
    cRecorder mStatus;
    cRecorder mCmdStatus;
    std::string mConfig;
    cProcess mProgram;
};

TEST_F(CardcastProcessTest, AudioStreamsCarryTheirCapturePairsAndTheDataStreamTheBoardsReadings)
{
    StartCardcast();
    for (const auto& [stream, channels] : kStreamChannels) {
        const std::string suffix = "_" + std::to_string(stream) + "_astream";
        SCOPED_TRACE(suffix);
        auto peer = WaitPeer(suffix);
        ASSERT_NE(peer, nullptr) << mProgram.Describe();
        ASSERT_TRUE(WaitUntil([&] { return peer->AudioLevels().buffers > 100; }, kTimeout))
            << mProgram.Describe() << ::testing::PrintToString(peer->Errors());
        peer->ResetLevels();
        ASSERT_TRUE(WaitUntil([&] { return peer->AudioLevels().buffers > 100; }, kTimeout));
        const auto levels = peer->AudioLevels();
        ASSERT_EQ(levels.rmsDb.size(), 2u);
        // 1.5 dB: Opus keeps a steady tone's level closer than that, and the
        // channels are 4 dB apart.
        EXPECT_NEAR(levels.rmsDb[0], ChannelRmsDb(channels.first), 1.5);
        EXPECT_NEAR(levels.rmsDb[1], ChannelRmsDb(channels.second), 1.5);
    }

    // Meter records: display meters 1..8 at the logic's levels, exactly as
    // Cardd published them.
    ASSERT_TRUE(WaitUntil([&] { return Records("md").size() >= 5 && !CarddMeterMessages().empty(); }, kTimeout))
        << mCardd.Describe();
    const std::string md = Records("md").back();
    JsonNode* node = ParseRecord(md);
    ASSERT_NE(node, nullptr) << md;
    JsonObject* o = json_node_get_object(node);
    const std::vector<int64_t> peaks = IntArray(o, "p"), averages = IntArray(o, "a");
    ASSERT_EQ(peaks.size(), 8u) << md;
    ASSERT_EQ(averages.size(), 8u) << md;
    for (int m = 0; m < 8; ++m) {
        EXPECT_NEAR(peaks[m], MeterLevel(MeterWord(m, false)), 1.0) << md;
        EXPECT_NEAR(averages[m], MeterLevel(MeterWord(m, true)), 1.0) << md;
    }
    bool published = false;
    for (const auto& m : CarddMeterMessages()) {
        bool same = Word32(m[3]) == static_cast<uint32_t>(json_object_get_int_member(o, "ph"));
        for (size_t i = 0; i < 8; ++i)
            same = same && Int16At(m[1], i) == peaks[i] && Int16At(m[2], i) == averages[i];
        published = published || same;
    }
    EXPECT_TRUE(published) << md;
    json_node_unref(node);

    // Loudness records of cluster 1 carry exactly what Cardloud published.
    ASSERT_TRUE(WaitUntil([&] { return Records("lud").size() >= 5; }, kTimeout));
    const auto tuples = CardloudTuples();
    for (const std::string& lud : Records("lud")) {
        JsonNode* n = ParseRecord(lud);
        ASSERT_NE(n, nullptr) << lud;
        JsonObject* l = json_node_get_object(n);
        EXPECT_EQ(json_object_get_int_member(l, "clid"), 1) << lud;
        std::vector<int> values;
        for (const char* key : {"mmt", "mt", "st", "int", "lra", "prog", "mtp", "tp", "vs", "cm"})
            values.push_back(static_cast<int>(json_object_get_int_member(l, key)));
        EXPECT_NE(std::find(tuples.begin(), tuples.end(), values), tuples.end()) << lud;
        json_node_unref(n);
    }
    // Its command state, relayed as it was published (it republishes every
    // 5 s), then the same text as the loudness source.
    ASSERT_TRUE(WaitUntil([&] { return !Records("lucmd").empty(); }, kTimeout)) << mCardloud.Describe();
    bool relayed = false;
    for (const auto& m : mLoudnessStates.Messages())
        if (m.size() == 2 && m[0].rfind("IOMXHwmLoudnessCmd_", 0) == 0)
            relayed = relayed || Records("lucmd").front() ==
                                     "'{\"ty\":\"lucmd\",\"sid\":\"C7_U1_5_dstream\",\"m\":" + m[1] + "}'";
    EXPECT_TRUE(relayed) << Records("lucmd").front();
    EXPECT_FALSE(Records("lusrc").empty());

    // The relayed states, each a JSON record.
    ASSERT_TRUE(WaitUntil([&] { return !Records("stsrc").empty() && !Records("luclid").empty(); }, kTimeout));
    EXPECT_NE(Records("stsrc").back().find("\"SignalStatusStr\":\"48 kHz\""), std::string::npos)
        << Records("stsrc").back();
    EXPECT_NE(Records("luclid").back().find("\"m\":{\"ClusterId\":1}"), std::string::npos)
        << Records("luclid").back();

    // The viewer's text comes back on the status socket.
    auto data = mServer.Peer("_5_dstream");
    ASSERT_NE(data, nullptr);
    const std::string viewer = R"({"viewer":"hello","n":1})";
    ASSERT_TRUE(data->SendViewerText(viewer));
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& m : mCmdStatus.Messages())
                if (m.size() == 2 && m[1] == viewer)
                    return true;
            return false;
        },
        kTimeout));
    // The connection status says connected while the data channel is open.
    bool connected = false;
    for (const auto& m : mStatus.Messages())
        connected = connected || (m.size() == 2 && m[1].find("\"ConnStatus\":1") != std::string::npos &&
                                  m[1].find("\"ID\":\"1\"") != std::string::npos);
    EXPECT_TRUE(connected);

    // Stream 1's set-up wrote its word into the card's logic.
    EXPECT_EQ(Logic().streamWord, 4u);

    // SIGTERM ends every stream cleanly.
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe() << "\n--- whole stderr ---\n" << mProgram.Stderr();
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(mProgram.Stdout().find("thread[" + std::to_string(n) + "] joined"), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
    for (const auto& s : mServer.Streams())
        EXPECT_EQ(s.closeCode, 1000) << s.streamId;

    // No secret in any output, and the hostile password built nothing.
    const std::string all = AllOutput();
    const auto stream = mServer.Stream("_5_dstream");
    ASSERT_TRUE(stream.has_value());
    for (const std::string& secret :
         {std::string(kSecret), std::string(kTurnUser), std::string(kHostilePassword), stream->token})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    EXPECT_NE(access((mRunRoot.Path() + "/x").c_str(), F_OK), 0);
}

TEST_F(CardcastProcessTest, TheServerClosingMidStreamEndsTheProgramWithAFault)
{
    StartCardcast();
    auto peer = WaitPeer("_5_dstream");
    ASSERT_NE(peer, nullptr) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    mServer.CloseAll(1001);
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_EQ(mProgram.Stderr().find("LeakSanitizer"), std::string::npos) << mProgram.Stderr();
}

TEST_F(CardcastProcessTest, AStopFromTheServerEndsTheRunAndTheStatusNoLongerSaysConnected)
{
    StartCardcast();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto m = mStatus.Messages();
            return !m.empty() && m.back().size() == 2 && m.back()[1].find("\"ConnStatus\":1") != std::string::npos;
        },
        kTimeout));
    ASSERT_TRUE(mServer.Send("_5_dstream", R"({"command":"stop","streamId":"C7_U1_5_dstream"})"));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << "a stop asked for by the server is no fault\n" << mProgram.Describe();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto m = mStatus.Messages();
            return !m.empty() && m.back().size() == 2 && m.back()[1].find("\"ConnStatus\":0") != std::string::npos;
        },
        Millis(5000)))
        << "the last status still says connected";
}

TEST_F(CardcastProcessTest, ACaptureFailureEndsEveryStreamWithAFault)
{
    // The simulated capture fails after 3 s of audio.
    StartCardcast({"UNIT_SIM_CARD_AUDIO=amplitudes=" + Amplitudes() + " fail-after=300"});
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_NE(mProgram.Stdout().find("capture failed"), std::string::npos) << mProgram.Stdout();
    EXPECT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
}

TEST_F(CardcastProcessTest, StreamIdInUseDeletesTheBroadcastOnceAndEndsWithAFault)
{
    StreamScript script;
    script.onPublish = StreamScript::OnPublish::Error;
    script.errorDefinition = "streamIdInUse";
    mServer.SetScript("_5_dstream", script);
    StartCardcast();
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    const auto rest = mServer.RestRequests();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].method, "DELETE");
    EXPECT_EQ(rest[0].path, "/WebRTCAppEE/rest/v2/broadcasts/C7_U1_5_dstream");
    EXPECT_EQ(rest[0].accept, "application/json");
    EXPECT_NE(mProgram.Stdout().find("stream delete request successful"), std::string::npos);
}

TEST_F(CardcastProcessTest, AServerItsCaFileDoesNotVouchForIsRefused)
{
    WriteConfig(false);
    StartCardcast();
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_FALSE(mServer.Stream("_5_dstream").has_value()) << "the publish command reached an untrusted server";
}

// --- video ------------------------------------------------------------------

// A status word of the card's SDI input: bit 9 lock, bit 8 progressive,
// bits 4..7 the picture format, bits 0..3 the frame rate (5: 25 Hz).
uint32_t SdiWord(int format, bool progressive)
{
    return (1u << 9) | (progressive ? 1u << 8 : 0u) | uint32_t(format) << 4 | 5u;
}

std::string VideoStatus(uint32_t word, const char* resolution)
{
    return R"({"IsVideoEnabled":1,"ClockSignalStatus":1,"SignalStatusStr":"48 kHz","VidHdrStatus":0,)"
           R"("VidSignalStatusStr":"HD","VidEncodedStatus":)" + std::to_string(word) +
           R"(,"OutStreamBitRate":"800","OutStreamResolution":")" + resolution +
           R"(","StreamIndices3210":50462976,"StreamIndices7654":117835012})";
}

TEST_F(CardcastProcessTest, VideoFollowsTheSdiFormatOfTheCardAndItsChanges)
{
    // The main board's manager reports what the card's SDI input carries
    // (1080i), as it relays the card's SDI status.
    const uint32_t word1080i = SdiWord(0, false);
    ASSERT_TRUE(mBoard.Input({"sdi-status", "0", std::to_string(word1080i)}));
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word1080i, "640x360")}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    StartCardcast();
    auto video = WaitPeer("_0_vstream");
    ASSERT_NE(video, nullptr) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return video->VideoFrames().frames > 30; }, kTimeout))
        << mProgram.Describe() << ::testing::PrintToString(video->Errors());
    EXPECT_EQ(video->VideoFrames().width, 640);
    EXPECT_EQ(video->VideoFrames().height, 360);

    // The media-controller set-up of 1080i with the 640x360 output, once,
    // and the stream indices in the logic.
    auto commands = [&] {
        std::vector<std::string> texts;
        for (const SimCommand_t& c : mBoard.Sim().Image().Commands())
            if (std::string(c.text).rfind("media-ctl", 0) == 0)
                texts.push_back(c.text);
        return texts;
    };
    const std::vector<std::string> setup1080i = {
        "media-ctl -v -V \"80070000.tpg\":0 [fmt:UYVY8_1X16/1920x1080 field:interlaced]",
        "media-ctl -v -V \"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1920x1080 field:none]",
        "media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/640x360 field:none]"};
    EXPECT_EQ(commands(), setup1080i);
    EXPECT_EQ(Logic().streamIndices[0], 50462976u);
    EXPECT_EQ(Logic().streamIndices[1], 117835012u);
    ASSERT_TRUE(mProgram.WaitForOutput("Video Pipeline reconfiguration succeeded", kTimeout,
                                       cProcess::Stream::Stdout));

    // The card's input changes to 720p: the probe's SDI status brings the
    // new word, the path is set up again and the capture restarted.
    const uint32_t word720p = SdiWord(1, true);
    ASSERT_TRUE(mBoard.Input({"sdi-status", "0", std::to_string(word720p)}));
    const std::string probe =
        R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD/720p/25Hz","VidEncodedStatus":)" + std::to_string(word720p) +
        "}";
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word720p, "640x360")}},
                        {"HwmProbeSDIStatus-1", {probe}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    std::vector<std::string> setup720p = setup1080i;
    setup720p.push_back("media-ctl -v -V \"80070000.tpg\":0 [fmt:UYVY8_1X16/1280x720 field:none]");
    setup720p.push_back("media-ctl -v -V \"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1280x720 field:none]");
    setup720p.push_back("media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/640x360 field:none]");
    ASSERT_TRUE(WaitUntil([&] { return commands().size() >= setup720p.size(); }, kTimeout)) << mProgram.Describe();
    EXPECT_EQ(commands(), setup720p);

    // A new output resolution: the scaler's output and the capture follow.
    const uint64_t mark = mBoard.Mark();
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word720p, "320x240")}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    ASSERT_TRUE(mProgram.WaitForOutput("Video Resolution reconfiguration succeeded", kTimeout,
                                       cProcess::Stream::Stdout))
        << mProgram.Describe();
    EXPECT_EQ(commands().back(), "media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/320x240 field:none]");
    ASSERT_TRUE(WaitUntil([&] { return video->VideoFrames().width == 320; }, kTimeout)) << mProgram.Describe();
    EXPECT_EQ(video->VideoFrames().height, 240);
    // The indices did not change: not written again.
    EXPECT_TRUE(mBoard.WritesTo(mark, 0x80030010).empty());

    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe() << "\n--- whole stderr ---\n" << mProgram.Stderr();
    EXPECT_NE(mProgram.Stdout().find("thread[0] joined"), std::string::npos);
}

} // namespace
