// A publisher's account of what each connection sent it, on real sockets:
// the peer end of a socket pair sees its connection shut down once the
// account passes the budget. Over TCP, what the publisher's end read stands
// for what libzmq read and filed unseen.

#include "MqPeerLedger.h"

#include "MqSock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBudget = 1000;
constexpr int kEndWaitMs = 5000;

// A connected socket pair: `ours` is the publisher's end, `theirs` the peer's;
// a local one, or a TCP connection on the loopback.
struct Pair
{
    explicit Pair(bool tcp = false)
    {
        int fds[2];
        if (!tcp && socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            ours = fds[0];
            theirs = fds[1];
        }
        if (tcp)
            ConnectTcp();
    }
    ~Pair()
    {
        if (ours >= 0)
            close(ours);
        if (theirs >= 0)
            close(theirs);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // Whether the peer's end sees the connection ended within waitMs: shut
    // down (a local one, at once) or reset (over TCP).
    bool PeerSeesEnd(int waitMs = 0) const
    {
        pollfd p{theirs, POLLIN, 0};
        char byte = 0;
        if (poll(&p, 1, waitMs) != 1)
            return false;
        const ssize_t got = recv(theirs, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

    // Sends `bytes` from the peer and reads them at our end (as libzmq
    // would), all of them; false otherwise.
    bool PassRead(size_t bytes) const { return Pass(bytes) && Read(bytes); }
    bool Pass(size_t bytes) const
    {
        const std::string data(bytes, 's');
        return send(theirs, data.data(), bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes);
    }
    bool Read(size_t bytes) const
    {
        std::string data(bytes, '\0');
        return recv(ours, &data[0], bytes, MSG_WAITALL) == static_cast<ssize_t>(bytes);
    }
    ino_t Inode() const
    {
        ino_t inode = 0;
        return MqSocketInode(ours, &inode) ? inode : 0;
    }

    int ours = -1;
    int theirs = -1;

private:
    void ConnectTcp()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(listener, 1) == 0 && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            theirs = socket(AF_INET, SOCK_STREAM, 0);
            if (theirs >= 0 && connect(theirs, reinterpret_cast<sockaddr*>(&address), size) == 0)
                ours = accept(listener, nullptr, nullptr);
        }
        if (listener >= 0)
            close(listener);
    }
};

using Verdict = cMqPeerLedger::eVerdict;
using Clock = cMqPeerLedger::Clock;

// A publisher whose connections may each hold kBudget, the rest as the
// unit's publishers unless a test sets it.
MqPublisherShares Shares()
{
    MqPublisherShares shares;
    shares.peerBudget = kBudget;
    return shares;
}

// A connection judged by the ledger: from `source`, at `at`.
Verdict Accept(cMqPeerLedger* ledger, const Pair& pair, const char* source, Clock::time_point at = Clock::now(),
               std::vector<int>* evicted = nullptr)
{
    const cMqPeerLedger::Admission admission = ledger->Accepted(pair.ours, pair.Inode(), source, at);
    if (evicted != nullptr)
        *evicted = admission.evicted;
    return admission.verdict;
}

TEST(MqPeerLedgerTest, AConnectionPastItsBudgetIsShutDownAndNoLongerCounted)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    // Ten subscriptions of 99 bytes (100 with their count) fill the budget.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(ledger.Subscribed(pair.ours, 99), Verdict::kKept) << i;
    EXPECT_EQ(ledger.Held(pair.ours), kBudget);
    EXPECT_FALSE(pair.PeerSeesEnd());
    EXPECT_EQ(ledger.Sent(pair.ours, 0), Verdict::kDropped);
    EXPECT_TRUE(pair.PeerSeesEnd());
    // What the connection still had queued is read, and not counted again.
    EXPECT_EQ(ledger.Subscribed(pair.ours, 99), Verdict::kIgnored);
}

