// Rackd and the analysis card's subscribers as on the unit: the card a host
// of its own (the sandbox's card-host mode), whose programs reach Rackd's
// states on its TCP port from 169.254.2.3 and share that address as their
// source (MqPeerSource.h).
//
// Whoever binds an address Rackd subscribes to while its owner is away (the
// menu's Dolby zoom publisher, TCP 6002 of 127.0.0.1, while Touchdeck
// restarts) and sends one message whose frames never end, begun again on
// every connection Rackd makes again, drives Rackd past its memory ceiling
// over and over, and each time every connection of its sockets is dropped
// (MqHeapCeiling.h). The card's eleven subscribers come back at once: a
// drop is no verdict on their source, which gets back the new connections
// they took (MqPeerLedger.h). Each is served again within a second of each
// drop, the machine's load aside (the second stretched by the share of the
// time a thread of Rackd waited for a core, RunnableWait.h, and the longest
// a thread of the test waited past its time, SchedulingLag.h); the figures
// are printed beside those of the quiet time before. The application server
// asks for the volume ten times a second meanwhile, so that Rackd's states
// (its answers) come at least that often.
//
// Local processes that crowd Rackd's states publisher on its local endpoint
// (the socket its TCP port is, too) hold up the card's subscribers no more
// than anyone's: one process subscribing and cancelling without pause, or
// cancelling alone what it never subscribed, on its 8 connections beside
// others holding 8 idle connections each, and the card's subscribers
// started then each have a state within the goal of two seconds (beside the
// longest a thread of the test waited past its time).
//
// What is measured is sub-count's wait: the time to a subscriber's next
// message from its last one or from the last drop that ended its
// connection, whichever is later. Drops can come faster than Rackd serves
// again (its own subscription to the application server is dropped too,
// and its answers come again some 300 ms after a drop; a flood on idle
// cores drives it past its ceiling every 400 ms or so), and the gap between
// two messages then spans two or three drops though the subscriber's
// connection was let back after each. A subscriber kept out has no
// connection for a later drop to end, and waits from the last one that did.

#include "RackdProcessFixture.h"

#include "testsupport/PeerCrowdLine.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RunnableWait.h"
#include "testsupport/SchedulingLag.h"

#include "MqSock.h"

#include <zmq.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

// The card's subscribers of Rackd's states: Cardd's, Cardcast's and the
// eight Cardloud's, and one more.
constexpr int kCardSubscribers = 11;
// The memory ceiling as the unit's, settled at once.
const std::vector<std::string> kCeilingEnv = {"UNIT_MEMORY_SETTLE_MS=0"};
constexpr auto kQuiet = std::chrono::seconds(4);
constexpr auto kAttack = std::chrono::seconds(16);
// The longest a subscriber may go without Rackd's states after a drop,
// beyond the longest it went in the quiet time (Rackd's own pace).
constexpr Millis kServedAgain{1000};
// Drops the attack must bring about for the row to mean anything.
constexpr size_t kLeastDrops = 4;
// The goal from a subscriber's start to its first state.
constexpr Millis kServedGoal{2000};
// A local crowd: each peer-crowd's arguments beside the endpoint, and the
// connections it makes before the card's programs start.
struct LocalCrowd_t
{
    const char* name;
    std::vector<std::pair<std::vector<std::string>, long>> members;
};

void PrintTo(const LocalCrowd_t& crowd, std::ostream* out)
{
    *out << crowd.name;
}

// One process subscribing and cancelling without pause, or cancelling alone
// a topic it never subscribed, on its 8 connections, beside others holding
// 8 idle ones each.
const LocalCrowd_t kLocalCrowds[] = {
    {"PairsBesideIdle",
     {{{"--kind", "pairs", "--count", "8", "--topic-bytes", "8", "--nice", "19"}, 8},
      {{"--kind", "idle", "--processes", "3", "--count", "8"}, 24}}},
    {"CancelsBesideIdle",
     {{{"--kind", "cancels", "--count", "8", "--topic-bytes", "8", "--nice", "19"}, 8},
      {{"--kind", "idle", "--processes", "2", "--count", "8"}, 16}}},
};

// One line of sub-count's.
struct Counted
{
    long messages = -1;
    long longestGapMs = -1;
    long longestWaitMs = -1;
    long connectionsEnded = -1;
    double servedPercent = -1;
    long allServedMs = -1; // from the start until every socket had a message
};

