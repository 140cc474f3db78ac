// Garbage from peers judged as a class, for the main board's streaming
// publisher (the other long-running programs' rows are
// tools/unit/tests/GeneratedGarbageProcessTest.cpp, whose header says how):
// Audiocast streams to the stand-in media server, in the sandbox's veth
// mode, while a publisher bound on each of the main board's endpoints it
// reads learns its topics and sends every topic's valid message varied
// member by member, pass after pass, as fast as it reads (one message a
// 50 ms tick from each endpoint: a pass is sized to that pace). It keeps its data
// channel's meter records coming (no gap of 2 s against the Release
// programs; under the sanitizers the gap is printed and held to 4 s), its
// console and file log stay within the rate gate's figure, a valid state
// sent afterwards is still relayed, and it ends in order when stopped.

#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/RecordText.h"
#include "testbed/StreamBed.h"

#include "harness/ValidMessages.h"

#include "testsupport/GarbageFlood.h"
#include "testsupport/LearningPublisher.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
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
#include <vector>

// Named: the bundle compiles its sources together, and the other process
// tests have constants of these names.
namespace streamgarbage {

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

using Clock = std::chrono::steady_clock;

constexpr Millis kTimeout(60000);
constexpr Millis kFloodFor(3000);
constexpr size_t kPasses = 3;
// Its readers take one message a tick from each endpoint: 20 a second,
// however fast it could, and fewer under the sanitizers on loaded cores.
// Each endpoint's pass is held to what it reads in this time (every
// topic's variants taken evenly from its whole list): all of them on the
// states endpoint, 8 topics, took 48 s a pass sanitized and over a minute
// on loaded cores.
constexpr Millis kReaderTick(50);
constexpr Millis kPassGoal(8000);
// A program that has not taken its passes in this time has stopped reading.
constexpr Millis kFloodDeadline(120000);
// The meter records are counted at most this often (copying them all is
// the test's own cost).
constexpr Millis kSampleEvery(20);
constexpr Millis kQuiet(1000);
// The gate's interval while the program runs here: longer than the flood
// (GeneratedGarbageProcessTest.cpp says why).
constexpr int kGateIntervalMs = 600000;
constexpr Millis kRecordGoal(2000);
constexpr Millis kSanitizerRecordBound(4000);
// A stream's data channel: "md", the meter record sent every period.
constexpr const char* kMeterRecord = "md";

bool AgainstReleasePrograms()
{
    const char* dir = std::getenv("UNIT_PROGRAM_BUILD_DIR");
    return dir != nullptr && *dir != '\0';
}

class StreamGarbageProcessTest : public cRunRootTest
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
        using mqnames::kMainBoardAddress;
        for (unsigned port : {mqnames::kProbeMeterDataPortBase + 1, mqnames::kLoudnessDataPortBase + 1,
                              mqnames::kHwmStatesPort}) {
            mPeers.push_back(std::make_unique<cLearningPublisher>(MqTcpEndpoint(kMainBoardAddress, port)));
            ASSERT_TRUE(mPeers.back()->Ready()) << mPeers.back()->Endpoint();
        }
    }

    void TearDown() override
    {
        mProgram.Stop(Millis(10000));
        mServer.Stop();
    }

    std::vector<std::string> Records(const std::string& type)
    {
        std::vector<std::string> found;
        if (auto peer = mServer.Peer("_1_astream"))
            for (const std::string& r : peer->Records())
                if (RecordType(r) == type)
                    found.push_back(r);
        return found;
    }

    // The console, and the signal log (its lines as records).
    ProgramOutput Output()
    {
        std::ifstream file(mRunRoot.Under("/run/shm/logger/AudiocastSignal.log"));
        std::stringstream log;
        log << file.rdbuf();
        const std::string text = log.str();
        ProgramOutput out;
        out.consoleBytes = mProgram.Stdout().size() + mProgram.Stderr().size();
        out.logBytes = text.size();
        out.logRecords = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        return out;
    }

    // Notes when the meter records' count grew; the longest time between
    // two growths so far.
    void SampleRecords()
    {
        const Clock::time_point now = Clock::now();
        if (now - mLastSample < kSampleEvery)
            return;
        mLastSample = now;
        const size_t n = Records(kMeterRecord).size();
        if (n != mRecordsSeen) {
            mLongestRecordGap = std::max(mLongestRecordGap, now - mLastRecord);
            mLastRecord = now;
            mRecordsSeen = n;
        }
    }

    cServerCertificates mCerts;
    cMediaServerStandIn mServer;
    std::string mConfig;
    std::vector<std::unique_ptr<cLearningPublisher>> mPeers;
    cProcess mProgram;
    size_t mRecordsSeen = 0;
    Clock::time_point mLastRecord{};
    Clock::time_point mLastSample{};
    Clock::duration mLongestRecordGap{};
};

