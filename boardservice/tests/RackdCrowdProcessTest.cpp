// A crowd on one of Rackd's states endpoints, its local one (the front
// panels' and Loudd's) or its TCP port (the analysis card's programs'): three
// local processes at once with connections that never speak, that finish
// their handshake and subscribe nothing, and that each subscribe within a
// connection's budget, each process trying to hold 200 of them and trying
// again 100 ms after each one Rackd refused or ended (as a libzmq subscriber
// connects again); or, on the local endpoint, a process subscribing and
// cancelling without pause, or cancelling alone what it never subscribed,
// beside others holding idle connections, or 200 new processes a second
// each holding one (the crowds that held the window of unseen connections,
// MqPeerLedger.h). While the crowd holds, a real Loudd
// started then is served: Rackd's loudness cluster reaches it. Loudd of meter set 0
// says so; of meter set 1 it takes the cluster silently, and the kernel's
// count of what its TCP connection to Rackd received shows the cluster's
// documents past the handshake.
// Each crowd holds only its own share of the publisher, so the unit's own
// subscribers, other sources, are served whatever the crowd holds; the
// time from Loudd's start to its first cluster is printed against the goal
// of two seconds, and held to it beside the machine's load (the longest a
// thread of the test waited past its time meanwhile, SchedulingLag.h).
//
// Descriptors: Rackd started with 128 of them at most, and a crowd of 40
// processes of 8 subscribed connections each on the same endpoint, more
// than Rackd may hold. Connections past its descriptors less its own
// reserve are closed as they are accepted (MqAcceptGuard.h): no crowd and
// no limit ends Rackd (libzmq's IPC listener aborts the program when an
// accept finds none left); it beats on and SIGTERM ends it in order. The
// crowd runs at the lowest priority, on the cores Rackd leaves.

#include "RackdProcessFixture.h"

#include "testsupport/PeerCrowdLine.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/SchedulingLag.h"
#include "testsupport/StopInStart.h"
#include "testsupport/TcpReceived.h"

#include "MqAcceptGuard.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

// Loudd of meter set 0 takes Rackd's states on its local endpoint, of meter
// set 1 on its TCP port (where the analysis card's programs take them); the
// main board measures meter set 1 when no analysis card is fitted.
struct Endpoint_t
{
    const char* name;
    bool tcp;
    int meterSet;
};

void PrintTo(const Endpoint_t& e, std::ostream* out)
{
    *out << e.name;
}

// One peer-crowd of a crowd: its arguments beside the endpoint, and when it
// is in place: once Rackd has pushed it back (ended or refused connections
// of it), or once it made `leastMade` connections.
struct Member_t
{
    std::vector<std::string> args;
    long leastMade; // 0: once pushed back
};

// A crowd on Rackd's states publisher: on the row's endpoint, or on the
// local one whatever the row (`local`): the publisher is one socket. Some
// run against the Release programs only (a sanitizer build's Rackd on two
// cores measures the sanitizers). Loudd starts once the crowd is in place
// and has gone on for `lasting`.
struct Crowd_t
{
    const char* name;
    bool local;
    bool releaseOnly;
    std::vector<Member_t> members;
    std::chrono::seconds lasting{0};
};

void PrintTo(const Crowd_t& c, std::ostream* out)
{
    *out << c.name;
}

