// Local processes connecting in a loop to the local endpoint of one of a
// program's publishers, every program of both boards but the streaming
// publishers, each on its simulated board. Two crowds, and on a front
// panel's publisher a third (below):
// - one process holding a hundred connections that each subscribe within a
//   connection's budget, ending its oldest and making another without pause,
//   and trying again at once when one is refused (peer-crowd --churn);
// - 64 processes of 8 such connections each (as many as a process may hold
//   of a publisher), half of them holding theirs and connecting again
//   100 ms after an end, half churning: together four times the
//   publisher's number of connections, each process a source of its own,
//   and the program started with at most 1 024 descriptors (a common
//   default), fewer than the crowd would make it hold. The crowd runs at
//   the lowest priority: what is judged is what the program's own handling
//   of the crowd costs it (the crowd's processes take most of a core
//   themselves, which no defence of the program could take back).
// The program serves its own publishers on its main thread, between its
// beats and, for a front panel, its display; the core bounds what one wake
// of that thread reads for them, and refuses the crowd's connections past
// its share before their handshake ends. Under the crowd the program beats
// on (its longest time without a beat is printed against the goal of two
// seconds), a front panel's display still changes (Touchdeck shows an
// installer's message), what the crowd makes it hold stays under its
// memory ceiling's headroom, which it never passes, and SIGTERM ends it in
// order (status 0) within the supervisor's 5 s (StopBoundS, StopInStart.h).
// The beats' bound carries the machine's load: the longest a thread of the
// test waited past its time meanwhile (SchedulingLag.h). Under the third
// crowd, new processes subscribing meanwhile are each answered within two
// seconds.

#include "FpProbeReader.h"

#include "BoardsBedTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/PeerCrowdLine.h"
#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SchedulingLag.h"
#include "testsupport/StopInStart.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace testsupport;

