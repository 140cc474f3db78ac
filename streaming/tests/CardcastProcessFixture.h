#pragma once
// The run every Cardcast process test starts from, in the sandbox's veth
// mode: the stand-in media server (its answering webrtcbin decodes each
// audio stream and collects the data channel's records), the real Cardd on
// the simulated card's logic, the real Cardloud fed by it, and a fake of the
// main board's manager; StartCardcast then starts the real program on the
// simulated card (its capture source from the unitsim plugin).
//
// The levels set on the card come from outside facts: capture channel k is
// a sine of its own amplitude (RMS a/sqrt(2)), meter word w reads
// 20 log10(w / 32767) dBFS.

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

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cardcastprocess {

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

// Each step's deadline: it only ends a step that never comes. On two loaded
// cores the first video peer of a sanitized Cardcast took more than 30 s.
constexpr Millis kTimeout(60000);

// Peak amplitude of capture channel k (1..8): 4 dB apart, -3 dBFS first.
inline double ChannelAmplitude(int k)
{
    return std::pow(10.0, (-3.0 - 4.0 * (k - 1)) / 20.0);
}

// The RMS level a sine of that amplitude has.
inline double ChannelRmsDb(int k)
{
    return 20.0 * std::log10(ChannelAmplitude(k) / std::sqrt(2.0));
}

inline std::string Amplitudes()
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
inline uint16_t MeterWord(int meter, bool average)
{
    return static_cast<uint16_t>(std::lround(32767.0 * std::pow(10.0, (-3.0 * meter - (average ? 6.0 : 0.0)) / 20.0)));
}

// What a meter word reads on the data channel, in hundredths of a dB.
inline double MeterLevel(uint16_t word)
{
    return 2000.0 * std::log10(word / 32767.0);
}

// Little-endian int16 i of a frame.
inline int16_t Int16At(const std::string& frame, size_t i)
{
    return static_cast<int16_t>(static_cast<uint8_t>(frame[2 * i]) | static_cast<uint8_t>(frame[2 * i + 1]) << 8);
}
inline uint32_t Word32(const std::string& frame)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < frame.size(); ++i)
        v |= uint32_t(uint8_t(frame[i])) << (8 * i);
    return v;
}

// A probe-matrix preset that makes display meters 1 and 2 cluster 1's
// channels (the application server's document form).
constexpr const char* kPreset = R"({"Clusters":[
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
        UNIT_REQUIRE_VETH_SANDBOX();
        std::string error;
        ASSERT_TRUE(StartProcessBed(mRunRoot.Path(), &mCerts, &mServer, &mConfig, &error)) << error;
        ASSERT_NO_FATAL_FAILURE(StartRackdFake());
        ASSERT_NO_FATAL_FAILURE(StartCardd());
        ASSERT_NO_FATAL_FAILURE(StartCardloud());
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
        WriteBedConfig(mConfig, ProcessTestConfig(mServer.Port(), withCaFile ? mCerts.CaFile() : ""));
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

} // namespace cardcastprocess
