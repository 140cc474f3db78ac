// Garbage from peers judged as a class, for the streaming publishers (the
// other long-running programs' rows are
// tools/unit/tests/GeneratedGarbageProcessTest.cpp, whose header says how):
// each publisher streams to the stand-in media server, in the sandbox's
// veth mode, while a publisher bound on each endpoint it reads learns its
// topics and sends every topic's valid message varied member by member,
// pass after pass, as fast as it reads (one message a tick from each
// endpoint: a pass is sized to that pace). It keeps its data channel's
// meter records coming (no gap of 2 s between their arrivals at the
// stand-in server against the Release programs; under the sanitizers the
// gap is printed and held to 4 s; either bound grows with the share of the
// time a thread of the program waited for a core and by how late the
// test's own threads, which stamp the arrivals, were: the load's), its console
// and file logs stay within the rate gate's figure, a valid state sent
// afterwards is still relayed, and it ends in order when stopped.
//
// Audiocast reads the main board's meters, loudness and states. Cardcast
// reads the main board's states and the card's meters, loudness and
// loudness states; its run is set up first as an audio run (video off, the
// clock locked, the card's meters with valid sources), and its states'
// valid messages are those of such a run.

#include "AnsweringPeer.h"

#include "testbed/GstTestEnv.h"
#include "testbed/ProcessBedTest.h"
#include "testbed/RecordText.h"

#include "harness/ValidMessages.h"

#include "testsupport/GarbageFlood.h"
#include "testsupport/LearningPublisher.h"
#include "testsupport/LongestQuiet.h"
#include "testsupport/RunnableWait.h"
#include "testsupport/SchedulingLag.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named: the bundle compiles its sources together, and the other process
// tests have constants of these names.
namespace streamgarbage {

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

using Clock = std::chrono::steady_clock;

constexpr Millis kTimeout(60000);
// A publisher's start (GStreamer, ICE, the handshakes), sanitized, on two
// busy cores.
constexpr Millis kStart(120000);
// The card's loudness clusters, each with its loudness and its states
// endpoint.
constexpr int kCardClusters = 8;
constexpr Millis kFloodFor(3000);
constexpr size_t kPasses = 3;
// The publishers' readers take one message a tick from each endpoint: 20
// a second, however fast they could, and fewer under the sanitizers on
// loaded cores. Each endpoint's pass is held to what it reads in this time
// (every topic's variants taken evenly from its whole list): all of them
// on Audiocast's states endpoint, 8 topics, took 48 s a pass sanitized and
// over a minute on loaded cores. What a pass left queued is read before
// the valid state after the flood.
constexpr Millis kReaderTick(50);
constexpr Millis kPassGoal(6000);
// A program that has not taken its passes in this time has stopped reading.
constexpr Millis kFloodDeadline(120000);
// Steady meter records before the flood: none missing this long, for this
// long.
constexpr Millis kSteadyGap(500);
// The sanitizer build's programs on a loaded machine: records a second or
// more apart in steady running (their bound under the flood is 4 s).
constexpr Millis kSanitizerSteadyGap(1500);
constexpr Millis kSteadyFor(3000);
constexpr Millis kQuiet(1000);
// The gate's interval while the program runs here: longer than the flood
// (GeneratedGarbageProcessTest.cpp says why).
constexpr int kGateIntervalMs = 600000;
constexpr Millis kRecordGoal(2000);
constexpr Millis kSanitizerRecordBound(4000);
// A stream's data channel: "md", the meter record sent every period.
constexpr const char* kMeterRecord = "md";

class StreamGarbageProcessTest : public cProcessBedTest
{
protected:
    void AddPeers(const std::vector<std::string>& endpoints)
    {
        for (const std::string& endpoint : endpoints) {
            mPeers.push_back(std::make_unique<cLearningPublisher>(endpoint));
            ASSERT_TRUE(mPeers.back()->Ready()) << endpoint;
        }
    }

