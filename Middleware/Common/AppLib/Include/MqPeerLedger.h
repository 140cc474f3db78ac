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
// A connection is known by the descriptor libzmq reads it on, and that
// descriptor's socket: a descriptor closed and given to a new connection
// starts a new account. Dropping shuts the socket down beneath libzmq, which
// then ends the connection as if the peer had left (the peer may connect
// again, with a new account). Used on the publisher's own thread.

#include <cstddef>
#include <map>
#include <sys/types.h>

// The unit's subscribers send a publisher at most a few hundred topics of a
// few tens of characters each (a SUB socket sends all of its subscriptions
// on every connection it makes): a few kilobytes. A connection that reaches
// this makes its publisher hold a few megabytes of trie at most.
constexpr size_t kMqPeerBudget = 32 * 1024;

class cMqPeerLedger
{
public:
    enum class eVerdict {
        kKept,    // within the budget
        kDropped, // past it: the connection was shut down now
        kIgnored, // no account: not a socket, or dropped before
    };

    explicit cMqPeerLedger(size_t budget = kMqPeerBudget) : mBudget(budget) {}

    // A subscription of `bytes` from the connection on descriptor fd.
    eVerdict Subscribed(int fd, size_t bytes) { return Charge(fd, bytes, true); }
    // A cancellation: its bytes are given back to the account.
    eVerdict Cancelled(int fd, size_t bytes) { return Charge(fd, bytes, false); }
    // Any other message: its bytes stay on the account.
    eVerdict Sent(int fd, size_t bytes) { return Charge(fd, bytes, true); }

    // Bytes on the account of the connection on fd now (0 without one).
    size_t Held(int fd) const;

private:
    struct Account
    {
        ino_t inode;
        size_t bytes;
        bool dropped;
    };

    eVerdict Charge(int fd, size_t bytes, bool add);

    size_t mBudget;
    std::map<int, Account> mAccounts; // by descriptor
};
