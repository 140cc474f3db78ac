#pragma once
// What the connections of one publisher make it hold, and who may connect.
//
// Per connection: the bytes of the subscriptions it sent and has not
// cancelled (a topic's length plus one each), of the cancellations it sent
// since the owner last read the socket to its end, and of every other
// message it sent, which a subscriber never does. libzmq keeps each
// subscription of a connection until the connection ends, in a trie that
// costs tens of bytes per character and kilobytes per branch, and bounds
// neither their number nor their sum; a connection past its budget is
// dropped here, and the publisher's other subscribers keep theirs.
//
// Per source (MqPeerSource.h: a local process, or a remote host): each may
// hold a share of the publisher's connections and subscriptions, and make
// only so many new connections a second. A peer that crowds a publisher,
// with connections that never speak, that subscribe nothing or that each
// subscribe within their budget, fills its own share and is refused past
// it; the unit's subscribers, other sources, are still served. Past the
// publisher's own number of connections a newcomer is still served: a
// connection that holds no subscription after kMqSubscribeGrace makes
// room, or else the newest of the source that holds the most; a newcomer
// whose own source holds as many as any is refused. A connection dropped
// for its subscriptions keeps its source out for kMqSourcePenalty, twice as
// long for each drop soon after the last (up to kMqSourcePenaltyMost), so a
// crowd that subscribes and is dropped over and over makes libzmq file
// subscriptions once a second at most, and ever more seldom.
//
// A connection is judged (Accepted) before libzmq finishes its handshake:
// the drop watch holds every publisher handshake until it has (MqDropWatch.h),
// so a refused connection never files a subscription.
//
// The publisher's owner counts what it reads, but libzmq files
// subscriptions before: inside any call on the socket, for as long as its
// I/O thread keeps the connection's queue filled, which a flood on a loaded
// machine keeps doing for thousands of subscriptions. So the drop watch
// also looks, beside the owner, at how many bytes libzmq has read of each
// TCP connection (CheckRead): what it read since the owner last read
// everything the socket held (Settle) is, but for kMqPeerReadSlack, what
// libzmq filed unseen, and held plus that past a budget and the slack drops
// the connection as the owner's count would. IPC connections have no such
// byte count: there only the owner's count and the program's memory
// ceiling (MqHeapCeiling.h) bound them.
//
// A connection is known by the descriptor libzmq reads it on, and that
// descriptor's socket: a descriptor closed and given to a new connection
// starts a new account. libzmq names the descriptor a message came on, and
// hands the owner a connection's last messages after the connection ended,
// when the number may be a new connection's already: while the drop watch
// holds each handshake until its connection is served here
// (HoldsHandshakes), a message with the descriptor of a connection not
// served is its predecessor's, and is not counted (counted, a crowd dropped
// for its subscriptions had the newcomers that took its descriptors cut in
// their handshakes). Dropping resets a TCP connection (what the kernel
// still holds of it is thrown away, not read by libzmq) and shuts another
// down, beneath libzmq, which then ends the connection as if the peer had
// left (the peer connects again, and is judged anew); it is logged at the
// rate of outside input (LogSite.h), one gate per reason. The owner's calls
// and the watch's may come from two threads.