// What a connection cancels is given back once the owner has read the
// socket to its end: a subscriber that subscribes and cancels as the owner
// reads stays within its budget for ever, one that does it without pause
// (keeping the socket from emptying, on a local connection unweighed by the
// drop watch) pays for every pair until then.
TEST(MqPeerLedgerTest, CancellationsGiveTheirBytesBackOnceTheOwnerHasReadEverything)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(ledger.Subscribed(pair.ours, 499), Verdict::kKept) << i;
        ASSERT_EQ(ledger.Cancelled(pair.ours, 499), Verdict::kKept) << i;
        ledger.Settle();
    }
    EXPECT_EQ(ledger.Held(pair.ours), 0u);
    // A cancellation of what was never subscribed gives nothing below zero.
    EXPECT_EQ(ledger.Cancelled(pair.ours, 499), Verdict::kKept);
    ledger.Settle();
    EXPECT_EQ(ledger.Subscribed(pair.ours, 9), Verdict::kKept);
    EXPECT_EQ(ledger.Held(pair.ours), 10u);
    // Nine pairs of 100 bytes fit beside those 10, unread to the end.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(ledger.Subscribed(pair.ours, 99), Verdict::kKept) << i;
        ASSERT_EQ(ledger.Cancelled(pair.ours, 99), Verdict::kKept) << i;
    }
    EXPECT_EQ(ledger.Held(pair.ours), 910u);
    EXPECT_FALSE(pair.PeerSeesEnd());
    EXPECT_EQ(ledger.Subscribed(pair.ours, 99), Verdict::kDropped);
    EXPECT_TRUE(pair.PeerSeesEnd());
}

// What a connection holds as the owner counts its messages and reads the
// socket to its end: a cancellation weighs until then as a subscription
// does, whatever it cancels, and then goes back with what it cancelled,
// never with more than the connection subscribed.
struct LedgerStep_t
{
    enum eOp { kSubscribe, kCancel, kOther, kReadToTheEnd } op;
    size_t bytes;  // each message's (a topic's length, or a message's size)
    int times;     // messages of that size, one after another
    Verdict last;  // the verdict on the last of them (kKept for a read)
    size_t held;   // what the connection holds then
};

struct LedgerScript_t
{
    const char* name;
    std::vector<LedgerStep_t> steps;
};

void PrintTo(const LedgerScript_t& script, std::ostream* out)
{
    *out << script.name;
}

using Step = LedgerStep_t;

// Each message counts its bytes and one more; the budget is 1000.
const LedgerScript_t kLedgerScripts[] = {
    // Cancellations of what it never subscribed, without pause: they fill
    // the budget as subscriptions would, until the owner reads to the end.
    {"CancellationsAloneWeighUntilTheOwnersReadToTheEnd",
     {{Step::kCancel, 99, 10, Verdict::kKept, 1000},
      {Step::kReadToTheEnd, 0, 1, Verdict::kKept, 0},
      {Step::kCancel, 99, 10, Verdict::kKept, 1000},
      {Step::kCancel, 0, 1, Verdict::kDropped, 1001}}},
    // A subscriber swapping its whole set holds its old set and its new one
    // until the read to the end, and no more than that.
    {"ASwapOfItsWholeSetHoldsBothSetsUntilTheRead",
     {{Step::kSubscribe, 99, 5, Verdict::kKept, 500},
      {Step::kCancel, 99, 5, Verdict::kKept, 500},
      {Step::kSubscribe, 99, 5, Verdict::kKept, 1000},
      {Step::kReadToTheEnd, 0, 1, Verdict::kKept, 500},
      {Step::kCancel, 99, 5, Verdict::kKept, 500},
      {Step::kSubscribe, 99, 5, Verdict::kKept, 1000},
      {Step::kReadToTheEnd, 0, 1, Verdict::kKept, 500}}},
    // Cancellations past what it subscribed take back nothing of another
    // message's bytes.
    {"CancellationsTakeBackNoMoreThanItSubscribed",
     {{Step::kOther, 399, 1, Verdict::kKept, 400},
      {Step::kSubscribe, 99, 1, Verdict::kKept, 500},
      {Step::kCancel, 99, 3, Verdict::kKept, 700},
      {Step::kReadToTheEnd, 0, 1, Verdict::kKept, 400}}},
};

class MqPeerLedgerScriptTest : public ::testing::TestWithParam<LedgerScript_t>
{
};