Counted Parse(const std::string& out)
{
    Counted c;
    const size_t at = out.rfind("sub-count: ");
    int sockets = 0;
    if (at != std::string::npos)
        (void)std::sscanf(out.c_str() + at,
                          "sub-count: sockets %d, messages %ld, longest gap %ld ms, longest wait %ld ms, connections "
                          "ended %ld, served %lf %%, all served after %ld ms",
                          &sockets, &c.messages, &c.longestGapMs, &c.longestWaitMs, &c.connectionsEnded,
                          &c.servedPercent, &c.allServedMs);
    return c;
}

class RackdCardHostProcessTest : public cRackdProcessTest
{
protected:
    void TearDown() override
    {
        for (auto& crowd : mCrowd)
            (void)crowd->Stop(Millis(5000));
        mStop = true;
        if (mAttacker.joinable())
            mAttacker.join();
        mTicking = false;
        if (mTicker.joinable())
            mTicker.join();
        cRackdProcessTest::TearDown();
    }

    // The application server asks for the volume every 100 ms.
    void Tick()
    {
        mTicking = true;
        mTicker = std::thread([this] {
            while (mTicking) {
                (void)peers.appServer.PublishJson("AppVolume", R"({"Value":101,"ValueInPrcnt":0,"Mute":false})");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }

    // The card's subscribers for `seconds`, in the card's namespace.
    Counted CountOnCard(std::chrono::seconds seconds)
    {
        cProcess card;
        cProcess::Options options;
        options.netns = CardNetns();
        EXPECT_TRUE(card.Start({SUB_COUNT_PROGRAM, "--connect", StatesTcp(), "--sockets",
                                std::to_string(kCardSubscribers), "--seconds", std::to_string(seconds.count())},
                               options))
            << card.StartError();
        const auto status = card.WaitExit(Millis(seconds) + kTimeout);
        EXPECT_TRUE(status && status->CleanExit()) << card.Describe();
        return Parse(card.Stdout());
    }

    // The local crowd on Rackd's local states endpoint, each process once it
    // made its connections (or once it was kept waiting too long for them).
    void StartLocalCrowd(const LocalCrowd_t& crowd)
    {
        for (const auto& member : crowd.members) {
            std::vector<std::string> argv{PEER_CROWD_PROGRAM, "--connect", StatesIpc(), "--seconds", "300"};
            argv.insert(argv.end(), member.first.begin(), member.first.end());
            mCrowd.push_back(std::make_unique<cProcess>());
            ASSERT_TRUE(mCrowd.back()->Start(argv)) << mCrowd.back()->StartError();
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const auto f = LastPeerCrowdFigures(mCrowd.back()->Stdout());
                    return f && f->made >= member.second;
                },
                kTimeout))
                << mCrowd.back()->Describe() << rackd.Describe();
        }
    }

    // Binds the Dolby zoom publisher's address and sends Rackd, on each
    // connection it makes, one message of frames one byte under the
    // endpoint's limit that never ends.
    void Attack()
    {
        peers.dolbyZoom.Stop();
        mAttacker = std::thread([this] {
            cRawZmtpPublisher peer;
            const std::string endpoint = MqTcpEndpoint(mqnames::kDolbyZoomAddress, mqnames::kDolbyZoomPort);
            if (!peer.Listen(endpoint))
                return;
            const size_t frame = static_cast<size_t>(MqMaxMessageOf(ZMQ_SUB, endpoint.c_str())) - 1;
            while (!mStop) {
                if (peer.Accept(Millis(200)))
                    (void)peer.SendUnending(mqnames::kTopicDolbyZoomPair, frame, 1L << 20);
            }
        });
    }

    // The drops Rackd's log tells of: a line stands for itself and for the
    // drops it counts since the line before (the log's rate).
    size_t CeilingDrops() const
    {
        size_t drops = 0;
        for (const SinkRecord& r : sink.Records()) {
            const size_t at = r.message.find("past its ceiling");
            const size_t more = r.message.find("(", at == std::string::npos ? r.message.size() : at);
            if (at != std::string::npos)
                drops += 1 + (more != std::string::npos ? std::strtoul(r.message.c_str() + more + 1, nullptr, 10) : 0);
        }
        return drops;
    }

    std::atomic<bool> mStop{false};
    std::thread mAttacker;
    std::atomic<bool> mTicking{false};
    std::thread mTicker;
    std::vector<std::unique_ptr<cProcess>> mCrowd;
};