#include "LogSite.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// The unit's subscribers send a publisher a few tens of topics of a few
// tens of characters each (a SUB socket sends all of its subscriptions on
// every connection it makes): Rackd's reactor, the most, 35 topics in 602
// bytes. libzmq keeps distinct topics at some 30 bytes of trie a character
// (a few hundred in a sanitizer's build), so a connection that reaches this
// makes its publisher hold a few hundred kilobytes of trie at most.
constexpr size_t kMqPeerBudget = 4 * 1024;
// One source's share. A local process of the unit holds at most four
// connections of one publisher (a front panel on Rackd's states); a remote
// host, the analysis card on Rackd's states port, ten (its programs on one
// address), with a few hundred bytes of subscriptions among them. A
// process's share also bounds what it can make libzmq file before the
// owner counts it (its connections' budgets together): every connection
// that ends makes the owner walk all the publisher's subscriptions
// (libzmq 4.3.4's trie), so a crowd must not grow them unseen.
constexpr size_t kMqProcessPeers = 8;
constexpr size_t kMqHostPeers = 32;
constexpr size_t kMqSourceBudget = 8 * 1024;
// New connections one source may make: this many at once, then so many a
// second (a program starting, or its connections made again after a drop,
// take a few at once; a remote host's programs starting together ten).
constexpr unsigned kMqSourceBurst = 16;
constexpr unsigned kMqSourceConnectsPerSecond = 2;
// All the sources together. The unit itself holds at most 28 connections
// of one publisher (Rackd's states: the front panels, Loudd and the run's
// state watch on its IPC endpoint, the card's programs, Audiocast and Rackd
// itself on its TCP port); what libzmq keeps of each idle one is a few tens
// of kilobytes.
constexpr size_t kMqPublisherPeers = 128;
constexpr size_t kMqPublisherBudget = 32 * 1024;
// Connections served whose subscriptions the owner has not yet seen: while
// this many are, a newcomer that would be served waits (its handshake held)
// until the owner has seen one. A connection is seen once a subscription of
// it was counted, or once the owner read the socket to its end
// kMqSeenAfter after it was served with nothing of it waiting in the kernel
// (the unit's subscribers subscribe within milliseconds of their
// handshake; one that subscribes nothing then holds no place here). While
// newcomers wait, the owner reads every kMqServeAgainEvery (MqPublishers.h),
// so each place frees within about kMqSeenAfter: the window lets a few
// hundred idle connections a second on, more than a crowd of new processes
// makes (a window that freed more slowly than such a crowd came made every
// newcomer wait behind all of it). libzmq files a connection's subscriptions
// into its publisher's trie before the owner reads them, and every
// connection that ends makes libzmq walk the whole trie, on the owner's
// thread: a crowd let on faster than the owner counts what it sent would
// grow the trie past the publisher's budget, each end would then cost
// milliseconds, and the owner would fall further behind with each (a front
// panel under 64 processes was 19 000 messages behind, and its stop outlived
// its deadline tearing the trie down). The unit's own subscribers, a few
// tens to a publisher, are seen within one of the owner's reads.
constexpr size_t kMqUnseenPeers = 16;
constexpr auto kMqSeenAfter = std::chrono::milliseconds(50);
// A subscriber of the unit subscribes as soon as it connects: one that
// holds nothing this long after its connection came is the first to go
// when room is needed, once its owner has read everything the socket held
// since and nothing of it waits in the kernel (an owner that lags sees a
// connection's subscriptions late, which must not make it look empty).
constexpr auto kMqSubscribeGrace = std::chrono::seconds(1);
// How long a source whose connection was dropped for its subscriptions is
// refused new ones: twice as long for each drop within kMqSourcePenaltyMemory
// of the one before, up to kMqSourcePenaltyMost. The unit's subscribers are
// never dropped for their subscriptions; a crowd that subscribes past its
// budget over and over comes back ever more seldom.
constexpr auto kMqSourcePenalty = std::chrono::seconds(1);
constexpr auto kMqSourcePenaltyMost = std::chrono::seconds(8);
constexpr auto kMqSourcePenaltyMemory = std::chrono::seconds(30);
// What libzmq may have read of a TCP connection beyond what its owner
// counts of it: the handshake, two bytes of framing a message and the
// cancellations on their way. A subscriber within its budget never sends
// more than that in all, so libzmq can never be further ahead of the owner
// on its connection than the budget and this.
constexpr size_t kMqPeerReadSlack = 4 * 1024;

// The limits of one publisher, the constants above unless a test sets others.
struct MqPublisherShares
{
    size_t peerBudget = kMqPeerBudget;
    size_t processPeers = kMqProcessPeers;
    size_t hostPeers = kMqHostPeers;
    size_t sourceBudget = kMqSourceBudget;
    size_t peers = kMqPublisherPeers;
    size_t budget = kMqPublisherBudget;
    unsigned sourceBurst = kMqSourceBurst;
    unsigned sourcePerSecond = kMqSourceConnectsPerSecond;
    std::chrono::steady_clock::duration grace = kMqSubscribeGrace;
    std::chrono::steady_clock::duration penalty = kMqSourcePenalty;
    size_t unseenPeers = kMqUnseenPeers;
};

class cMqPeerLedger
{
public:
    SITE_LOG_MEMBERS
    using Clock = std::chrono::steady_clock;

    enum class eVerdict {
        kKept,    // within the budgets
        kDropped, // past one: the connection was ended now
        kIgnored, // no account: not a socket, or dropped before
        kWaiting, // a newcomer that may be served once the owner has seen the newest (Accepted)
    };