const Crowd_t kCrowds[] = {
    // Three processes, each trying to hold 200 connections of its kind.
    {"ThreeKinds",
     false,
     false,
     {{{"--kind", "silent", "--count", "200", "--retry-ms", "100"}, 0},
      {{"--kind", "idle", "--count", "200", "--retry-ms", "100"}, 0},
      {{"--kind", "subscribed", "--count", "200", "--retry-ms", "100"}, 0}}},
    // One process subscribing and cancelling without pause on its 8
    // connections (it never holds a subscription), three holding 8 idle
    // ones each.
    {"PairsBesideIdle",
     true,
     true,
     {{{"--kind", "pairs", "--count", "8", "--topic-bytes", "8", "--nice", "19"}, 8},
      {{"--kind", "idle", "--processes", "3", "--count", "8"}, 24}}},
    // One process cancelling a topic it never subscribed, without pause, on
    // its 8 connections, two holding 8 idle ones each.
    {"CancelsBesideIdle",
     true,
     true,
     {{{"--kind", "cancels", "--count", "8", "--topic-bytes", "8", "--nice", "19"}, 8},
      {{"--kind", "idle", "--processes", "2", "--count", "8"}, 16}}},
    // 200 new processes a second at the lowest priority, each holding an
    // idle connection 300 ms, for five seconds before Loudd starts: a window
    // that lets fewer on than come keeps a newcomer waiting longer the
    // longer the crowd lasts.
    {"YoungProcesses",
     true,
     true,
     {{{"--kind", "idle", "--spawn-rate", "200", "--hold-ms", "300", "--nice", "19"}, 100}},
     std::chrono::seconds(5)},
};

// The option card's type on the board's identity lines for a card that is
// not the analysis card (cOptionCard::kAoipCard): the main board measures
// meter set 1 then.
constexpr int kNoAnalysisCard = 0;

// What Rackd's side of a connection's handshake sends (its greeting and its
// READY command): a connection that received more took a document.
constexpr long kHandshakeBytes = 64 + 40;

// The goal from a subscriber's start to its first state, and the bound a
// sanitizer build on two loaded cores is held to (it starts Loudd slower).
constexpr Millis kServedGoal{2000};
constexpr Millis kServedBound{2000};
constexpr Millis kServedBoundSanitized{5000};

// The hard descriptor limit of the descriptor rows, and their crowd.
constexpr int kDescriptors = 128;
constexpr int kCrowdProcesses = 40;
constexpr auto kCrowdFor = std::chrono::seconds(8);
// The longest time without a beat, and the supervisor's limit on a stop.
constexpr Millis kBeatGoal{2000};

// Rackd, its crowds and the Loudd started beside them; the row's endpoint
// is the fixture's parameter.
class cRackdCrowdTest : public cRackdProcessTest
{
public:
    virtual const Endpoint_t& Row() const = 0;

protected:
    void TearDown() override
    {
        for (auto& crowd : mCrowds)
            (void)crowd->Stop(Millis(5000));
        if (mLoudd.Pid() > 0)
            (void)mLoudd.Stop(Millis(5000));
        cRackdProcessTest::TearDown();
    }

    std::string Endpoint() const { return Row().tcp ? StatesTcp() : StatesIpc(); }

    // Each of the crowd's processes, until it is in place.
    void StartCrowd(const Crowd_t& c)
    {
        for (const Member_t& m : c.members) {
            std::vector<std::string> argv{PEER_CROWD_PROGRAM, "--connect", c.local ? StatesIpc() : Endpoint(),
                                          "--seconds", "300"};
            argv.insert(argv.end(), m.args.begin(), m.args.end());
            mCrowds.push_back(std::make_unique<cProcess>());
            ASSERT_TRUE(mCrowds.back()->Start(argv)) << mCrowds.back()->StartError();
        }
        for (size_t i = 0; i < mCrowds.size(); ++i)
            EXPECT_TRUE(WaitUntil([&] { return InPlace(mCrowds[i]->Stdout(), c.members[i].leastMade); }, kTimeout))
                << "the crowd never took its place\n" << mCrowds[i]->Describe() << rackd.Describe();
        std::this_thread::sleep_for(c.lasting);
    }

    // Whether peer-crowd's last line counts `leastMade` connections made,
    // or (0) some made, and ended or refused.
    static bool InPlace(const std::string& out, long leastMade)
    {
        const std::optional<PeerCrowdFigures> f = LastPeerCrowdFigures(out);
        return f && (leastMade > 0 ? f->made >= leastMade : f->made > 0 && f->ended + f->refused > 0);
    }

    // The last line of each of the crowd's processes.
    std::string CrowdLines() const
    {
        std::string lines;
        for (const auto& crowd : mCrowds)
            lines += (lines.empty() ? "" : "; ") + LastPeerCrowdLine(crowd->Stdout());
        return lines;
    }