    std::vector<cLearningPublisher*> Peers()
    {
        std::vector<cLearningPublisher*> peers;
        for (auto& p : mPeers)
            peers.push_back(p.get());
        return peers;
    }

    // The first peer that learnt the topic.
    cLearningPublisher* PeerOf(const std::string& topic)
    {
        for (auto& p : mPeers)
            if (p->Topics().count(topic) != 0)
                return p.get();
        return nullptr;
    }

    void Start(const std::string& program, std::vector<std::string> env)
    {
        cProcess::Options options;
        options.env = std::move(env);
        options.env.insert(options.env.end(), {"UNIT_SIM=1", GstPluginPathEntry(), GstRegistryEntry(),
                                               "UNIT_LOG_INTERVAL_MS=" + std::to_string(kGateIntervalMs)});
        options.workDir = mRunRoot.Path();
        ASSERT_TRUE(mProgram.Start({program, "-c", mConfig, "-i", "1"}, options)) << mProgram.StartError();
        // It subscribes once its data channel is open.
        ASSERT_TRUE(WaitUntil([&] { return !Records(kMeterRecord).empty(); }, kStart)) << mProgram.Describe();
        ASSERT_TRUE(WaitForSettledTopics(Peers(), Millis(1000), kTimeout)) << mProgram.Describe();
    }

    std::vector<std::string> Records(const std::string& type)
    {
        std::vector<std::string> found;
        if (auto peer = mServer.Peer(mStream))
            for (const std::string& r : peer->Records())
                if (RecordType(r) == type)
                    found.push_back(r);
        return found;
    }

    // The console, and the file logs (their lines as records).
    ProgramOutput Output()
    {
        ProgramOutput out;
        out.consoleBytes = mProgram.Stdout().size() + mProgram.Stderr().size();
        for (const std::string& path : mLogs) {
            std::ifstream file(mRunRoot.Under(path));
            std::stringstream log;
            log << file.rdbuf();
            const std::string text = log.str();
            out.logBytes += text.size();
            out.logRecords += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        }
        return out;
    }

    // When each record of the type arrived at the stand-in server. The
    // records and their times are appended together, so the shorter of the
    // two lists is a common prefix.
    std::vector<Clock::time_point> ArrivalsOf(const std::string& type)
    {
        std::vector<Clock::time_point> found;
        if (auto peer = mServer.Peer(mStream)) {
            const std::vector<Clock::time_point> at = peer->RecordArrivals();
            const std::vector<std::string> records = peer->Records();
            for (size_t i = 0; i < std::min(at.size(), records.size()); ++i)
                if (RecordType(records[i]) == type)
                    found.push_back(at[i]);
        }
        return found;
    }

    // Until the meter records have arrived for kSteadyFor with no gap of
    // kSteadyGap (kSanitizerSteadyGap against the sanitizer build): a
    // start's turbulence (Cardcast's four audio streams setting up with the
    // stand-in, which decodes them) is over before the flood. False after
    // kTimeout.
    bool WaitSteadyRecords()
    {
        const Millis gap = testsupport::AgainstReleasePrograms() ? kSteadyGap : kSanitizerSteadyGap;
        return WaitUntil(
            [&] {
                const Clock::time_point now = Clock::now();
                return LongestQuiet(ArrivalsOf(kMeterRecord), now - kSteadyFor, now) < gap;
            },
            kTimeout);
    }