TEST_P(MqPeerLedgerScriptTest, WhatAConnectionHoldsFollowsItsMessagesAndTheOwnersReads)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    const std::vector<LedgerStep_t>& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        const LedgerStep_t& step = steps[i];
        Verdict verdict = Verdict::kKept;
        for (int n = 0; n < step.times; ++n) {
            switch (step.op) {
            case Step::kSubscribe:
                verdict = ledger.Subscribed(pair.ours, step.bytes);
                break;
            case Step::kCancel:
                verdict = ledger.Cancelled(pair.ours, step.bytes);
                break;
            case Step::kOther:
                verdict = ledger.Sent(pair.ours, step.bytes);
                break;
            case Step::kReadToTheEnd:
                ledger.Settle();
                break;
            }
            ASSERT_TRUE(verdict == Verdict::kKept || n + 1 == step.times) << "step " << i << ", message " << n;
        }
        EXPECT_EQ(verdict, step.last) << "step " << i;
        if (verdict == Verdict::kDropped) {
            EXPECT_TRUE(pair.PeerSeesEnd()) << "step " << i;
            break;
        }
        EXPECT_EQ(ledger.Held(pair.ours), step.held) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, MqPeerLedgerScriptTest, ::testing::ValuesIn(kLedgerScripts),
                         [](const ::testing::TestParamInfo<LedgerScript_t>& row) { return row.param.name; });

TEST(MqPeerLedgerTest, ADescriptorGivenToANewConnectionStartsAFreshAccount)
{
    cMqPeerLedger ledger(Shares());
    Pair first;
    ASSERT_GE(first.ours, 0);
    const int fd = first.ours;
    ASSERT_EQ(ledger.Sent(fd, 2 * kBudget), Verdict::kDropped);
    // libzmq closes the connection and the number goes to the next one.
    Pair second;
    ASSERT_GE(second.ours, 0);
    ASSERT_EQ(dup2(second.ours, fd), fd);
    EXPECT_EQ(ledger.Subscribed(fd, 99), Verdict::kKept);
    EXPECT_EQ(ledger.Held(fd), 100u);
    EXPECT_FALSE(second.PeerSeesEnd());
}

// Where the drop watch holds each handshake until the connection is served,
// a connection not served yet has sent nothing: what comes with its
// descriptor is the late part of what an ended connection that had the
// number sent, and is not counted; the new connection, once served, counts
// its own.
TEST(MqPeerLedgerTest, WhatComesWithTheDescriptorOfAHeldConnectionIsNotItsOwn)
{
    MqPublisherShares windowOfOne = Shares();
    windowOfOne.unseenPeers = 1;
    cMqPeerLedger ledger(windowOfOne);
    ledger.HoldsHandshakes();
    Pair seen;
    Pair unseen;
    Pair ended;
    ASSERT_GE(seen.ours, 0);
    ASSERT_GE(unseen.ours, 0);
    ASSERT_GE(ended.ours, 0);
    ASSERT_EQ(Accept(&ledger, seen, "process 1/1"), Verdict::kKept);
    ASSERT_EQ(ledger.Subscribed(seen.ours, 9), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, ended, "process 2/1"), Verdict::kKept);
    ASSERT_EQ(ledger.Subscribed(ended.ours, 9), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, unseen, "process 3/1"), Verdict::kKept);
    const int fd = ended.ours;
    ledger.Ended(fd, ended.Inode());
    // Its number goes to a new connection, unjudged, then waiting behind the
    // unseen one.
    Pair next;
    ASSERT_GE(next.ours, 0);
    ASSERT_EQ(dup2(next.ours, fd), fd);
    EXPECT_EQ(ledger.Cancelled(fd, 2 * kBudget), Verdict::kIgnored) << "unjudged";
    ASSERT_EQ(ledger.Accepted(fd, next.Inode(), "process 4/1", Clock::now()).verdict, Verdict::kWaiting);
    EXPECT_EQ(ledger.Cancelled(fd, 2 * kBudget), Verdict::kIgnored) << "waiting";
    EXPECT_EQ(ledger.Held(fd), 0u);
    EXPECT_FALSE(next.PeerSeesEnd());
    // Served once the owner has seen the unseen one.
    ledger.Settle(Clock::now() + kMqSeenAfter);
    ASSERT_EQ(ledger.Accepted(fd, next.Inode(), "process 4/1", Clock::now()).verdict, Verdict::kKept);
    EXPECT_EQ(ledger.Subscribed(fd, 99), Verdict::kKept);
    EXPECT_EQ(ledger.Held(fd), 100u);
    EXPECT_FALSE(next.PeerSeesEnd());
}

TEST(MqPeerLedgerTest, ADescriptorThatIsNoSocketIsNeverCounted)
{
    cMqPeerLedger ledger(Shares());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(ledger.Sent(fds[0], 2 * kBudget), Verdict::kIgnored);
    EXPECT_EQ(ledger.Held(fds[0]), 0u);
    EXPECT_EQ(fcntl(fds[0], F_GETFD), 0) << "the descriptor is left as it was";
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(ledger.Sent(fds[0], 1), Verdict::kIgnored) << "closed";
}