namespace {

// The files of the unit's programs this test runs.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

constexpr Millis kStart(60000);
// How long the crowd runs before the stop, and the goals: the longest time
// without a beat (bounded at twice the goal in a sanitizer build, whose
// programs run several times slower) and the supervisor's limit.
constexpr auto kCrowdFor = std::chrono::seconds(8);
constexpr Millis kBeatGoal(2000);

// A program of the unit's table (testsupport/UnitProgram.h) and the
// publisher of it crowded.
struct Crowded_t
{
    const UnitProgram* program;
    Where publisher; // a local endpoint the program binds
};

void PrintTo(const Crowded_t& row, std::ostream* out)
{
    *out << row.program->name;
}

// A crowd: its name, the arguments of each of its peer-crowds beside the
// endpoint, the program's hard descriptor limit (0: as the test's own),
// whether it runs against the Release programs only (the sanitizers'
// programs under a crowd of many processes on two cores measure the
// sanitizers), and whether new processes subscribing meanwhile are timed
// (kNewcomers).
struct Crowd_t
{
    const char* name;
    std::vector<std::vector<std::string>> members;
    int descriptors;
    bool releaseOnly;
    bool newcomers;
};

void PrintTo(const Crowd_t& crowd, std::ostream* out)
{
    *out << crowd.name;
}

// Thirty topics of a hundred characters each: within a connection's budget.
const Crowd_t kCrowds[] = {
    {"OneProcessChurning",
     {{"--kind", "subscribed", "--topics", "30", "--count", "100", "--churn", "--retry-ms", "0"}},
     0,
     false,
     false},
    {"ManyProcessesHoldingAndChurning",
     {{"--kind", "subscribed", "--topics", "30", "--processes", "64", "--count", "8", "--churn", "--churning", "32",
       "--nice", "19"}},
     1024,
     true,
     false},
};

// Crowds that held newcomers while the owner had not read what the newest
// connections sent (the window of unseen connections): one process
// subscribing and cancelling without pause on its 8 connections beside three
// holding 8 idle ones each, or cancelling alone a topic it never subscribed
// beside two.
const Crowd_t kWindowCrowds[] = {
    {"PairsBesideIdle",
     {{"--kind", "pairs", "--count", "8", "--topic-bytes", "8", "--nice", "19"},
      {"--kind", "idle", "--processes", "3", "--count", "8"}},
     0,
     true,
     true},
    {"CancelsBesideIdle",
     {{"--kind", "cancels", "--count", "8", "--topic-bytes", "8", "--nice", "19"},
      {"--kind", "idle", "--processes", "2", "--count", "8"}},
     0,
     true,
     true},
};

// The newcomers: five new processes a second, each subscribing to one topic
// and holding its connection 200 ms; each must be answered within the goal
// of two seconds, the most of them at once.
const std::vector<std::string> kNewcomers = {"--kind",       "subscribed", "--topics",  "1",
                                             "--spawn-rate", "5",          "--hold-ms", "200"};
constexpr Millis kAnsweredGoal(2000);

// The program's resident memory in kB (0 once it has gone).
long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::vector<Crowded_t> Programs()
{
    using namespace mqnames;
    return {
        {&UnitProgramNamed("Touchdeck"), Ipc(kTouchdeckPub)},
        {&UnitProgramNamed("Barview"), Ipc(kBarviewLeftPub)},
        {&UnitProgramNamed("Codecview"), Ipc(kCodecviewPub)},
        {&UnitProgramNamed("Metaview"), Ipc(kMetaviewPub)},
        {&UnitProgramNamed("Rackd"), Ipc(kHwmStatesIpc)},
        {&UnitProgramNamed("Loudd"), Ipc(kLc1LoudnessDataPub)},
        {&UnitProgramNamed("Cardd"), Ipc(MeterSetIpcName(kHwmProbeMeterDataPubPrefix, 1))},
        {&UnitProgramNamed("Cardloud"), Ipc(std::string(kProbeLc1LoudnessDataPubPrefix) + "m1c1.ipc")},
    };
}

class IpcCrowdProcessTest : public cBoardsBedTest,
                            public ::testing::WithParamInterface<std::tuple<Crowded_t, Crowd_t>>
{
protected:
    void SetUp() override
    {
        cBoardsBedTest::SetUp();
        if (HasFatalFailure())
            return;
        mProbe = mRunRoot.Path() + "/probe";
        ASSERT_EQ(std::system(("mkdir -p " + mProbe).c_str()), 0);
    }

    void TearDown() override
    {
        for (auto& crowd : mCrowd)
            (void)crowd->Stop(Millis(5000));
        (void)mNewcomers.Stop(Millis(5000));
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(Millis(5000));
    }

    void StartProgram(const UnitProgram& p, int descriptors)
    {
        cProcess::Options options;
        options.openFiles = descriptors;
        options.env = p.Env();
        options.env.push_back("UNIT_FP_PROBE=" + mProbe);
        options.env.push_back(StopHoldEntry());
        ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
        ASSERT_TRUE(mMon.WaitForBeat(p.beat, kStart)) << mProgram.Describe();
    }

    // peer-crowd on the row's publisher with `args`, in `process`.
    static void StartPeerCrowd(const Crowded_t& p, const std::vector<std::string>& args, cProcess* process)
    {
        std::vector<std::string> argv{PEER_CROWD_EXE, "--connect", p.publisher.Endpoint(), "--seconds", "120"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(process->Start(argv)) << process->StartError();
    }

    void StartCrowd(const Crowded_t& p, const Crowd_t& c)
    {
        for (const std::vector<std::string>& args : c.members) {
            mCrowd.push_back(std::make_unique<cProcess>());
            ASSERT_NO_FATAL_FAILURE(StartPeerCrowd(p, args, mCrowd.back().get()));
        }
        // Its first reports once its processes are up: 64 of them at the
        // lowest priority took over 10 s on loaded cores.
        for (auto& crowd : mCrowd)
            ASSERT_TRUE(WaitUntil([&] { return LastPeerCrowdFigures(crowd->Stdout()).has_value(); }, Millis(60000)))
                << crowd->Describe();
    }

    // Each newcomer since the crowd's start was answered within the goal
    // (but for the machine's lateness), those of the last seconds aside.
    void ExpectNewcomersAnswered(Millis late)
    {
        const std::optional<PeerCrowdFigures> f = LastPeerCrowdFigures(mNewcomers.Stdout());
        ASSERT_TRUE(f) << mNewcomers.Describe();
        std::printf("newcomers: %s (goal %lld ms each)\n", LastPeerCrowdLine(mNewcomers.Stdout()).c_str(),
                    static_cast<long long>(kAnsweredGoal.count()));
        const auto answerable = std::chrono::duration_cast<std::chrono::seconds>(kCrowdFor - kAnsweredGoal) -
                                std::chrono::seconds(1);
        EXPECT_GE(f->made, 5 * answerable.count()) << "newcomers not answered\n" << mNewcomers.Describe();
        EXPECT_EQ(f->refused, 0) << mNewcomers.Describe();
        EXPECT_LT(f->longestMs, static_cast<double>((kAnsweredGoal + late).count())) << mNewcomers.Describe();
    }

    // The crowd's last lines, each process's.
    std::string CrowdLines()
    {
        std::string lines;
        for (auto& crowd : mCrowd)
            lines += (lines.empty() ? "" : "; ") + LastPeerCrowdLine(crowd->Stdout());
        return lines;
    }

    // Touchdeck's installer page shows what the installer says, seen
    // through its test probe.
    bool DisplayShowsAMessage()
    {
        fptest::cFpProbeReader probe(mProgram);
        return fptest::SendUntilSeen(
                   [&] { (void)mInstaller.Send({mqnames::kTopicSiSystemUpdate, R"({"Message":"Checking"})"}); },
                   fptest::Note("cSystemUpdate::slotSetUpdateMessage Checking"), probe, Millis(20000))
            .has_value();
    }

    std::string mProbe;
    cRawZmqSocket mInstaller{ZMQ_PUB};
    cProcess mProgram;
    std::vector<std::unique_ptr<cProcess>> mCrowd;
    cProcess mNewcomers;
};

TEST_P(IpcCrowdProcessTest, ItBeatsShowsAndStopsInOrderUnderACrowdOnItsPublisher)
{
    const UnitProgram& p = *std::get<0>(GetParam()).program;
    if (std::get<1>(GetParam()).releaseOnly && !testsupport::AgainstReleasePrograms())
        GTEST_SKIP() << "run against the Release programs only";
    const bool touchdeck = std::string(p.name) == "Touchdeck";
    if (touchdeck) {
        ASSERT_TRUE(mInstaller.Bind(MqIpcEndpoint(mqnames::kSwInstallerPub)));
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram(p, std::get<1>(GetParam()).descriptors));
    const long before = ResidentKb(mProgram.Pid());
    cSchedulingLag lag;
    lag.Start();
    const Crowd_t& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartCrowd(std::get<0>(GetParam()), c));
    if (c.newcomers) {
        ASSERT_NO_FATAL_FAILURE(StartPeerCrowd(std::get<0>(GetParam()), kNewcomers, &mNewcomers));
    }
    const auto start = std::chrono::steady_clock::now();
    if (touchdeck) {
        EXPECT_TRUE(DisplayShowsAMessage()) << "the display did not change under the crowd\n" << mProgram.Describe();
    }
    // The crowd goes on for its time; the program must outlive it, and what
    // it holds is sampled meanwhile.
    long most = before;
    (void)WaitUntil(
        [&] {
            most = std::max(most, ResidentKb(mProgram.Pid()));
            return !mProgram.Running() || std::chrono::steady_clock::now() - start >= kCrowdFor;
        },
        Millis(2 * kCrowdFor), Millis(50));
    const Millis gap = mMon.LongestBeatGap(p.beat, start, std::chrono::steady_clock::now());
    const Millis late = lag.Stop();
    if (c.newcomers) {
        ExpectNewcomersAnswered(late);
    }
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    const auto drops = mSink.Records();
    const long ceilingDrops = std::count_if(drops.begin(), drops.end(), [](const SinkRecord& r) {
        return r.message.find("past its ceiling") != std::string::npos;
    });

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    lag.Start();
    std::string stacks;
    const auto status = WaitStopTakingStacks(mProgram, Millis(90000), &stacks);
    const auto took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - asked);
    const Millis stopLate = lag.Stop();
    std::printf("%s: under the crowd (%s) the longest time without a beat %lld ms (goal %lld ms, the test's threads "
                "%lld ms late at most); resident memory %ld kB before, %ld kB at most; %ld drops at the memory ceiling; SIGTERM ended it in %lld ms\n",
                p.name, CrowdLines().c_str(),
                static_cast<long long>(gap.count()), static_cast<long long>(kBeatGoal.count()),
                static_cast<long long>(late.count()), before, most,
                ceilingDrops, static_cast<long long>(took.count()));
    const Millis bound = (testsupport::AgainstReleasePrograms() ? kBeatGoal : 2 * kBeatGoal) + late;
    EXPECT_LT(gap.count(), bound.count()) << mProgram.Describe();
    EXPECT_EQ(ceilingDrops, 0) << "the crowd made it hold more than its ceiling allows";
    // Resident memory counts what the crowd made the program hold; a
    // sanitizer's build counts its allocator's shadow and quarantine too.
    if (testsupport::AgainstReleasePrograms()) {
        EXPECT_LT(most - before, static_cast<long>(kMqHeapHeadroom >> 10)) << "kB more under the crowd";
    }
    ASSERT_TRUE(status) << "still running 90 s after SIGTERM\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe() << "\n" << stacks;
    if (const std::optional<double> stopBound = StopBoundS(stopLate)) {
        EXPECT_LT(took.count(), *stopBound * 1000) << "beyond the supervisor's limit\n"
                                               << mProgram.Describe() << "\n"
                                               << stacks;
    }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<Crowded_t, Crowd_t>>& row)
{
    return std::string(std::get<0>(row.param).program->name) + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Programs, IpcCrowdProcessTest,
                         ::testing::Combine(::testing::ValuesIn(Programs()), ::testing::ValuesIn(kCrowds)), RowName);

// The window's crowd on a front panel's publisher, served from the panel's
// polls (Rackd's, served from its reactor, has RackdCrowdProcessTest).
INSTANTIATE_TEST_SUITE_P(Window, IpcCrowdProcessTest,
                         ::testing::Combine(::testing::Values(Programs().front()), ::testing::ValuesIn(kWindowCrowds)),
                         RowName);

} // namespace