    // The flood over every topic the peers learnt, and what the program
    // wrote and sent meanwhile held to the figures.
    void FloodAndJudge(const char* name, const ValidLookup& valid)
    {
        cGarbageFlood flood;
        std::set<std::string> unknown;
        const std::set<std::string> learnt =
            flood.AddLearnt(Peers(), valid, &unknown, static_cast<size_t>(kPassGoal / kReaderTick));
        EXPECT_TRUE(unknown.empty()) << "topics without a valid message in the table: "
                                     << ::testing::PrintToString(unknown);

        ASSERT_TRUE(WaitSteadyRecords()) << "the meter records never came steadily\n" << mProgram.Describe();
        const ProgramOutput before = Output();
        const Clock::time_point from = Clock::now();
        cSchedulingLag lag;
        lag.Start();
        const cRunnableWait programWait(mProgram.Pid());
        const std::vector<GarbagePass> passes = flood.Run(
            kPasses, kFloodFor, kFloodDeadline, kQuiet, [&] { return Output(); }, [&] { return mProgram.Running(); });
        const Clock::time_point to = Clock::now();
        const Millis late = lag.Stop();
        const double waited = programWait.Share();
        std::string ends;
        for (const GarbagePass& p : passes) {
            char end[32];
            std::snprintf(end, sizeof end, " %.1f", p.seconds);
            ends += end;
        }
        ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
        ASSERT_FALSE(flood.Stalled()) << "the program stopped reading (passes done at" << ends << " s)\n"
                                      << mProgram.Describe();
        const ProgramOutput after = Output();
        const double gap = LongestQuiet(ArrivalsOf(kMeterRecord), from, to).count() / 1000.0;
        std::printf("%s: %zu topics, %zu messages a pass, %zu passes ending at%s s; console +%zu bytes, logs +%zu "
                    "lines; longest time without a meter record %.2f s (goal %.1f s; the test's threads %lld ms "
                    "late at most; a thread of the program waited for a core %.0f %% of the time at most)\n",
                    name, learnt.size(), flood.Messages(), passes.size(), ends.c_str(),
                    after.consoleBytes - before.consoleBytes, after.logRecords - before.logRecords, gap,
                    kRecordGoal.count() / 1000.0, static_cast<long long>(late.count()), 100 * waited);
        GateFigure figure;
        figure.intervalSeconds = kGateIntervalMs / 1000.0;
        EXPECT_EQ(CheckGateFigure(passes, learnt.size(), before, figure), "") << mProgram.Describe(2000);
        // What the machine's load took from the program (its threads kept
        // from a core) and from the test (the stand-in's threads, which
        // stamp the arrivals, late) is not the program's.
        const Millis base = testsupport::AgainstReleasePrograms() ? kRecordGoal : kSanitizerRecordBound;
        const Millis bound = cRunnableWait::Stretched(base, waited) + late;
        EXPECT_LT(gap * 1000, double(bound.count())) << mProgram.Describe(4000);
    }

