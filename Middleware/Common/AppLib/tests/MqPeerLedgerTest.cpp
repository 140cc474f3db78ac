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

#include <string>
#include <thread>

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

// What libzmq read of a TCP connection and the owner has not seen yet is
// weighed with what the connection holds; what the kernel still keeps is
// not: libzmq may leave it there for as long as its owner does not read.
TEST(MqPeerLedgerTest, WhatLibzmqReadUnseenCountsWithTheHoldingsOfATcpConnection)
{
    Pair pair(true);
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(kBudget);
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
    cMqPeerLedger ledger(kBudget);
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
    cMqPeerLedger ledger(kBudget);
    ASSERT_TRUE(pair.PassRead(2 * (kBudget + kMqPeerReadSlack)));
    EXPECT_EQ(ledger.CheckRead(pair.ours, pair.Inode()), Verdict::kIgnored);
    EXPECT_FALSE(pair.PeerSeesEnd());
}

// All the connections of one publisher together: the one whose
// subscriptions take the sum past the publisher's budget is dropped, the
// others keep theirs, and an ended connection gives its share back. After
// such a drop the publisher takes no new connection for a while.
TEST(MqPeerLedgerTest, TheConnectionThatTakesThePublishersSumPastItsBudgetIsDropped)
{
    constexpr size_t kTotal = 2500;
    cMqPeerLedger ledger(kBudget, kTotal, 8);
    Pair a, b, c;
    ASSERT_GE(c.ours, 0);
    ASSERT_EQ(ledger.Subscribed(a.ours, 899), Verdict::kKept);
    ASSERT_EQ(ledger.Subscribed(b.ours, 899), Verdict::kKept);
    EXPECT_FALSE(ledger.Full(3));
    EXPECT_EQ(ledger.Subscribed(c.ours, 899), Verdict::kDropped);
    EXPECT_TRUE(c.PeerSeesEnd(kEndWaitMs));
    EXPECT_FALSE(a.PeerSeesEnd());
    EXPECT_FALSE(b.PeerSeesEnd());
    EXPECT_EQ(ledger.HeldByAll(), 2700u) << "the dropped one's until it ends";
    EXPECT_TRUE(ledger.Full(3));
    ledger.Ended(c.ours, c.Inode());
    EXPECT_EQ(ledger.HeldByAll(), 1800u);
    EXPECT_TRUE(ledger.Full(2)) << "the drop holds the door closed a while";
    std::this_thread::sleep_for(kMqPublisherGateHold);
    EXPECT_FALSE(ledger.Full(2));
    ledger.Ended(a.ours, a.Inode());
    EXPECT_EQ(ledger.HeldByAll(), 900u);
}

// A publisher serves a bounded number of connections: one past it is ended
// as it comes, without holding the door closed longer than it is full.
TEST(MqPeerLedgerTest, AConnectionPastThePublishersNumberIsEndedAsItComes)
{
    cMqPeerLedger ledger(kBudget, kBudget * 10, 2);
    Pair a, b, c;
    ASSERT_GE(c.ours, 0);
    EXPECT_EQ(ledger.Accepted(a.ours, a.Inode(), 1), Verdict::kKept);
    EXPECT_FALSE(ledger.Full(1));
    EXPECT_EQ(ledger.Accepted(b.ours, b.Inode(), 2), Verdict::kKept);
    EXPECT_TRUE(ledger.Full(2));
    EXPECT_EQ(ledger.Accepted(c.ours, c.Inode(), 3), Verdict::kDropped);
    EXPECT_TRUE(c.PeerSeesEnd(kEndWaitMs));
    EXPECT_FALSE(a.PeerSeesEnd());
    EXPECT_FALSE(b.PeerSeesEnd());
    EXPECT_FALSE(ledger.Full(1)) << "a refusal is no drop for subscriptions";
}

// Data that would take a TCP connection past its budget but still waits in
// the kernel keeps it, and asks for another look: libzmq may read it with
// nothing more arriving.
TEST(MqPeerLedgerTest, DataPastTheBudgetStillInTheKernelAsksForAnotherLook)
{
    Pair pair(true);
    ASSERT_GE(pair.ours, 0);
    cMqPeerLedger ledger(kBudget);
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