    // Loudd of the row's meter set, started now; the time until it took a
    // cluster, Rackd being asked for one again and again.
    Millis StartLouddUntilServed()
    {
        const int set = Row().meterSet;
        const Clock::time_point started = Clock::now();
        EXPECT_TRUE(mLoudd.Start({LOUDD_PROGRAM, "-m", std::to_string(set)})) << mLoudd.StartError();
        int cluster = 3;
        const bool served = ResendUntil(
            [&] {
                cluster = cluster == 3 ? 4 : 3;
                (void)peers.appServer.PublishJson("AppSetLoudnessCluster",
                                                  R"({"ClusterId":)" + std::to_string(cluster) + R"(,"MeterSet":)" +
                                                      std::to_string(set) +
                                                      R"(,"CmdTS":11,"UserID":4,"OriginFromFp":false})");
            },
            [&] { return Took(set); }, kTimeout, Millis(200));
        EXPECT_TRUE(served) << "Loudd never took a cluster\n" << mLoudd.Describe() << rackd.Describe();
        return std::chrono::duration_cast<Millis>(Clock::now() - started);
    }

    // Whether Loudd took a cluster: meter set 0 prints it; meter set 1's
    // connection to Rackd's TCP port received documents.
    bool Took(int meterSet)
    {
        if (meterSet == 0)
            return mLoudd.Stdout().find("Cluster ") != std::string::npos;
        return TcpBytesReceived(mLoudd.Pid(), mqnames::kHwmStatesPort) > kHandshakeBytes;
    }

    std::vector<std::unique_ptr<cProcess>> mCrowds;
    cProcess mLoudd;
};

class RackdCrowdProcessTest : public cRackdCrowdTest, public ::testing::WithParamInterface<Endpoint_t>
{
public:
    const Endpoint_t& Row() const override { return GetParam(); }
};

// A real subscriber served beside a crowd: its endpoint, and the crowd.
class RackdCrowdServedTest : public cRackdCrowdTest,
                             public ::testing::WithParamInterface<std::tuple<Endpoint_t, Crowd_t>>
{
public:
    const Endpoint_t& Row() const override { return std::get<0>(GetParam()); }
    const Crowd_t& Crowd() const { return std::get<1>(GetParam()); }
};

TEST_P(RackdCrowdServedTest, ARealSubscriberStartedWhileACrowdHoldsTheEndpointIsServed)
{
    if (Crowd().releaseOnly && !testsupport::AgainstReleasePrograms())
        GTEST_SKIP() << "run against the Release programs only";
    Options options;
    options.limitedLog = true; // the refusals are logged at their rate, as on the unit
    options.env.push_back(StopHoldEntry());
    if (Row().meterSet != 0)
        options.profile = Profile(kNoAnalysisCard);
    StartRackd(options);
    if (HasFatalFailure())
        return;
    // The player runs (and forwards loudness clusters) once the supervisor
    // reports the system okay.
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(harness::TopicIs("HwmProbesConf")) > 0; }, kTimeout,
                            Millis(300)));
    ASSERT_NO_FATAL_FAILURE(StartCrowd(Crowd()));
    cSchedulingLag lag;
    lag.Start();
    const Millis served = StartLouddUntilServed();
    const Millis late = lag.Stop();
    std::printf("%s, %s: Loudd served %lld ms after its start, the crowd holding (goal %lld ms, the test's threads "
                "%lld ms late at most; the crowd: %s)\n",
                Row().name, Crowd().name, static_cast<long long>(served.count()),
                static_cast<long long>(kServedGoal.count()), static_cast<long long>(late.count()),
                CrowdLines().c_str());
    EXPECT_LT(served.count(),
              (late + (testsupport::AgainstReleasePrograms() ? kServedBound : kServedBoundSanitized)).count())
        << mLoudd.Describe() << rackd.Describe();
    for (auto& crowd : mCrowds)
        EXPECT_TRUE(crowd->Running()) << "the crowd ended before Loudd was served\n" << crowd->Describe();
    EXPECT_TRUE(rackd.Running()) << rackd.Describe();
}