// What libzmq read of a TCP connection and the owner has not seen yet is
// weighed with what the connection holds; what the kernel still keeps is
// not: libzmq may leave it there for as long as its owner does not read.
TEST(MqPeerLedgerTest, WhatLibzmqReadUnseenCountsWithTheHoldingsOfATcpConnection)
{
    Pair pair(true);
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    const size_t limit = kBudget + kMqPeerReadSlack;
    ASSERT_TRUE(pair.Pass(2 * limit));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kKept) << "waiting in the kernel";
    ASSERT_TRUE(pair.Read(limit - 500));
    ASSERT_EQ(ledger.Subscribed(pair.ours, 499), Verdict::kKept);
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kKept) << "at the limit";
    ASSERT_TRUE(pair.Read(1));
    EXPECT_FALSE(pair.PeerSeesEnd());
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kDropped);
    EXPECT_TRUE(pair.PeerSeesEnd(kEndWaitMs));
    // Dropped once: neither count takes it again.
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kIgnored);
    EXPECT_EQ(ledger.Subscribed(pair.ours, 9), Verdict::kIgnored);
}

// Once the owner has read all that waited, what libzmq had read is seen: a
// connection that subscribes and cancels in turn keeps working however much
// it sends, for as long as what it holds stays within the budget. Without
// a count in between, the owner's reads settle nothing.
TEST(MqPeerLedgerTest, TheOwnersSettleTakesWhatLibzmqReadAsSeen)
{
    Pair pair(true);
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(pair.PassRead(kMqPeerReadSlack)) << round;
        ASSERT_EQ(ledger.Subscribed(pair.ours, 99), Verdict::kKept) << round;
        ASSERT_EQ(ledger.Cancelled(pair.ours, 99), Verdict::kKept) << round;
        ledger.Settle();
        ASSERT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kKept) << round;
    }
    ledger.Settle(); // nothing counted since the last
    ASSERT_TRUE(pair.PassRead(kBudget + 1));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kKept);
    ASSERT_TRUE(pair.PassRead(kMqPeerReadSlack));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kDropped);
    EXPECT_TRUE(pair.PeerSeesEnd(kEndWaitMs));
}

// IPC has no count of what was read: only the owner's count holds it.
TEST(MqPeerLedgerTest, ALocalConnectionIsNotWeighedByWhatWasRead)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    ASSERT_TRUE(pair.PassRead(2 * (kBudget + kMqPeerReadSlack)));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kIgnored);
    EXPECT_FALSE(pair.PeerSeesEnd());
}

// The sources of one publisher, each with its share (a local process's
// smaller than a remote host's): a crowd of one source fills its own and is
// refused past it, while every other source is still served.
TEST(MqPeerLedgerTest, ASourcePastItsShareOfConnectionsIsRefusedAndOthersAreServed)
{
    struct Case
    {
        const char* crowd;
        size_t share;
    };
    for (const Case& c : {Case{"process 7", 3}, Case{"host 169.254.2.3", 5}}) {
        SCOPED_TRACE(c.crowd);
        MqPublisherShares shares = Shares();
        shares.processPeers = 3;
        shares.hostPeers = 5;
        shares.peers = 8;
        cMqPeerLedger ledger(shares);
        std::vector<std::unique_ptr<Pair>> crowd;
        for (size_t i = 0; i < c.share; ++i) {
            crowd.push_back(std::make_unique<Pair>());
            ASSERT_EQ(Accept(&ledger, *crowd.back(), c.crowd), Verdict::kKept) << i;
            ASSERT_EQ(ledger.Subscribed(crowd.back()->ours, 9), Verdict::kKept) << i;
        }
        Pair past, unit;
        ASSERT_GE(unit.ours, 0);
        EXPECT_EQ(Accept(&ledger, past, c.crowd), Verdict::kDropped);
        EXPECT_TRUE(past.PeerSeesEnd(kEndWaitMs));
        EXPECT_EQ(Accept(&ledger, unit, "process 9"), Verdict::kKept);
        EXPECT_FALSE(unit.PeerSeesEnd());
        EXPECT_EQ(ledger.ServedFrom(c.crowd), c.share);
        EXPECT_EQ(ledger.Served(), c.share + 1);
        // One of the crowd leaves: its place is its source's again.
        ledger.Ended(crowd[0]->ours, crowd[0]->Inode());
        Pair again;
        EXPECT_EQ(Accept(&ledger, again, c.crowd), Verdict::kKept);
    }
}

