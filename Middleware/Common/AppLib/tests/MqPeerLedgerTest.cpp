// A publisher's account of what each connection sent it, on real sockets:
// the peer end of a socket pair sees its connection shut down once the
// account passes the budget.

#include "MqPeerLedger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kBudget = 1000;

// A connected socket pair: `ours` is the publisher's end, `theirs` the peer's.
struct Pair
{
    Pair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            ours = fds[0];
            theirs = fds[1];
        }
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

    // Whether the peer's end sees the connection ended (at once: a shutdown
    // is seen without delay).
    bool PeerSeesEnd() const
    {
        pollfd p{theirs, POLLIN, 0};
        char byte = 0;
        return poll(&p, 1, 0) == 1 && recv(theirs, &byte, 1, MSG_DONTWAIT) == 0;
    }

    int ours = -1;
    int theirs = -1;
};

using Verdict = cMqPeerLedger::eVerdict;

TEST(MqPeerLedgerTest, AConnectionPastItsBudgetIsShutDownAndNoLongerCounted)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(kBudget);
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

TEST(MqPeerLedgerTest, CancellationsGiveTheirBytesBack)
{
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(kBudget);
    // A subscriber that subscribes and cancels for ever stays within it.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(ledger.Subscribed(pair.ours, 499), Verdict::kKept) << i;
        ASSERT_EQ(ledger.Cancelled(pair.ours, 499), Verdict::kKept) << i;
    }
    EXPECT_EQ(ledger.Held(pair.ours), 0u);
    // A cancellation of what was never subscribed gives nothing below zero.
    EXPECT_EQ(ledger.Cancelled(pair.ours, 499), Verdict::kKept);
    EXPECT_EQ(ledger.Subscribed(pair.ours, 9), Verdict::kKept);
    EXPECT_EQ(ledger.Held(pair.ours), 10u);
    EXPECT_FALSE(pair.PeerSeesEnd());
}

TEST(MqPeerLedgerTest, ADescriptorGivenToANewConnectionStartsAFreshAccount)
{
    cMqPeerLedger ledger(kBudget);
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

TEST(MqPeerLedgerTest, ADescriptorThatIsNoSocketIsNeverCounted)
{
    cMqPeerLedger ledger(kBudget);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(ledger.Sent(fds[0], 2 * kBudget), Verdict::kIgnored);
    EXPECT_EQ(ledger.Held(fds[0]), 0u);
    EXPECT_EQ(fcntl(fds[0], F_GETFD), 0) << "the descriptor is left as it was";
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(ledger.Sent(fds[0], 1), Verdict::kIgnored) << "closed";
}

} // namespace