TEST_F(StreamGarbageProcessTest, AudiocastRefusesEveryTopicsGarbageWithinTheGateAndStillRelaysAValidState)
{
    cProcess::Options options;
    options.env = {"UNIT_SIM=1", "UNIT_SIM_DMA_AUDIO=amplitudes=0.5,0.2", GstPluginPathEntry(), GstRegistryEntry(),
                   "UNIT_LOG_INTERVAL_MS=" + std::to_string(kGateIntervalMs)};
    options.workDir = mRunRoot.Path();
    ASSERT_TRUE(mProgram.Start({AUDIOCAST_PROGRAM, "-c", mConfig, "-i", "1"}, options)) << mProgram.StartError();
    // It subscribes once its data channel is open.
    ASSERT_TRUE(WaitUntil([&] { return !Records(kMeterRecord).empty(); }, kTimeout)) << mProgram.Describe();
    std::vector<cLearningPublisher*> peers;
    for (auto& p : mPeers)
        peers.push_back(p.get());
    ASSERT_TRUE(WaitForSettledTopics(peers, Millis(1000), kTimeout)) << mProgram.Describe();

    cGarbageFlood flood;
    std::set<std::string> unknown;
    const std::set<std::string> learnt = flood.AddLearnt(peers, harness::ValidMessageLookup, &unknown,
                                                         static_cast<size_t>(kPassGoal / kReaderTick));
    EXPECT_TRUE(unknown.empty()) << "topics without a valid message in the table: "
                                 << ::testing::PrintToString(unknown);

    const ProgramOutput before = Output();
    mLastRecord = Clock::now();
    mRecordsSeen = Records(kMeterRecord).size();
    const std::vector<GarbagePass> passes = flood.Run(
        kPasses, kFloodFor, kFloodDeadline, kQuiet, [&] { return Output(); },
        [&] {
            SampleRecords();
            return mProgram.Running();
        });
    std::string ends;
    for (const GarbagePass& p : passes) {
        char end[32];
        std::snprintf(end, sizeof end, " %.1f", p.seconds);
        ends += end;
    }
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    ASSERT_FALSE(flood.Stalled()) << "the program stopped reading (passes done at" << ends << " s)\n"
                                  << mProgram.Describe();
    SampleRecords();
    const ProgramOutput after = Output();
    const double gap = std::chrono::duration<double>(mLongestRecordGap).count();
    std::printf("Audiocast: %zu topics, %zu messages a pass, %zu passes ending at%s s; console +%zu bytes, signal "
                "log +%zu lines; longest time without a meter record %.2f s (goal %.1f s)\n",
                learnt.size(), flood.Messages(), passes.size(), ends.c_str(),
                after.consoleBytes - before.consoleBytes, after.logRecords - before.logRecords, gap,
                kRecordGoal.count() / 1000.0);
    GateFigure figure;
    figure.intervalSeconds = kGateIntervalMs / 1000.0;
    EXPECT_EQ(CheckGateFigure(passes, learnt.size(), before, figure), "") << mProgram.Describe(2000);
    EXPECT_LT(gap * 1000, double((AgainstReleasePrograms() ? kRecordGoal : kSanitizerRecordBound).count()));

    // A valid state afterwards is relayed as it came.
    cLearningPublisher* states = mPeers.back().get();
    const std::string cluster = R"({"ClusterId":5,"Command":"Start","CmdTS":1,"UID":1,"MeterSet":1})";
    const auto relayed = [&] {
        for (const std::string& r : Records("luclid"))
            if (r.find(cluster) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(ResendUntil([&] { states->Send({"IOMXHwmSetLoudnessCluster_1", cluster}, Millis(1000)); }, relayed,
                            kTimeout, Millis(300)))
        << mProgram.Describe();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
}

} // namespace streamgarbage