// A connection that holds no subscription past the grace is the first to
// make room, in its own source when that is full, and in the publisher when
// it is; one within the grace, or holding subscriptions, is not (a full
// publisher then makes room in the largest source, a full source refuses).
// Nor is one whose subscriptions may not have been seen yet: the owner has
// not read everything the socket held since the grace passed (it lags), or
// bytes of it still wait in the kernel.
TEST(MqPeerLedgerTest, AConnectionThatSubscribedNothingMakesRoomForANewcomer)
{
    enum class eSeen { kRead, kOwnerLags, kInKernel };
    struct Case
    {
        const char* name;
        bool sourceFull;      // else the publisher is full, the newcomer of another source
        bool subscribedFirst; // the oldest held one has subscribed meanwhile
        Clock::duration after;
        eSeen seen;  // how much of the held connections the owner has seen
        int evicted; // which of the two held goes (-1: none, the newcomer is refused)
    };
    const auto past = std::chrono::seconds(2);
    const auto within = std::chrono::milliseconds(10);
    const Case cases[] = {
        {"source full, within the grace", true, false, within, eSeen::kRead, -1},
        {"source full, past the grace: the oldest", true, false, past, eSeen::kRead, 0},
        {"source full, past the grace: one that subscribed stays", true, true, past, eSeen::kRead, 1},
        {"source full, past the grace, both subscribed", true, true, past, eSeen::kRead, -1},
        {"source full, past the grace, the owner lags", true, false, past, eSeen::kOwnerLags, -1},
        {"source full, past the grace, bytes wait in the kernel", true, false, past, eSeen::kInKernel, -1},
        {"publisher full, within the grace: the newest of the largest", false, false, within, eSeen::kRead, 1},
        {"publisher full, past the grace: the oldest", false, false, past, eSeen::kRead, 0},
        {"publisher full, past the grace: one that subscribed stays", false, true, past, eSeen::kRead, 1},
        {"publisher full, past the grace, the owner lags: the newest of the largest", false, false, past,
         eSeen::kOwnerLags, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MqPublisherShares shares = Shares();
        shares.processPeers = c.sourceFull ? 2 : 8;
        shares.peers = c.sourceFull ? 8 : 2;
        cMqPeerLedger ledger(shares);
        const Clock::time_point start = Clock::now();
        Pair held[2], newcomer;
        ASSERT_GE(newcomer.ours, 0);
        ASSERT_EQ(Accept(&ledger, held[0], "process 7", start), Verdict::kKept);
        ASSERT_EQ(Accept(&ledger, held[1], "process 7", start + std::chrono::milliseconds(1)), Verdict::kKept);
        if (c.subscribedFirst) {
            ASSERT_EQ(ledger.Subscribed(held[0].ours, 9), Verdict::kKept);
        }
        if (c.subscribedFirst && c.evicted == -1) {
            ASSERT_EQ(ledger.Subscribed(held[1].ours, 9), Verdict::kKept);
        }
        // The owner read all the socket held: just before the newcomer, or
        // last within the grace.
        ledger.Settle(start + (c.seen == eSeen::kOwnerLags ? within : c.after));
        for (const Pair& pair : held) {
            ASSERT_TRUE(c.seen != eSeen::kInKernel || pair.Pass(3));
        }
        std::vector<int> evicted;
        const Verdict verdict =
            Accept(&ledger, newcomer, c.sourceFull ? "process 7" : "process 9", start + c.after, &evicted);
        const bool served = c.evicted >= 0;
        EXPECT_EQ(verdict, served ? Verdict::kKept : Verdict::kDropped);
        EXPECT_EQ(newcomer.PeerSeesEnd(served ? 0 : kEndWaitMs), !served);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(held[i].PeerSeesEnd(i == c.evicted ? kEndWaitMs : 0), i == c.evicted) << i;
        EXPECT_EQ(evicted, served ? std::vector<int>{held[c.evicted].ours} : std::vector<int>());
    }
}

// A full publisher whose connections all subscribed: a newcomer ends the
// newest connection of the source that holds the most, unless its own
// source holds as many as any.
TEST(MqPeerLedgerTest, AFullPublisherEndsTheNewestOfTheLargestSourceForANewcomer)
{
    MqPublisherShares shares = Shares();
    shares.peers = 4;
    cMqPeerLedger ledger(shares);
    const Clock::time_point start = Clock::now();
    Pair crowd[3], unit, newcomer, crowdNewcomer;
    ASSERT_GE(crowdNewcomer.ours, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Accept(&ledger, crowd[i], "host 169.254.2.3", start + std::chrono::milliseconds(i)), Verdict::kKept);
        ASSERT_EQ(ledger.Subscribed(crowd[i].ours, 9), Verdict::kKept);
    }
    ASSERT_EQ(Accept(&ledger, unit, "process 9", start), Verdict::kKept);
    ASSERT_EQ(ledger.Subscribed(unit.ours, 9), Verdict::kKept);
    EXPECT_EQ(Accept(&ledger, newcomer, "process 10", start + std::chrono::milliseconds(5)), Verdict::kKept);
    EXPECT_TRUE(crowd[2].PeerSeesEnd(kEndWaitMs)) << "the newest of the largest source";
    EXPECT_FALSE(crowd[0].PeerSeesEnd());
    EXPECT_FALSE(unit.PeerSeesEnd());
    // Two each now: one of those sources is refused, not made room for.
    ledger.Ended(crowd[2].ours, crowd[2].Inode());
    EXPECT_EQ(Accept(&ledger, crowdNewcomer, "host 169.254.2.3", start + std::chrono::milliseconds(6)),
              Verdict::kDropped);
    EXPECT_EQ(ledger.Served(), 4u);
}