TEST_P(RackdCrowdProcessTest, ACrowdPastItsDescriptorsEndsNeitherRackdNorItsBeat)
{
    // The sanitizers' Rackd under 40 processes on two cores measures the
    // sanitizers: its stop (LeakSanitizer's heap walk included) outlived the
    // deadline on loaded cores.
    if (!testsupport::AgainstReleasePrograms())
        GTEST_SKIP() << "run against the Release programs only";
    Options options;
    options.limitedLog = true;
    options.openFiles = kDescriptors;
    StartRackd(options);
    if (HasFatalFailure())
        return;
    const long idle = OpenDescriptors(rackd.Pid());
    mCrowds.push_back(std::make_unique<cProcess>());
    ASSERT_TRUE(mCrowds.back()->Start({PEER_CROWD_PROGRAM, "--connect", Endpoint(), "--kind", "subscribed",
                                       "--processes", std::to_string(kCrowdProcesses), "--count", "8", "--seconds",
                                       "300", "--nice", "19"}))
        << mCrowds.back()->StartError();
    const Clock::time_point start = Clock::now();
    cSchedulingLag lag;
    lag.Start();
    // What Rackd holds, sampled: the crowd must have taken it to the guard.
    long most = 0;
    EXPECT_FALSE(WaitUntil(
        [&] {
            most = std::max(most, OpenDescriptors(rackd.Pid()));
            return !rackd.Running();
        },
        Millis(kCrowdFor), Millis(50)))
        << rackd.Describe();
    const Millis gap = LongestBeatGap(start);
    const Millis late = lag.Stop();
    const std::string crowd = LastPeerCrowdLine(mCrowds.back()->Stdout());
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();
    EXPECT_TRUE(mCrowds.back()->Running()) << mCrowds.back()->Describe();
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(rackd.Signal(SIGTERM));
    lag.Start();
    std::string stacks;
    const auto status = WaitStopTakingStacks(rackd, Millis(90000), &stacks);
    const auto took = std::chrono::duration<double>(Clock::now() - asked);
    const Millis stopLate = lag.Stop();
    std::printf("%s: Rackd under %d descriptors and a crowd of %d processes (%s): %ld descriptors before, %ld at most, the "
                "longest time without a beat %lld ms (goal %lld ms, the test's threads %lld ms late at most), SIGTERM "
                "ended it in %.2f s\n",
                GetParam().name, kDescriptors, kCrowdProcesses,
                crowd.c_str(), idle, most,
                static_cast<long long>(gap.count()), static_cast<long long>(kBeatGoal.count()),
                static_cast<long long>(late.count()), took.count());
    // Under the crowd every descriptor below the guard's is taken as soon as
    // it is free (96 and 97 seen at most): a few freed at the moment of each
    // sample are allowed for.
    EXPECT_GE(most, kDescriptors - kMqOwnDescriptors - 8) << "the crowd never took Rackd to its accept guard";
    EXPECT_LT(gap.count(), (kBeatGoal + late).count());
    ASSERT_TRUE(status) << rackd.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << rackd.Describe() << "\n" << stacks;
    if (const std::optional<double> bound = StopBoundS(stopLate)) {
        EXPECT_LT(took.count(), *bound) << "beyond the supervisor's limit\n" << stacks;
    }
}

const Endpoint_t kEndpoints[] = {{"Local", false, 0}, {"Tcp", true, 1}};

INSTANTIATE_TEST_SUITE_P(Endpoints, RackdCrowdProcessTest, ::testing::ValuesIn(kEndpoints),
                         [](const ::testing::TestParamInfo<Endpoint_t>& row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(Crowds, RackdCrowdServedTest,
                         ::testing::Combine(::testing::ValuesIn(kEndpoints), ::testing::ValuesIn(kCrowds)),
                         [](const ::testing::TestParamInfo<std::tuple<Endpoint_t, Crowd_t>>& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

} // namespace