    // A valid loudness cluster afterwards is relayed as it came; then it
    // ends in order.
    void ExpectRelayedThenCleanStop()
    {
        const std::string topic = "IOMXHwmSetLoudnessCluster_1";
        cLearningPublisher* states = PeerOf(topic);
        ASSERT_NE(states, nullptr) << topic;
        const std::string cluster = R"({"ClusterId":5,"Command":"Start","CmdTS":1,"UID":1,"MeterSet":1})";
        const auto relayed = [&] {
            for (const std::string& r : Records("luclid"))
                if (r.find(cluster) != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_TRUE(
            ResendUntil([&] { states->Send({topic, cluster}, Millis(1000)); }, relayed, kTimeout, Millis(300)))
            << mProgram.Describe();
        ASSERT_TRUE(mProgram.Signal(SIGTERM));
        const auto status = mProgram.WaitExit(kTimeout);
        ASSERT_TRUE(status.has_value()) << mProgram.Describe();
        EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
    }

    std::vector<std::unique_ptr<cLearningPublisher>> mPeers;
    std::string mStream;            // the stream whose data channel carries the records
    std::vector<std::string> mLogs; // under the run root
};

TEST_F(StreamGarbageProcessTest, AudiocastRefusesEveryTopicsGarbageWithinTheGateAndStillRelaysAValidState)
{
    using namespace mqnames;
    mStream = "_1_astream";
    mLogs = {"/run/shm/logger/AudiocastSignal.log"};
    ASSERT_NO_FATAL_FAILURE(AddPeers({MqTcpEndpoint(kMainBoardAddress, kProbeMeterDataPortBase + 1),
                                      MqTcpEndpoint(kMainBoardAddress, kLoudnessDataPortBase + 1),
                                      MqTcpEndpoint(kMainBoardAddress, kHwmStatesPort)}));
    ASSERT_NO_FATAL_FAILURE(Start(AUDIOCAST_PROGRAM, {"UNIT_SIM_DMA_AUDIO=amplitudes=0.5,0.2"}));
    ASSERT_NO_FATAL_FAILURE(FloodAndJudge("Audiocast", harness::ValidMessageLookup));
    ExpectRelayedThenCleanStop();
}

// The valid messages of Cardcast's audio run: the states say video off.
bool CardAudioRunValid(const std::string& topic, std::vector<std::string>* frames, bool* binary)
{
    if (!harness::ValidMessageLookup(topic, frames, binary))
        return false;
    const std::string on = "\"IsVideoEnabled\":1";
    for (std::string& frame : *frames)
        for (size_t at; !*binary && (at = frame.find(on)) != std::string::npos;)
            frame.replace(at, on.size(), "\"IsVideoEnabled\":0");
    return true;
}

TEST_F(StreamGarbageProcessTest, CardcastRefusesEveryTopicsGarbageWithinTheGateAndStillRelaysAValidState)
{
    using namespace mqnames;
    mStream = "_5_dstream";
    mLogs = {"/run/shm/logger/Cardcast.log", "/run/shm/logger/CardcastSignal.log"};
    std::vector<std::string> endpoints = {MqTcpEndpoint(kMainBoardAddress, kHwmStatesPort),
                                          MqIpcEndpoint(MeterSetIpcName(kHwmProbeMeterDataPubPrefix, 1).c_str())};
    for (const char* prefix : {kProbeLc1LoudnessDataPubPrefix, kProbeLc1LoudnessStatePubPrefix})
        for (int c = 1; c <= kCardClusters; ++c)
            endpoints.push_back(MqIpcEndpoint((prefix + std::string("m1c") + std::to_string(c) + kIpcSuffix).c_str()));
    ASSERT_NO_FATAL_FAILURE(AddPeers(endpoints));
    ASSERT_NO_FATAL_FAILURE(Start(CARDCAST_PROGRAM, {"UNIT_SIM_BOARD=card", "UNIT_SIM_CARD_AUDIO=amplitudes=0.5"}));

    // The run's facts before the flood: its audio streams start.
    std::vector<std::string> status, meters;
    bool binary = false;
    ASSERT_TRUE(CardAudioRunValid(kTopicHwmStreamingStatus, &status, &binary));
    const std::string meterTopic = kTopicProbeMeterDataPrefix + std::string("1");
    ASSERT_TRUE(CardAudioRunValid(meterTopic, &meters, &binary));
    status.insert(status.begin(), kTopicHwmStreamingStatus);
    meters.insert(meters.begin(), meterTopic);
    cLearningPublisher* states = PeerOf(kTopicHwmStreamingStatus);
    cLearningPublisher* meter = PeerOf(meterTopic);
    ASSERT_TRUE(states != nullptr && meter != nullptr) << mProgram.Describe();
    const auto audioFlows = [&] {
        auto peer = mServer.Peer("_1_astream");
        return peer != nullptr && peer->AudioLevels().buffers > 0;
    };
    ASSERT_TRUE(ResendUntil(
        [&] {
            states->Send(status, Millis(1000));
            meter->Send(meters, Millis(1000));
        },
        audioFlows, kStart, Millis(500)))
        << mProgram.Describe();
    // Its start's lines are written before the flood.
    const auto quiet = [&] {
        const size_t was = Output().consoleBytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        return Output().consoleBytes == was;
    };
    ASSERT_TRUE(WaitUntil(quiet, kTimeout)) << mProgram.Describe();

    ASSERT_NO_FATAL_FAILURE(FloodAndJudge("Cardcast", CardAudioRunValid));
    ExpectRelayedThenCleanStop();
}

} // namespace streamgarbage