// A source gets a burst of new connections, then so many a second, whether
// it was served or refused.
TEST(MqPeerLedgerTest, ASourceThatConnectsFasterThanItsRateIsRefused)
{
    MqPublisherShares shares = Shares();
    shares.sourceBurst = 2;
    shares.sourcePerSecond = 1;
    cMqPeerLedger ledger(shares);
    const Clock::time_point start = Clock::now();
    Pair pairs[5];
    ASSERT_GE(pairs[4].ours, 0);
    EXPECT_EQ(Accept(&ledger, pairs[0], "process 7", start), Verdict::kKept);
    EXPECT_EQ(Accept(&ledger, pairs[1], "process 7", start), Verdict::kKept);
    EXPECT_EQ(Accept(&ledger, pairs[2], "process 7", start + std::chrono::milliseconds(500)), Verdict::kDropped);
    EXPECT_EQ(Accept(&ledger, pairs[3], "process 8", start + std::chrono::milliseconds(500)), Verdict::kKept)
        << "another source has its own";
    EXPECT_EQ(Accept(&ledger, pairs[4], "process 7", start + std::chrono::milliseconds(1600)), Verdict::kKept);
}

// While as many served connections as the window holds are unseen by the
// owner (nothing of theirs counted, the socket not read to its end
// kMqSeenAfter after they came), a newcomer that would be served waits, neither cut nor
// charged to its source's rate; one seen (a subscription counted, or shown
// empty) lets the next on. A newcomer to be refused is refused at once.
TEST(MqPeerLedgerTest, ANewcomerWaitsWhileTheOwnerHasNotSeenTheNewestServed)
{
    MqPublisherShares shares = Shares();
    shares.unseenPeers = 2;
    shares.sourceBurst = 1;
    shares.sourcePerSecond = 1;
    cMqPeerLedger ledger(shares);
    const Clock::time_point start = Clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    Pair a, b, c, d, e;
    ASSERT_GE(e.ours, 0);
    ASSERT_EQ(Accept(&ledger, a, "process 1", at(0)), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, b, "process 2", at(0)), Verdict::kKept);
    // Read to its end, but too soon after they came: both still unseen.
    ledger.Settle(at(5));
    EXPECT_EQ(Accept(&ledger, c, "process 3", at(10)), Verdict::kWaiting);
    EXPECT_FALSE(c.PeerSeesEnd(0)) << "a waiting newcomer is not cut";
    EXPECT_EQ(Accept(&ledger, c, "process 3", at(20)), Verdict::kWaiting) << "and waits as often as it is judged";
    // A's subscription counted: c comes on, its source's one new connection
    // taken only now.
    ASSERT_EQ(ledger.Subscribed(a.ours, 9), Verdict::kKept);
    EXPECT_EQ(Accept(&ledger, c, "process 3", at(30)), Verdict::kKept);
    EXPECT_EQ(ledger.ServedFrom("process 3"), 1u);
    // B and c unseen again fill the window; a source past its rate is
    // refused at once all the same.
    EXPECT_EQ(Accept(&ledger, d, "process 1", at(40)), Verdict::kDropped);
    EXPECT_TRUE(d.PeerSeesEnd(kEndWaitMs));
    EXPECT_EQ(Accept(&ledger, e, "process 5", at(50)), Verdict::kWaiting);
    // Long after b and c came, the owner read everything: both shown empty.
    ledger.Settle(at(1100));
    EXPECT_EQ(Accept(&ledger, e, "process 5", at(1100)), Verdict::kKept);
    EXPECT_EQ(ledger.Served(), 4u);
}

