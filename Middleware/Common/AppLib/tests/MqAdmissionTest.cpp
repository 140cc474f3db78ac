// The publishers' admission on real sockets of this process. Its rule: a
// new connection's handshake is held until every connection of its lane
// (the peer's address as libzmq names it) that started before it has been
// judged; connections that a publisher's ledger would serve once its owner
// has seen the newest served ones (its window of unseen connections is
// full) wait among the unjudged, and a crowd of them must not keep the drop
// watch's thread busy: the admission asks to be woken only for its next
// look at the owner's progress, however many wait.

#include "MqAdmission.h"

#include "GatedPublisher.h"
#include "MqPeerLedger.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = cMqAdmission::Clock;

// Connected pairs of local sockets, the accepted end of each first.
class cSocketPairs
{
public:
    explicit cSocketPairs(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                break;
            mAccepted.push_back(ends[0]);
            mPeers.push_back(ends[1]);
        }
    }
    ~cSocketPairs()
    {
        for (const std::vector<int>* fds : {&mAccepted, &mPeers})
            for (const int fd : *fds)
                close(fd);
    }
    cSocketPairs(const cSocketPairs&) = delete;
    cSocketPairs& operator=(const cSocketPairs&) = delete;

    const std::vector<int>& Accepted() const { return mAccepted; }

private:
    std::vector<int> mAccepted;
    std::vector<int> mPeers;
};

