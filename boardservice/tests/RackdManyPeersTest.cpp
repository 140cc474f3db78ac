// Many peers on Rackd's states port (TCP 2000), each polite on its own:
// thousands of connections that subscribe and then only stay, to everything,
// or to 250 distinct topics of 127 characters each (32 000 bytes). A
// publisher serves each source a bounded share of connections and
// subscriptions, and the drop watch's cost does not grow with the
// connections: Rackd beats on, a subscriber that was there before keeps its
// states, its memory stays bounded, the descriptors go once the peers do,
// and SIGTERM ends it in order within the supervisor's 5 s.

#include "RackdProcessFixture.h"

#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpSubscriber.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

// What the crowd may add to Rackd's peak resident size: the connections a
// publisher serves, the subscriptions they may hold together, and the
// sanitizers' cost of both. Without the bounds it passed 500 MB.
constexpr long kCrowdGrowthBoundKb = 48 * 1024;
// Beats come every second; a loaded machine delays one now and then.
constexpr Millis kBeatGapBound{4000};
// The supervisor's limit between SIGTERM and SIGKILL.
constexpr Millis kStopBound{5000};
// Descriptors Rackd may hold above its count before the crowd, once the
// crowd left (the states reader's, a reconnecting observer's).
constexpr long kDescriptorSlack = 16;

struct Crowd_t
{
    const char* name;
    int peers;            // peers that try to connect
    int topicsEach;       // distinct topics each peer subscribes (0: everything, "")
    bool stopUnderAttack; // SIGTERM while the crowd is connected (else after it left)
};

// A states subscriber connected before the crowd: it keeps getting Rackd's
// answer to the application server's volume.
class cEarlyReader
{
public:
    bool Start(const std::string& endpoint) { return mSub.Subscribe(mqnames::kTopicHwmVolume) && mSub.Connect(endpoint); }
    bool GetsVolume(harness::cRackdPeers& peers, Millis timeout)
    {
        while (!mSub.Recv(Millis(0)).empty()) {
        }
        return ResendUntil(
            [&] { (void)peers.appServer.PublishJson("AppVolume", R"({"Value":101,"ValueInPrcnt":0,"Mute":false})"); },
            [&] { return !mSub.Recv(Millis(0)).empty(); }, timeout, Millis(300));
    }

private:
    cRawZmqSocket mSub{ZMQ_SUB};
};

class RackdManyPeersTest : public cRackdProcessTest, public ::testing::WithParamInterface<Crowd_t>
{
protected:
    void SetUp() override
    {
        cRackdProcessTest::SetUp();
        // One descriptor per peer in this process too.
        rlimit files{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
        files.rlim_cur = files.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
        ASSERT_GE(files.rlim_cur, rlim_t(GetParam().peers + 256)) << "the hard descriptor limit is too low for the crowd";
    }

    // The crowd connects and subscribes, one peer after the other, until
    // all of them tried, kGatherFor passed or Rackd's port refused kRefusedInARow
    // in a row; the number whose subscriptions went out (Rackd may end the
    // others).
    int Gather(int count, int topicsEach)
    {
        constexpr int kRefusedInARow = 40;
        constexpr auto kGatherFor = std::chrono::seconds(20);
        const Clock::time_point end = Clock::now() + kGatherFor;
        int serial = 0;
        int subscribed = 0;
        int refused = 0;
        for (int i = 0; i < count && refused < kRefusedInARow && Clock::now() < end; ++i) {
            auto peer = std::make_unique<cRawZmtpSubscriber>();
            if (!peer->Connect(StatesTcp(), Millis(250))) {
                ++refused;
                continue;
            }
            refused = 0;
            std::vector<std::string> topics;
            for (int t = 0; t < topicsEach; ++t) {
                std::string topic(127, 't');
                const std::string number = std::to_string(serial++);
                topic.replace(0, number.size(), number);
                topics.push_back(std::move(topic));
            }
            if (topics.empty())
                topics.push_back("");
            subscribed += peer->Subscribe(topics) ? 1 : 0;
            mCrowd.push_back(std::move(peer));
        }
        return subscribed;
    }

    std::vector<std::unique_ptr<cRawZmtpSubscriber>> mCrowd;
};

TEST_P(RackdManyPeersTest, ACrowdOfPolitePeersLeavesRackdBeatingBoundedAndStoppable)
{
    const Crowd_t& crowd = GetParam();
    Options options;
    options.limitedLog = true; // the crowd's drops are logged at the rate of outside input
    options.env.push_back(MeasuredAsanOptions());
    ASSERT_NO_FATAL_FAILURE(StartRackd(options));
    cEarlyReader reader;
    ASSERT_TRUE(reader.Start(StatesTcp()));
    ASSERT_TRUE(reader.GetsVolume(peers, kTimeout)) << rackd.Describe();
    const long peakBefore = StatusKb(rackd.Pid(), "VmHWM");
    const long descriptorsBefore = OpenDescriptors(rackd.Pid());

    const Clock::time_point start = Clock::now();
    const int subscribed = Gather(crowd.peers, crowd.topicsEach);
    const double gathered = std::chrono::duration<double>(Clock::now() - start).count();
    // The crowd stays a while: the watch and the publisher keep up with it.
    const double share = CoreShare(rackd.Pid(), 5);
    EXPECT_TRUE(reader.GetsVolume(peers, kTimeout)) << "the early subscriber is served no more\n" << rackd.Describe();
    const long growth = StatusKb(rackd.Pid(), "VmHWM") - peakBefore;
    const Millis gap = LongestBeatGap(start);
    std::printf("%s: %zu peers connected in %.1f s (of %d tried at most), %d subscribed; Rackd %.0f %% of a core "
                "with them, peak "
                "+%ld kB, longest beat gap %lld ms\n",
                crowd.name, mCrowd.size(), gathered, crowd.peers, subscribed, share * 100, growth,
                static_cast<long long>(gap.count()));
    EXPECT_LT(gap, kBeatGapBound) << "Rackd stopped beating under the crowd\n" << rackd.Describe();
    EXPECT_LT(growth, kCrowdGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();

    if (!crowd.stopUnderAttack) {
        mCrowd.clear();
        long now = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                now = OpenDescriptors(rackd.Pid());
                return now <= descriptorsBefore + kDescriptorSlack;
            },
            Millis(5000), Millis(100)))
            << "descriptors " << now << " 5 s after the crowd left, " << descriptorsBefore << " before it";
    }
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(rackd.Signal(SIGTERM));
    const auto status = rackd.WaitExit(Millis(20000));
    const auto took = std::chrono::duration_cast<Millis>(Clock::now() - asked);
    std::printf("%s: SIGTERM %s: ended in %lld ms\n", crowd.name, crowd.stopUnderAttack ? "under the crowd" : "after it",
                static_cast<long long>(took.count()));
    ASSERT_TRUE(status) << "Rackd still runs 20 s after SIGTERM\n" << rackd.Describe();
    EXPECT_LT(took, kStopBound);
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << rackd.Describe();
}

INSTANTIATE_TEST_SUITE_P(Crowds, RackdManyPeersTest,
                         ::testing::Values(Crowd_t{"Idle", 5000, 0, false}, Crowd_t{"SpreadSubscriptions", 2000, 250, true}),
                         [](const ::testing::TestParamInfo<Crowd_t>& row) { return row.param.name; });

} // namespace
