#include "MqPublishers.h"

#include "MqDropWatch.h"
#include "MqMsgPart.h"
#include "MqPeerLedger.h"
#include "MqSock.h"

#include <czmq.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

struct cMqPublishers::Entry
{
    std::thread::id owner;
    // Shared with the drop watch, which weighs the TCP connections beside
    // the owner.
    std::shared_ptr<cMqPeerLedger> ledger;
    std::chrono::steady_clock::time_point nextOnSend{};
    // May hold what its descriptor does not show: not read to its end since
    // its owner last called it (MqLoop.h says why the descriptor alone does
    // not tell).
    bool unsettled = true;
};

// Both live until the process ends, never destroyed: a publisher held by a
// singleton closes in an exit handler, which may run after the statics of
// this file would have gone.
std::mutex& cMqPublishers::Lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<zsock_t*, cMqPublishers::Entry>& cMqPublishers::Entries()
{
    static auto* entries = new std::map<zsock_t*, Entry>;
    return *entries;
}

void cMqPublishers::Forget(zsock_t* sock)
{
    std::lock_guard<std::mutex> lock(Lock());
    Entries().erase(sock);
}

cMqPeerLedger* cMqPublishers::LedgerOf(zsock_t* sock)
{
    std::lock_guard<std::mutex> lock(Lock());
    const auto it = Entries().find(sock);
    // The entry stays where it is until its socket closes, on this thread.
    return it != Entries().end() ? it->second.ledger.get() : nullptr;
}

zsock_t* cMqPublishers::NewSock()
{
    (void)MqAddBeforeCloseHook(&cMqPublishers::Forget);
    auto ledger = std::make_shared<cMqPeerLedger>();
    zsock_t* sock = MqNewWatchedSock(ZMQ_XPUB, ledger);
    if (sock == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(Lock());
    Entries().emplace(sock, Entry{std::this_thread::get_id(), std::move(ledger), {}, true});
    return sock;
}

void cMqPublishers::Touched(zsock_t* sock)
{
    std::lock_guard<std::mutex> lock(Lock());
    const auto it = Entries().find(sock);
    if (it != Entries().end())
        it->second.unsettled = true;
}

void cMqPublishers::Settled(zsock_t* sock, bool settled)
{
    std::lock_guard<std::mutex> lock(Lock());
    const auto it = Entries().find(sock);
    if (it != Entries().end())
        it->second.unsettled = !settled;
}

namespace {

// 1: a subscription, 0: a cancellation (libzmq's form for both); -1:
// anything else.
int SubscriptionKind(cMqMsgPart* message)
{
    const unsigned char* data = static_cast<const unsigned char*>(message->Data());
    if (message->More() || message->Size() == 0 || data[0] > 1)
        return -1;
    return data[0];
}

// Counts the message on the account of the connection it came on (the
// ledger drops one past its budget, and logs it).
void ChargePeer(cMqPeerLedger* ledger, cMqMsgPart* message, int fd)
{
    switch (SubscriptionKind(message)) {
    case 1:
        (void)ledger->Subscribed(fd, message->Size() - 1);
        break;
    case 0:
        (void)ledger->Cancelled(fd, message->Size() - 1);
        break;
    default:
        (void)ledger->Sent(fd, message->Size());
        break;
    }
}

// Milliseconds from now to `when`, rounded up; -1 for none.
int MsUntil(std::chrono::steady_clock::time_point when, std::chrono::steady_clock::time_point now)
{
    if (when == std::chrono::steady_clock::time_point::max())
        return -1;
    return static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(when - now).count()));
}

// Serves each publisher of `own` its share, then what the others left of
// theirs to those that had more waiting, in turn (a crowd on one publisher
// of a front panel's five was read a fifth as fast as the thread may read).
// One whose descriptor was looked at (`looked`) and showed nothing is
// skipped. Whether one is still left with more.
bool ServeInShares(const std::vector<zsock_t*>& own, const std::vector<pollfd>& fds, bool looked)
{
    const int share = own.empty() ? 0 : std::max(1, kMqServeMessages / static_cast<int>(own.size()));
    int unread = kMqServeMessages;
    std::vector<zsock_t*> more;
    for (size_t i = 0; i < own.size(); ++i) {
        if (looked && fds[i].fd >= 0 && fds[i].revents == 0)
            continue;
        const int read = cMqPublishers::Serve(own[i], share);
        unread -= read;
        if (read == share)
            more.push_back(own[i]);
    }
    bool left = false;
    for (size_t i = 0; i < more.size(); ++i) {
        const int extra = std::max(0, unread) / static_cast<int>(more.size() - i);
        const int read = extra > 0 ? cMqPublishers::Serve(more[i], extra) : 0;
        unread -= read;
        left = read == extra || left;
    }
    return left;
}

} // namespace