    // A newcomer's judgement: kDropped when it was refused, kWaiting when it
    // is to be judged again later; the connections ended to make room for it.
    struct Admission
    {
        eVerdict verdict = eVerdict::kKept;
        std::vector<int> evicted;
    };

    explicit cMqPeerLedger(MqPublisherShares shares = MqPublisherShares());
    cMqPeerLedger(const cMqPeerLedger&) = delete;
    cMqPeerLedger& operator=(const cMqPeerLedger&) = delete;

    // The drop watch holds each new connection's handshake until Accepted
    // has judged it (MqHandshakeGate.h): from now on a message whose
    // descriptor is a connection's not served (unjudged, waiting, refused)
    // came on an ended connection that had the descriptor before, and is
    // not counted (kIgnored). Without it, what the owner counts before the
    // judgement is the connection's own, and moves to its source then.
    void HoldsHandshakes();

    // The owner's count. A subscription of `bytes` from the connection on
    // descriptor fd.
    eVerdict Subscribed(int fd, size_t bytes) { return Charge(fd, bytes, eKind::kSubscription); }
    // A cancellation. Until the owner has read the socket to its end (the
    // next Settle) it weighs as a subscription would: what it cancels of
    // the connection's subscriptions stays held, and the rest of it (a
    // cancellation of what was never subscribed) is charged; then both go
    // back. So a connection that sends cancellations alone without pause,
    // keeping the socket from emptying, pays for them as for pairs, and no
    // cancellation takes back more than the connection subscribed.
    eVerdict Cancelled(int fd, size_t bytes) { return Charge(fd, bytes, eKind::kCancellation); }
    // Any other message: its bytes stay on the account.
    eVerdict Sent(int fd, size_t bytes) { return Charge(fd, bytes, eKind::kOther); }
    // The owner read everything the socket held (a read found nothing), at
    // `now`: what libzmq has read of each TCP connection counted since the
    // last call is taken as seen, and what was cancelled is given back. Two
    // system calls per such TCP connection; none when no connection was
    // counted.
    void Settle(Clock::time_point now = Clock::now());
    // How long from `now` until a Settle would change how a connection is
    // judged: a served one that has counted nothing is seen once a Settle
    // comes kMqSeenAfter after it came, and shows it subscribed nothing once
    // one comes past its grace. Zero when such a moment has passed since the
    // last Settle, Clock::duration::max() when none is ahead. The owner then
    // reads the socket to its end at that moment though nothing new came (a
    // quiet publisher otherwise left such connections unseen, holding
    // newcomers, and never judged them as subscribing nothing), and not in
    // between.
    Clock::duration SettleDue(Clock::time_point now) const;

    // The watch's count (MqDropWatch.h). A new connection on fd whose socket
    // has `inode`, from `source` (MqPeerSource.h), at `now`: refused, or
    // served, making room when the source or the publisher is full; or, when
    // kMqUnseenPeers served connections are still unseen (the owner has not
    // counted a subscription of theirs, nor read the socket to its end
    // kMqSeenAfter after they came with nothing of theirs in the kernel),
    // left waiting (kWaiting) until the owner has seen them, and judged
    // again then.
    Admission Accepted(int fd, ino_t inode, const std::string& source, Clock::time_point now);
    // The connection on fd whose socket has `inode` ended: its account
    // goes, and what it held no longer counts against its source or the
    // publisher.
    void Ended(int fd, ino_t inode);
    // The program is about to end every connection (its memory ceiling,
    // MqHeapCeiling.h): no verdict on their sources, so each source gets
    // back the new connections its served ones took, and comes back at once.
    void EndingAll(Clock::time_point now);
    // The TCP connection on fd whose socket has `inode`: dropped when what it
    // holds and what libzmq read of it since the owner's last Settle exceed
    // a budget (its own, its source's, the publisher's) and
    // kMqPeerReadSlack. kIgnored for a descriptor that is no TCP socket. Two
    // system calls; *again (when given) is set when data that would pass it
    // still waits in the kernel: libzmq may read it without more arriving,
    // so the connection is to be weighed again. *evicted (when given) gets
    // another connection ended instead to keep the publisher's budget.
    eVerdict CheckRead(int fd, ino_t inode, bool* again = nullptr, std::vector<int>* evicted = nullptr);