// The owner is asked to read a quiet socket to its end at the moments that
// read would change how a served connection that counted nothing is judged:
// kMqSeenAfter after it came (seen) and at its grace (subscribed nothing);
// at once when such a moment passed since the last read, and not between.
TEST(MqPeerLedgerTest, AQuietPublishersOwnerReadsWhenItsNewestSilentConnectionIsDueToBeSeenAndPastItsGrace)
{
    cMqPeerLedger ledger(Shares());
    const Clock::time_point start = Clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    const auto ms = [](int n) { return Clock::duration(std::chrono::milliseconds(n)); };
    const Clock::duration seen = kMqSeenAfter;
    const Clock::duration grace = kMqSubscribeGrace;
    EXPECT_EQ(ledger.SettleDue(at(0)), Clock::duration::max()) << "no connection";
    Pair a, b;
    ASSERT_GE(b.ours, 0);
    ASSERT_EQ(Accept(&ledger, a, "process 1", at(0)), Verdict::kKept);
    EXPECT_EQ(ledger.SettleDue(at(5)), seen - ms(5)) << "due to be seen";
    ledger.Settle(at(5));
    EXPECT_EQ(ledger.SettleDue(at(5)), seen - ms(5)) << "read too soon after it came";
    EXPECT_EQ(ledger.SettleDue(at(0) + seen + ms(20)), Clock::duration::zero()) << "its moment passed unread";
    ledger.Settle(at(0) + seen + ms(20));
    EXPECT_EQ(ledger.SettleDue(at(0) + seen + ms(20)), grace - seen - ms(20)) << "next at its grace";
    ASSERT_EQ(ledger.Subscribed(a.ours, 9), Verdict::kKept);
    EXPECT_EQ(ledger.SettleDue(at(100)), Clock::duration::max()) << "its subscription counted";
    ASSERT_EQ(Accept(&ledger, b, "process 2", at(100)), Verdict::kKept);
    ledger.Settle(at(900));
    EXPECT_EQ(ledger.SettleDue(at(900)), at(100) + grace - at(900)) << "within its grace";
    ledger.Settle(at(100) + grace);
    EXPECT_EQ(ledger.SettleDue(at(100) + grace), Clock::duration::max()) << "read past its grace";
}

// The program ending every connection (its memory ceiling) is no verdict
// on their sources: each gets back the new connections its served ones
// took, so all of them come back at once however often that happens; a
// source it served nothing gets nothing.
TEST(MqPeerLedgerTest, EndingEveryConnectionGivesTheirSourcesTheirNewConnectionsBack)
{
    MqPublisherShares shares = Shares();
    shares.sourceBurst = 2;
    shares.sourcePerSecond = 1;
    cMqPeerLedger ledger(shares);
    const Clock::time_point start = Clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    const char* card = "host 169.254.2.3";
    // The card's connections, served in turn from one set and the other.
    Pair sets[2][2], third, crowd[2];
    ASSERT_GE(crowd[1].ours, 0);
    ASSERT_EQ(Accept(&ledger, sets[0][0], card, at(0)), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, sets[0][1], card, at(0)), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, third, card, at(0)), Verdict::kDropped) << "its burst is spent";
    ledger.Ended(third.ours, third.Inode());
    ASSERT_EQ(Accept(&ledger, crowd[0], "process 7", at(0)), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, crowd[1], "process 7", at(0)), Verdict::kKept);
    ledger.Ended(crowd[0].ours, crowd[0].Inode());
    ledger.Ended(crowd[1].ours, crowd[1].Inode());
    // Several times in a row, each well within a second.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Pair(&served)[2] = sets[(round - 1) % 2];
        Pair(&back)[2] = sets[round % 2];
        ledger.EndingAll(at(10 * round));
        for (Pair& pair : served)
            ledger.Ended(pair.ours, pair.Inode());
        // Both come back at once; a third is over the card's rate still.
        EXPECT_EQ(Accept(&ledger, back[0], card, at(10 * round + 1)), Verdict::kKept);
        EXPECT_EQ(Accept(&ledger, back[1], card, at(10 * round + 1)), Verdict::kKept);
        EXPECT_EQ(Accept(&ledger, third, card, at(10 * round + 1)), Verdict::kDropped);
        ledger.Ended(third.ours, third.Inode());
        EXPECT_EQ(ledger.ServedFrom(card), 2u);
    }
    // The crowd, served nothing when every connection was ended, got nothing.
    Pair late;
    ASSERT_GE(late.ours, 0);
    EXPECT_EQ(Accept(&ledger, late, "process 7", at(100)), Verdict::kDropped);
}