int cMqPublishers::Serve(zsock_t* sock, int most)
{
    cMqPeerLedger* ledger = sock != nullptr ? LedgerOf(sock) : nullptr;
    if (ledger == nullptr)
        return 0;
    void* handle = zsock_resolve(sock);
    int read = 0;
    bool empty = false;
    for (; read < most; ++read) {
        cMqMsgPart message;
        if (!message.Recv(handle)) {
            // Everything libzmq had filed is seen.
            ledger->Settle();
            empty = true;
            break;
        }
        const int fd = message.Descriptor();
        if (fd >= 0)
            ChargePeer(ledger, &message, fd);
    }
    Settled(sock, empty);
    return read;
}

int cMqPublishers::ServeOnSend(zsock_t* sock)
{
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(Lock());
        const auto it = Entries().find(sock);
        if (it == Entries().end())
            return 0;
        // The send took the socket's pending commands.
        it->second.unsettled = true;
        if (now < it->second.nextOnSend)
            return 0;
        it->second.nextOnSend = now + kMqServeOnSendEvery;
    }
    return Serve(sock, kMqServeOnSendMessages);
}

int cMqPublishers::ServeOwn()
{
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point next{};
    thread_local Clock::time_point wanted = Clock::time_point::max();
    const auto now = Clock::now();
    if (now < next)
        return MsUntil(wanted, now);
    std::vector<zsock_t*> own;
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<cMqPeerLedger>> ledgers;
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (const auto& entry : Entries()) {
            if (entry.second.owner != std::this_thread::get_id())
                continue;
            own.push_back(entry.first);
            ledgers.push_back(entry.second.ledger);
            fds.push_back(pollfd{entry.second.unsettled ? -1 : zsock_fd(entry.first), POLLIN, 0});
        }
    }
    // A settled publisher has work only when its descriptor says so, or when
    // a read to its end now would let a connection be judged (outside the
    // table's lock: the watch's thread holds the ledger's); newcomers may
    // wait on that read.
    for (size_t i = 0; i < own.size(); ++i) {
        if (ledgers[i] != nullptr && ledgers[i]->SettleDue(now) == Clock::duration::zero())
            fds[i].fd = -1;
    }
    // One look at every settled publisher's descriptor, in place of a read
    // (a getpid and a poll in libzmq) of each.
    const bool settled = std::any_of(fds.begin(), fds.end(), [](const pollfd& fd) { return fd.fd >= 0; });
    const bool looked = settled && poll(fds.data(), fds.size(), 0) >= 0;
    const bool left = ServeInShares(own, fds, looked);
    // Again after kMqServeAgainEvery while messages are left; else at the
    // next moment a read to the end would let a connection be judged, and
    // not in between (one idle newcomer a second kept a quiet program
    // waking every kMqServeAgainEvery), but never sooner than that: a crowd
    // of newcomers wakes the thread no more often than a backlog does.
    const auto after = Clock::now();
    Clock::duration pace = left ? Clock::duration(kMqServeAgainEvery) : Clock::duration::max();
    for (const auto& ledger : ledgers)
        pace = ledger != nullptr ? std::min(pace, ledger->SettleDue(after)) : pace;
    if (pace != Clock::duration::max())
        pace = std::max(pace, Clock::duration(kMqServeAgainEvery));
    next = now + std::min(pace, Clock::duration(kMqServeEvery));
    wanted = pace == Clock::duration::max() ? Clock::time_point::max() : after + pace;
    return MsUntil(wanted, now);
}

int cMqPublishers::OwnCount()
{
    std::lock_guard<std::mutex> lock(Lock());
    int count = 0;
    for (const auto& entry : Entries())
        count += entry.second.owner == std::this_thread::get_id() ? 1 : 0;
    return count;
}
