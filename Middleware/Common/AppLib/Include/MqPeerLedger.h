#pragma once
// What each connection of one publisher has made it hold: the bytes of the
// subscriptions it sent and has not cancelled (a topic's length plus one
// each), and of every other message it sent, which a subscriber never does.
// libzmq keeps each subscription of a connection until the connection ends,
// in a trie that costs tens of bytes per character and kilobytes per
// branch, and bounds neither their number nor their sum; a connection past
// kMqPeerBudget is dropped here, and the publisher's other subscribers keep
// theirs.
//
// The publisher's owner counts what it reads, but libzmq files
// subscriptions before: inside any call on the socket, for as long as its
// I/O thread keeps the connection's queue filled, which a flood on a loaded
// machine keeps doing for thousands of subscriptions. So the drop watch
// (MqDropWatch.h) also looks, beside the owner, at how many bytes libzmq
// has read of each TCP connection (CheckRead): what it read since the
// owner last read everything the socket held (Settle) is, but for
// kMqPeerReadSlack, what libzmq filed unseen, and held plus that past the
// budget and the slack drops the connection as the owner's count would.
// IPC connections have no such byte count: there only the owner's count and
// the program's memory ceiling (MqHeapCeiling.h) bound them.
//
// A connection is known by the descriptor libzmq reads it on, and that
// descriptor's socket: a descriptor closed and given to a new connection
// starts a new account. Dropping resets a TCP connection (what the kernel
// still holds of it is thrown away, not read by libzmq) and shuts another
// down, beneath libzmq, which then ends the connection as if the peer had
// left (the peer may connect again, with a new account); it is logged at
// the rate of outside input (LogSite.h), one gate for both counts. The
// owner's calls and the watch's may come from two threads.

#include "LogSite.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

// The unit's subscribers send a publisher a few tens of topics of a few
// tens of characters each (a SUB socket sends all of its subscriptions on
// every connection it makes): Rackd's reactor, the most, 35 topics in 602
// bytes. libzmq keeps distinct topics at some 30 bytes of trie a character
// (a few hundred in a sanitizer's build), so a connection that reaches this
// makes its publisher hold a few hundred kilobytes of trie at most.
constexpr size_t kMqPeerBudget = 4 * 1024;
// Each of the unit's publishers has a handful of subscribers. Many peers
// each within its budget would still add up: 2 000 connections of 32 000
// bytes of distinct topics each (within the 32 KiB a connection had then)
// made a publisher hold over 500 MB and stopped its program. So one publisher serves at most kMqPublisherPeers
// connections at once (a new one past that is ended as it comes), and all
// its connections together may hold kMqPublisherBudget (a connection whose
// subscriptions pass it is dropped): the subscribers that came first keep
// theirs. While it serves that many, or its subscriptions reach that sum,
// and for kMqPublisherGateHold after it dropped a connection for its
// subscriptions, it takes no new TCP connection (MqWatchLoop.h): a crowd
// that connects and subscribes over and over files its subscriptions once
// a second at most.
constexpr size_t kMqPublisherPeers = 32;
constexpr size_t kMqPublisherBudget = 32 * 1024;
constexpr auto kMqPublisherGateHold = std::chrono::seconds(1);
// What libzmq may have read of a TCP connection beyond what its owner
// counts of it: the handshake, two bytes of framing a message and the
// cancellations on their way. A subscriber within its budget never sends
// more than that in all, so libzmq can never be further ahead of the owner
// on its connection than the budget and this.
constexpr size_t kMqPeerReadSlack = 4 * 1024;

class cMqPeerLedger
{
public:
    SITE_LOG_MEMBERS

    enum class eVerdict {
        kKept,    // within the budget
        kDropped, // past it: the connection was ended now
        kIgnored, // no account: not a socket, or dropped before
    };

    explicit cMqPeerLedger(size_t budget = kMqPeerBudget, size_t total = kMqPublisherBudget,
                           size_t peers = kMqPublisherPeers);
    cMqPeerLedger(const cMqPeerLedger&) = delete;
    cMqPeerLedger& operator=(const cMqPeerLedger&) = delete;

    // The owner's count. A subscription of `bytes` from the connection on
    // descriptor fd.
    eVerdict Subscribed(int fd, size_t bytes) { return Charge(fd, bytes, true); }
    // A cancellation: its bytes are given back to the account.
    eVerdict Cancelled(int fd, size_t bytes) { return Charge(fd, bytes, false); }
    // Any other message: its bytes stay on the account.
    eVerdict Sent(int fd, size_t bytes) { return Charge(fd, bytes, true); }
    // The owner read everything the socket held (a read found nothing): what
    // libzmq has read of each TCP connection counted since the last call is
    // taken as seen. Two system calls per such connection; none when no
    // connection was counted.
    void Settle();

    // The watch's count (MqDropWatch.h). A new connection on fd whose socket
    // has `inode`, the publisher having `open` connections with it: ended
    // now (kDropped) when that is more than the publisher serves.
    eVerdict Accepted(int fd, ino_t inode, size_t open);
    // The connection on fd whose socket has `inode` ended: its account
    // goes, and what it held no longer counts against the publisher's.
    void Ended(int fd, ino_t inode);
    // The TCP connection on fd whose socket has `inode`: dropped when what it
    // holds and what libzmq read of it since the owner's last Settle exceed
    // the budget and kMqPeerReadSlack, or the publisher's budget for all
    // its connections and the slack. kIgnored for a descriptor that is no
    // TCP socket. Two system calls; *again (when given) is set when data
    // that would pass it still waits in the kernel: libzmq may read it
    // without more arriving, so the connection is to be weighed again.
    eVerdict CheckRead(int fd, ino_t inode, bool* again = nullptr);

    // True when the publisher, having `open` connections, is to take no new
    // one: it serves as many as it may, their subscriptions together (what
    // the owner counted and what CheckRead last found libzmq read unseen)
    // reached its budget, or it dropped a connection for its subscriptions
    // less than kMqPublisherGateHold ago.
    bool Full(size_t open) const;

    // Bytes on the account of the connection on fd now (0 without one).
    size_t Held(int fd) const;
    // Bytes on the accounts of all the publisher's connections.
    size_t HeldByAll() const;

private:
    struct Account
    {
        ino_t inode = 0;
        size_t bytes = 0;
        uint64_t settled = 0; // libzmq's bytes read at the last Settle
        size_t unseen = 0;    // read since, as CheckRead last found
        bool counted = false; // charged since the last Settle
        bool dropped = false;
    };

    eVerdict Charge(int fd, size_t bytes, bool add);
    // fd's account, a new one when fd's socket is no longer the account's.
    Account& AccountOf(int fd, ino_t inode);
    // Takes an account's bytes out of the publisher's sums (it ends or
    // starts anew).
    void Forget(const Account& account);
    void SetUnseen(Account* account, size_t unseen);
    // Ends the connection on fd beneath libzmq; the peer's address, taken
    // before, for the line that says why.
    std::string Drop(int fd, Account* account);

    size_t mBudget;
    size_t mTotalBudget;
    size_t mPeers;
    mutable std::mutex mLock;
    std::map<int, Account> mAccounts; // by descriptor
    size_t mTotal = 0;                // the accounts' bytes together
    size_t mUnseen = 0;               // the accounts' unseen bytes together
    std::chrono::steady_clock::time_point mLastDrop{}; // for subscriptions
    bool mbCounted = false;           // an account was charged since the last Settle
};