ino_t InodeOf(int fd)
{
    struct stat st{};
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

struct Crowd_t
{
    const char* name;
    size_t connections; // all from this process, in one publisher
};

void PrintTo(const Crowd_t& row, std::ostream* out)
{
    *out << row.name;
}

class MqAdmissionTest : public ::testing::TestWithParam<Crowd_t>
{
};

TEST_P(MqAdmissionTest, ACrowdWaitingForTheOwnerIsLookedAtAgainLaterNotAtOnce)
{
    // Every connection of the crowd would be served but for the window: the
    // source's and the publisher's shares hold them all.
    MqPublisherShares shares;
    shares.processPeers = 4096;
    shares.peers = 4096;
    shares.sourceBurst = 4096;
    cMqPeerLedger ledger(shares);
    cSocketPairs pairs(GetParam().connections);
    ASSERT_EQ(pairs.Accepted().size(), GetParam().connections);
    // The admission only keys its outcomes by the publisher's socket.
    int publisher = 0;
    auto* sock = reinterpret_cast<zsock_t*>(&publisher);

    cMqAdmission admission;
    for (const int fd : pairs.Accepted())
        admission.Started(sock, &ledger, fd, InodeOf(fd));
    const Clock::time_point now = Clock::now();
    std::vector<cMqAdmission::Outcome> outcomes;
    admission.Judge(now, &outcomes);

    // The window's newcomers are served; none is cut.
    EXPECT_EQ(outcomes.size(), shares.unseenPeers);
    for (const cMqAdmission::Outcome& o : outcomes)
        EXPECT_FALSE(o.shut) << "descriptor " << o.fd;
    // The rest wait for the owner: the next look after kOwnerLookMs, and
    // another pass now judges nothing new.
    EXPECT_EQ(admission.Wait(now), cMqAdmission::kOwnerLookMs);
    outcomes.clear();
    admission.Judge(now, &outcomes);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(admission.Wait(now), cMqAdmission::kOwnerLookMs);
}

// Fewer waiting than a pass judges, and more: a pass that stopped at its
// bound used to ask for the next at once, for as long as they waited.
INSTANTIATE_TEST_SUITE_P(Crowds, MqAdmissionTest,
                         ::testing::Values(Crowd_t{"AFew", 40},
                                           Crowd_t{"MoreThanAPassJudges", cMqAdmission::kJudgedPerPass + 100}),
                         [](const ::testing::TestParamInfo<Crowd_t>& row) { return std::string(row.param.name); });

// The admission as the drop watch runs it: it takes the gate's questions,
// reads the monitors (here, the test's own reports of each accept), judges
// and answers, pass after pass.
class cAdmitting
{
public:
    bool Open() { return mAdmission.Open(); }
    bool Holding() const { return mAdmission.Holding(); }

    // A connection the publisher accepted (its monitor's report), judged in
    // `ledger`, and its question: taken, with its horizon.
    bool Started(gated::cPublisher* publisher, cMqPeerLedger* ledger)
    {
        const int fd = publisher->Accepted();
        if (fd < 0)
            return false;
        mAdmission.Started(publisher->Sock(), ledger, fd, InodeOf(fd));
        const Clock::time_point end = Clock::now() + gated::kWait;
        for (mAdmission.Take(); !mAdmission.Unsettled() && Clock::now() < end; mAdmission.Take())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mAdmission.MonitorsRead();
        mStarted.push_back(fd);
        return true;
    }

    // Passes for `span`, or until `done` says so; whether it did.
    bool Pass(std::chrono::milliseconds span, const std::function<bool()>& done = [] { return false; })
    {
        const Clock::time_point end = Clock::now() + span;
        do {
            mAdmission.Judge(Clock::now(), &mOutcomes);
            mAdmission.Release(Clock::now());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (Clock::now() < end);
        return false;
    }

    // Whether the n-th connection started (from 0) was served.
    bool Served(size_t n) const
    {
        return std::any_of(mOutcomes.begin(), mOutcomes.end(), [&](const cMqAdmission::Outcome& o) {
            return o.fd == mStarted.at(n) && !o.shut;
        });
    }

private:
    cMqAdmission mAdmission;
    std::vector<int> mStarted;
    std::vector<cMqAdmission::Outcome> mOutcomes;
};

// A waits unseen in a publisher whose window holds one; B, of A's lane,
// waits for the owner. C, of another lane on another publisher, is answered
// meanwhile; D, of B's lane on that other publisher, is served there but
// answered only once B is judged, which the owner's reading of A brings.
TEST(MqAdmissionLaneTest, AHeldHandshakeIsAnsweredOnceEveryEarlierConnectionOfItsLaneIsJudged)
{
    cAdmitting admitting;
    ASSERT_TRUE(admitting.Open());
    MqPublisherShares windowOfOne;
    windowOfOne.unseenPeers = 1;
    cMqPeerLedger crowdedLedger(windowOfOne);
    cMqPeerLedger roomyLedger;
    gated::cPublisher crowded("admission-crowded");
    gated::cPublisher roomy("admission-roomy");
    ASSERT_TRUE(crowded.Ok() && roomy.Ok());
    const auto kNoWhile = std::chrono::milliseconds(300);

    zsock_t* a = zsock_new(ZMQ_SUB);
    ASSERT_EQ(zsock_connect(a, "%s", crowded.Ipc().c_str()), 0);
    ASSERT_TRUE(admitting.Started(&crowded, &crowdedLedger));
    EXPECT_TRUE(admitting.Pass(gated::kWait, [&] { return admitting.Served(0) && !admitting.Holding(); }));

    zsock_t* b = gated::Subscriber(crowded.Ipc(), "b");
    ASSERT_TRUE(admitting.Started(&crowded, &crowdedLedger));
    (void)admitting.Pass(kNoWhile);
    EXPECT_FALSE(admitting.Served(1)) << "the window holds A, unseen";
    EXPECT_TRUE(admitting.Holding());

    zsock_t* c = gated::Subscriber(roomy.Tcp(), "c");
    ASSERT_TRUE(admitting.Started(&roomy, &roomyLedger));
    EXPECT_TRUE(admitting.Pass(gated::kWait, [&] { return admitting.Served(2); }));
    EXPECT_EQ(roomy.Subscriptions(gated::kWait), std::vector<std::string>{"\1c"}) << "another lane waits for nothing";

    zsock_t* d = gated::Subscriber(roomy.Ipc(), "d");
    ASSERT_TRUE(admitting.Started(&roomy, &roomyLedger));
    EXPECT_TRUE(admitting.Pass(gated::kWait, [&] { return admitting.Served(3); }));
    EXPECT_TRUE(roomy.Subscriptions(kNoWhile).empty()) << "B, of D's lane, started before it and is unjudged";
    EXPECT_TRUE(crowded.Subscriptions(kNoWhile).empty());

    // The owner reads the socket to its end, A having sent nothing.
    std::this_thread::sleep_for(kMqSeenAfter);
    crowdedLedger.Settle();
    EXPECT_TRUE(admitting.Pass(gated::kWait, [&] { return admitting.Served(1) && !admitting.Holding(); }));
    EXPECT_EQ(crowded.Subscriptions(gated::kWait), std::vector<std::string>{"\1b"});
    EXPECT_EQ(roomy.Subscriptions(gated::kWait), std::vector<std::string>{"\1d"});
    for (zsock_t* sub : {a, b, c, d})
        zsock_destroy(&sub);
}

} // namespace