TEST_F(RackdCardHostProcessTest, TheCardsSubscribersAreServedAgainWithinASecondOfEachMemoryCeilingDrop)
{
    UNIT_REQUIRE_CARD_HOST_SANDBOX();
    Options options;
    options.limitedLog = true; // the drops are logged at their rate, as on the unit
    options.optionCard = false; // the card's own publisher would be another host's address
    options.env = kCeilingEnv;
    StartRackd(options);
    if (HasFatalFailure())
        return;
    Tick();
    const Counted quiet = CountOnCard(kQuiet);
    ASSERT_GT(quiet.messages, 0) << "the card's subscribers got nothing\n" << rackd.Describe();
    const size_t dropsBefore = CeilingDrops();
    cSchedulingLag lag;
    lag.Start();
    const cRunnableWait rackdWait(rackd.Pid());
    Attack();
    const Counted attacked = CountOnCard(kAttack);
    mStop = true;
    mAttacker.join();
    const Millis late = lag.Stop();
    const double waited = rackdWait.Share();
    const size_t drops = CeilingDrops() - dropsBefore;
    std::printf("the card's %d subscribers: quiet %ld messages in %lld s, longest gap %ld ms, served %.0f %%; "
                "under the attack %ld messages in %lld s, longest gap %ld ms, longest wait after a drop or a message "
                "%ld ms, served %.0f %%, %ld connections ended (%zu drops logged; the test's threads %lld ms late at "
                "most; a thread of Rackd waited for a core %.0f %% of the time at most)\n",
                kCardSubscribers, quiet.messages, static_cast<long long>(kQuiet.count()), quiet.longestGapMs,
                quiet.servedPercent, attacked.messages, static_cast<long long>(kAttack.count()),
                attacked.longestGapMs, attacked.longestWaitMs, attacked.servedPercent, attacked.connectionsEnded,
                drops, static_cast<long long>(late.count()), 100 * waited);
    EXPECT_GE(drops, kLeastDrops) << "the attack did not drive Rackd past its ceiling\n" << rackd.Describe();
    EXPECT_GE(attacked.longestWaitMs, 0) << "not every subscriber was served";
    // What the machine's load took from Rackd and from the test is not
    // Rackd's.
    const Millis servedAgain = cRunnableWait::Stretched(kServedAgain, waited) + late;
    EXPECT_LE(attacked.longestWaitMs, quiet.longestGapMs + servedAgain.count()) << rackd.Describe();
    EXPECT_TRUE(rackd.Running()) << rackd.Describe();
}

class RackdCardHostCrowdTest : public RackdCardHostProcessTest, public ::testing::WithParamInterface<LocalCrowd_t>
{
};

TEST_P(RackdCardHostCrowdTest, TheCardsSubscribersStartedBesideALocalCrowdAreServed)
{
    UNIT_REQUIRE_CARD_HOST_SANDBOX();
    // The crowd's pair-sender at the lowest priority beside Rackd, as in the
    // local crowd rows (RackdCrowdProcessTest).
    if (!testsupport::AgainstReleasePrograms())
        GTEST_SKIP() << "run against the Release programs only";
    Options options;
    options.limitedLog = true; // the refusals are logged at their rate, as on the unit
    options.optionCard = false;
    StartRackd(options);
    if (HasFatalFailure())
        return;
    Tick();
    ASSERT_NO_FATAL_FAILURE(StartLocalCrowd(GetParam()));
    cSchedulingLag lag;
    lag.Start();
    const Counted counted = CountOnCard(kQuiet);
    const Millis late = lag.Stop();
    std::printf("the card's %d subscribers beside the local crowd %s (%s; %s): all served %ld ms after their start (goal "
                "%lld ms, the test's threads %lld ms late at most), %ld messages in %lld s\n",
                kCardSubscribers, GetParam().name, LastPeerCrowdLine(mCrowd[0]->Stdout()).c_str(),
                LastPeerCrowdLine(mCrowd[1]->Stdout()).c_str(), counted.allServedMs,
                static_cast<long long>(kServedGoal.count()), static_cast<long long>(late.count()), counted.messages,
                static_cast<long long>(kQuiet.count()));
    EXPECT_GE(counted.allServedMs, 0) << "a subscriber of the card was never served\n" << rackd.Describe();
    EXPECT_LT(counted.allServedMs, (kServedGoal + late).count()) << rackd.Describe();
    EXPECT_TRUE(rackd.Running()) << rackd.Describe();
}

INSTANTIATE_TEST_SUITE_P(Crowds, RackdCardHostCrowdTest, ::testing::ValuesIn(kLocalCrowds),
                         [](const ::testing::TestParamInfo<LocalCrowd_t>& row) { return row.param.name; });

} // namespace