// All the connections of one source, and of the publisher, together: the
// connection that takes its source past the source's budget is dropped and
// keeps its source out a while, longer for each drop soon after another; one that takes the publisher past its
// budget makes the source holding the most lose its newest connection. The
// others keep theirs, and an ended connection gives its share back.
TEST(MqPeerLedgerTest, SubscriptionsPastASourcesOrThePublishersBudgetDropTheLargestHolder)
{
    MqPublisherShares shares = Shares();
    shares.sourceBudget = 1500;
    shares.budget = 2500;
    shares.penalty = std::chrono::milliseconds(200);
    cMqPeerLedger ledger(shares);
    Pair a, b, c, d, late;
    ASSERT_GE(late.ours, 0);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(Accept(&ledger, a, "process 7", start), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, b, "process 7", start + std::chrono::milliseconds(1)), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, c, "process 8", start + std::chrono::milliseconds(2)), Verdict::kKept);
    ASSERT_EQ(ledger.Subscribed(a.ours, 899), Verdict::kKept);
    EXPECT_EQ(ledger.Subscribed(b.ours, 899), Verdict::kDropped) << "its source past 1500";
    EXPECT_TRUE(b.PeerSeesEnd(kEndWaitMs));
    EXPECT_FALSE(a.PeerSeesEnd());
    EXPECT_EQ(Accept(&ledger, late, "process 7", Clock::now()), Verdict::kDropped) << "kept out a while";
    ledger.Ended(b.ours, b.Inode());
    EXPECT_EQ(ledger.HeldByAll(), 900u);
    // The publisher's budget: process 8 grows past process 7 and takes the
    // sum past 2500; its own connection is the newest of the largest.
    ASSERT_EQ(ledger.Subscribed(c.ours, 999), Verdict::kKept);
    ASSERT_EQ(Accept(&ledger, d, "process 9", Clock::now()), Verdict::kKept);
    EXPECT_EQ(ledger.Subscribed(d.ours, 699), Verdict::kKept) << "c goes, the largest holder";
    EXPECT_TRUE(c.PeerSeesEnd(kEndWaitMs));
    EXPECT_FALSE(a.PeerSeesEnd());
    EXPECT_FALSE(d.PeerSeesEnd());
    std::this_thread::sleep_for(shares.penalty);
    Pair later;
    EXPECT_EQ(Accept(&ledger, later, "process 7", Clock::now()), Verdict::kKept);
    // Dropped again soon after: kept out twice as long.
    EXPECT_EQ(ledger.Subscribed(later.ours, 899), Verdict::kDropped);
    std::this_thread::sleep_for(shares.penalty * 3 / 2);
    Pair tooSoon, afterIt;
    EXPECT_EQ(Accept(&ledger, tooSoon, "process 7", Clock::now()), Verdict::kDropped);
    std::this_thread::sleep_for(shares.penalty);
    EXPECT_EQ(Accept(&ledger, afterIt, "process 7", Clock::now()), Verdict::kKept);
}

// Data that would take a TCP connection past its budget but still waits in
// the kernel keeps it, and asks for another look: libzmq may read it with
// nothing more arriving.
TEST(MqPeerLedgerTest, DataPastTheBudgetStillInTheKernelAsksForAnotherLook)
{
    Pair pair(true);
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(Shares());
    const size_t limit = kBudget + kMqPeerReadSlack;
    bool again = false;
    ASSERT_TRUE(pair.Pass(limit / 2));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode(), &again), Verdict::kKept);
    EXPECT_FALSE(again) << "all of it together is within the budget";
    ASSERT_TRUE(pair.Pass(limit));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode(), &again), Verdict::kKept);
    EXPECT_TRUE(again);
    ASSERT_TRUE(pair.Read(limit + 1));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode(), &again), Verdict::kDropped);
    EXPECT_FALSE(again);
}

} // namespace