    // Bytes on the account of the connection on fd now (0 without one).
    size_t Held(int fd) const;
    // Bytes on the accounts of all the publisher's connections.
    size_t HeldByAll() const;
    // Connections served now (judged and not ended), all of them or of one
    // source.
    size_t Served() const;
    size_t ServedFrom(const std::string& source) const;

private:
    struct Account
    {
        ino_t inode = 0;
        size_t bytes = 0;
        size_t subscribed = 0; // of bytes, subscriptions not cancelled
        size_t cancelled = 0;  // of bytes, given back at the next Settle
        uint64_t settled = 0;  // libzmq's bytes read at the last Settle
        size_t unseen = 0;     // read since, as CheckRead last found
        bool counted = false;  // charged since the last Settle
        bool dropped = false;
        bool served = false;   // counted among its source's and the publisher's
        std::string source;    // empty until the watch judged it
        Clock::time_point since{};
    };
    struct Source
    {
        size_t served = 0;
        size_t bytes = 0;
        size_t unseen = 0;
        double tokens = 0;
        Clock::time_point refilled{};
        Clock::time_point refusedUntil{};
        Clock::duration penalty{};   // the last one
        Clock::time_point dropped{}; // the last drop for subscriptions
    };
    enum class eLimit { kNone, kOwn, kSource, kPublisher };
    enum class eKind { kSubscription, kCancellation, kOther };

    eVerdict Charge(int fd, size_t bytes, eKind kind);
    // fd's account, a new one when fd's socket is no longer the account's.
    Account& AccountOf(int fd, ino_t inode);
    Source& SourceOf(const std::string& source, Clock::time_point now);
    // Takes an account's bytes out of its source's and the publisher's sums
    // (it ends or starts anew).
    void Forget(const Account& account);
    void Unserve(Account* account);
    void AddBytes(Account* account, size_t bytes);
    void SetUnseen(Account* account, size_t unseen);
    // Refills the source's bucket of new connections up to now.
    void Refill(Source* s, Clock::time_point now);
    // Why a newcomer of source s is refused now (null: it is not), by the
    // source's penalty or its rate.
    const char* Refusal(Source* s, Clock::time_point now);
    // Whether what the served connection on fd (its account a) sent may not
    // have been seen by the owner yet: nothing counted, and the owner has not
    // read the socket to its end `after` its start, or some of it waits in
    // the kernel.
    bool NotYetSeen(int fd, const Account& a, Clock::duration after) const;
    // Served connections unseen, but the one on `except`.
    size_t UnseenServed(int except) const;
    // The connection to end for a newcomer of `source`: one that holds
    // nothing past the grace (of that source only when `ownSource`), or
    // -1.
    int Unproven(const std::string* ownSource, Clock::time_point now) const;
    // Whether the connection on fd (its account a) has shown it subscribes
    // nothing: past the grace, nothing counted, read to the end by the
    // owner after the grace, and nothing waiting in the kernel.
    bool SubscribedNothing(int fd, const Account& a, Clock::time_point now) const;
    // The newest connection of the source serving the most, when that is
    // more than `source` would with one more; -1 otherwise.
    int NewestOfLargest(const std::string& source) const;
    // Which budget the account passes: its own sum, its source's or the
    // publisher's, each with `extra` bytes more, what libzmq read unseen
    // counted when `unseenToo`, and `slack` allowed.
    eLimit Passes(const Account& account, bool unseenToo, size_t extra, size_t slack) const;
    // The connection to drop when `fd` takes the publisher past its budget:
    // the newest of the source holding the most bytes, or fd itself.
    int PublisherVictim(int fd) const;
    // Ends the connection on fd beneath libzmq; the peer's address, taken
    // before, for the line that says why.
    std::string Drop(int fd, Account* account);
    // Drops fd for its subscriptions past `limit` and keeps its source out a
    // while.
    void DropForBytes(int fd, Account* account, eLimit limit);
    void Evict(int fd, const char* why);
    void ForgetIdleSources(Clock::time_point now);

    MqPublisherShares mShares;
    mutable std::mutex mLock;
    bool mbHandshakesHeld = false;             // HoldsHandshakes
    std::map<int, Account> mAccounts;          // by descriptor
    std::map<std::string, Source> mSources;    // by source
    size_t mTotal = 0;                         // the accounts' bytes together
    size_t mUnseen = 0;                        // the accounts' unseen bytes together
    size_t mServed = 0;                        // connections served
    bool mbCounted = false;                    // an account was charged since the last Settle
    Clock::time_point mSettled{};              // the last Settle: the owner had read everything
    Clock::time_point mSwept{};
};
