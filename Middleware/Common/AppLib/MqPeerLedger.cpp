#include "MqPeerLedger.h"

#include "LogText.h"
#include "MqPeerSource.h"
#include "MqSock.h"

#include <arpa/inet.h>
#include <linux/tcp.h> // tcpi_bytes_received: glibc's <netinet/tcp.h> ends before it
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <string>

Logger* cMqPeerLedger::mpLogger = nullptr;
LogLevel_e cMqPeerLedger::mLogLevel = MsgLevel_Warn;

namespace {

// The bytes the kernel received on the TCP connection on fd; false when fd
// is no TCP socket.
bool BytesReceived(int fd, uint64_t* bytes)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;
    *bytes = info.tcpi_bytes_received;
    return true;
}

// Of `received` (BytesReceived, taken before), the bytes libzmq has read of
// the connection on fd: less what still waits in the kernel. Never more
// than the true figure: bytes that arrive after `received` was taken only
// make it smaller.
bool BytesRead(int fd, uint64_t received, uint64_t* bytes)
{
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0)
        return false;
    *bytes = received - std::min<uint64_t>(received, static_cast<uint64_t>(waiting));
    return true;
}

bool BytesRead(int fd, uint64_t* bytes)
{
    uint64_t received = 0;
    return BytesReceived(fd, &received) && BytesRead(fd, received, bytes);
}

// The peer's IP address on fd, as libzmq names it; "?" for an IPC peer.
std::string PeerAddress(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    char text[INET6_ADDRSTRLEN] = "?";
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return text;
    if (address.ss_family == AF_INET)
        (void)inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        (void)inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    return text;
}

// Ends the connection on fd beneath libzmq, which then ends it as if the
// peer had left. A TCP connection is reset, and what the kernel still holds
// of it is thrown away: libzmq would otherwise read all of it after a mere
// shutdown, filing every subscription in it (a flood leaves hundreds of
// kilobytes there). Another is shut down.
void Cut(int fd)
{
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    if (connect(fd, &unspecified, sizeof unspecified) != 0)
        (void)shutdown(fd, SHUT_RDWR);
}

uint64_t Unseen(uint64_t read, uint64_t settled)
{
    return read > settled ? read - settled : 0;
}

} // namespace

cMqPeerLedger::cMqPeerLedger(MqPublisherShares shares) : mShares(shares)
{
    // Once: the drop watch's thread logs through it for the ledgers it
    // already holds while the owner makes another publisher's.
    static const bool kLoggerSet = (mpLogger = Logger::GetInstance()) != nullptr;
    (void)kLoggerSet;
}

void cMqPeerLedger::HoldsHandshakes()
{
    std::lock_guard<std::mutex> lock(mLock);
    mbHandshakesHeld = true;
}

size_t cMqPeerLedger::Held(int fd) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mAccounts.find(fd);
    ino_t inode = 0;
    if (it == mAccounts.end() || !MqSocketInode(fd, &inode) || inode != it->second.inode)
        return 0;
    return it->second.bytes;
}

size_t cMqPeerLedger::HeldByAll() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mTotal;
}

size_t cMqPeerLedger::Served() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mServed;
}

size_t cMqPeerLedger::ServedFrom(const std::string& source) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mSources.find(source);
    return it != mSources.end() ? it->second.served : 0;
}

cMqPeerLedger::Source& cMqPeerLedger::SourceOf(const std::string& source, Clock::time_point now)
{
    const auto found = mSources.find(source);
    if (found != mSources.end())
        return found->second;
    Source& made = mSources[source];
    made.tokens = mShares.sourceBurst;
    made.refilled = now;
    return made;
}

void cMqPeerLedger::Unserve(Account* account)
{
    if (!account->served)
        return;
    account->served = false;
    --mServed;
    const auto it = mSources.find(account->source);
    if (it != mSources.end())
        --it->second.served;
}

void cMqPeerLedger::Forget(const Account& account)
{
    mTotal -= account.bytes;
    mUnseen -= account.unseen;
    const auto it = mSources.find(account.source);
    if (it != mSources.end()) {
        it->second.bytes -= account.bytes;
        it->second.unseen -= account.unseen;
    }
}

void cMqPeerLedger::AddBytes(Account* account, size_t bytes)
{
    account->bytes += bytes;
    mTotal += bytes;
    mSources[account->source].bytes += bytes;
}

void cMqPeerLedger::SetUnseen(Account* account, size_t unseen)
{
    Source& source = mSources[account->source];
    mUnseen += unseen - account->unseen;
    source.unseen += unseen - account->unseen;
    account->unseen = unseen;
}

cMqPeerLedger::Account& cMqPeerLedger::AccountOf(int fd, ino_t inode)
{
    Account& account = mAccounts[fd];
    if (account.inode != inode) {
        // A connection that ended unheard.
        Unserve(&account);
        Forget(account);
        account = Account();
        account.inode = inode;
    }
    return account;
}

std::string cMqPeerLedger::Drop(int fd, Account* account)
{
    account->dropped = true;
    // Its place is free at once; its bytes count until it has ended.
    Unserve(account);
    std::string peer = PeerAddress(fd);
    Cut(fd);
    return peer;
}

void cMqPeerLedger::DropForBytes(int fd, Account* account, eLimit limit)
{
    const std::string peer = Drop(fd, account);
    const Clock::time_point now = Clock::now();
    Source& source = SourceOf(account->source, now);
    const bool again = source.penalty != Clock::duration::zero() && now - source.dropped < kMqSourcePenaltyMemory;
    source.penalty = again ? std::min<Clock::duration>(2 * source.penalty, kMqSourcePenaltyMost) : mShares.penalty;
    source.dropped = now;
    source.refusedUntil = now + source.penalty;
    const size_t budget = limit == eLimit::kOwn      ? mShares.peerBudget
                          : limit == eLimit::kSource ? mShares.sourceBudget
                                                     : mShares.budget;
    SITE_WARN_LIMITED("Peer %s (%s) sent a publisher more than %zu bytes of subscriptions and messages%s: its "
                      "connection is dropped",
                      LogShownText(peer).c_str(), LogShownText(account->source).c_str(), budget,
                      limit == eLimit::kOwn      ? ""
                      : limit == eLimit::kSource ? " for all its source's connections"
                                                 : " for all the publisher's connections");
}

cMqPeerLedger::eLimit cMqPeerLedger::Passes(const Account& account, bool unseenToo, size_t extra, size_t slack) const
{
    const auto source = mSources.find(account.source);
    size_t own = account.bytes + extra;
    size_t fromSource = (source != mSources.end() ? source->second.bytes : 0) + extra;
    size_t all = mTotal + extra;
    if (unseenToo) {
        own += account.unseen;
        fromSource += source != mSources.end() ? source->second.unseen : 0;
        all += mUnseen;
    }
    if (own > mShares.peerBudget + slack)
        return eLimit::kOwn;
    if (fromSource > mShares.sourceBudget + slack)
        return eLimit::kSource;
    if (all > mShares.budget + slack)
        return eLimit::kPublisher;
    return eLimit::kNone;
}

int cMqPeerLedger::PublisherVictim(int fd) const
{
    const std::string& own = mAccounts.at(fd).source;
    const Source* largest = nullptr;
    const std::string* largestName = nullptr;
    for (const auto& entry : mSources) {
        if (largest == nullptr || entry.second.bytes > largest->bytes) {
            largest = &entry.second;
            largestName = &entry.first;
        }
    }
    if (largestName == nullptr || *largestName == own || largest->bytes <= mSources.at(own).bytes)
        return fd;
    int victim = fd;
    Clock::time_point newest{};
    for (const auto& entry : mAccounts) {
        const Account& a = entry.second;
        if (!a.dropped && a.source == *largestName && a.bytes > 0 && (victim == fd || a.since >= newest)) {
            victim = entry.first;
            newest = a.since;
        }
    }
    return victim;
}

cMqPeerLedger::eVerdict cMqPeerLedger::Charge(int fd, size_t bytes, eKind kind)
{
    std::lock_guard<std::mutex> lock(mLock);
    ino_t inode = 0;
    if (!MqSocketInode(fd, &inode)) {
        const auto it = mAccounts.find(fd);
        if (it != mAccounts.end()) {
            Unserve(&it->second);
            Forget(it->second);
            mAccounts.erase(it);
        }
        return eVerdict::kIgnored;
    }
    Account& account = AccountOf(fd, inode);
    if (account.dropped)
        return eVerdict::kIgnored;
    // Its handshake is held until it is served: this came on the ended
    // connection that had the descriptor before.
    if (mbHandshakesHeld && !account.served)
        return eVerdict::kIgnored;
    account.counted = true;
    mbCounted = true;
    size_t charged = bytes + 1;
    if (kind == eKind::kSubscription)
        account.subscribed += charged;
    if (kind == eKind::kCancellation) {
        // All of it goes back at the next Settle; until then what it
        // cancels stays held and the rest is charged: a connection that
        // keeps the socket from emptying pays for what it sent meanwhile.
        const size_t cancels = std::min(charged, account.subscribed);
        account.subscribed -= cancels;
        account.cancelled += charged;
        charged -= cancels;
        if (charged == 0)
            return eVerdict::kKept;
    }
    AddBytes(&account, charged);
    // The descriptor was this connection's socket just above; for the
    // number to be another's here, libzmq's thread would have to close it
    // and a new socket take it in between.
    // The owner's count alone: what libzmq read unseen may be what was just
    // counted.
    const eLimit limit = Passes(account, false, 0, 0);
    if (limit == eLimit::kNone)
        return eVerdict::kKept;
    const int victim = limit == eLimit::kPublisher ? PublisherVictim(fd) : fd;
    DropForBytes(victim, &mAccounts.at(victim), limit);
    return victim == fd ? eVerdict::kDropped : eVerdict::kKept;
}

void cMqPeerLedger::Settle(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mLock);
    mSettled = std::max(mSettled, now);
    if (!mbCounted)
        return;
    mbCounted = false;
    for (auto& entry : mAccounts) {
        Account& account = entry.second;
        if (account.cancelled != 0) {
            const size_t back = std::min(account.bytes, account.cancelled);
            account.bytes -= back;
            mTotal -= back;
            mSources[account.source].bytes -= back;
            account.cancelled = 0;
        }
        uint64_t read = 0;
        if (account.counted && !account.dropped && BytesRead(entry.first, &read)) {
            account.settled = read;
            SetUnseen(&account, 0);
        }
        account.counted = false;
    }
}

cMqPeerLedger::Clock::duration cMqPeerLedger::SettleDue(Clock::time_point now) const
{
    std::lock_guard<std::mutex> lock(mLock);
    Clock::duration due = Clock::duration::max();
    for (const auto& entry : mAccounts) {
        const Account& a = entry.second;
        if (!a.served || a.dropped || a.bytes != 0 || a.unseen != 0)
            continue;
        for (const Clock::duration after : {Clock::duration(kMqSeenAfter), mShares.grace}) {
            if (mSettled < a.since + after)
                due = std::min(due, std::max(Clock::duration::zero(), a.since + after - now));
        }
    }
    return due;
}

void cMqPeerLedger::Refill(Source* s, Clock::time_point now)
{
    // A bucket given back more than its burst (EndingAll) keeps it until spent.
    const double refill = std::chrono::duration<double>(now - s->refilled).count() * mShares.sourcePerSecond;
    if (s->tokens < mShares.sourceBurst)
        s->tokens = std::min<double>(mShares.sourceBurst, s->tokens + std::max(0.0, refill));
    s->refilled = std::max(s->refilled, now);
}

const char* cMqPeerLedger::Refusal(Source* s, Clock::time_point now)
{
    Refill(s, now);
    if (now < s->refusedUntil)
        return "its source had a connection dropped for its subscriptions a moment ago";
    if (s->tokens < 1)
        return "its source makes new connections faster than a publisher takes them";
    return nullptr;
}

bool cMqPeerLedger::NotYetSeen(int fd, const Account& a, Clock::duration after) const
{
    if (!a.served || a.dropped || a.bytes != 0 || a.unseen != 0)
        return false;
    int waiting = 0;
    return mSettled - a.since < after || ioctl(fd, FIONREAD, &waiting) != 0 || waiting != 0;
}

size_t cMqPeerLedger::UnseenServed(int except) const
{
    size_t unseen = 0;
    for (const auto& entry : mAccounts)
        unseen += entry.first != except && NotYetSeen(entry.first, entry.second, kMqSeenAfter) ? 1 : 0;
    return unseen;
}

bool cMqPeerLedger::SubscribedNothing(int fd, const Account& a, Clock::time_point now) const
{
    return a.served && a.bytes == 0 && a.unseen == 0 && now - a.since >= mShares.grace &&
           !NotYetSeen(fd, a, mShares.grace);
}

int cMqPeerLedger::Unproven(const std::string* ownSource, Clock::time_point now) const
{
    int victim = -1;
    Clock::time_point oldest{};
    for (const auto& entry : mAccounts) {
        const Account& a = entry.second;
        if ((ownSource != nullptr && a.source != *ownSource) || (victim != -1 && a.since >= oldest) ||
            !SubscribedNothing(entry.first, a, now))
            continue;
        victim = entry.first;
        oldest = a.since;
    }
    return victim;
}

int cMqPeerLedger::NewestOfLargest(const std::string& source) const
{
    size_t most = 0;
    for (const auto& entry : mSources)
        most = std::max(most, entry.second.served);
    const auto own = mSources.find(source);
    const size_t ownServed = own != mSources.end() ? own->second.served : 0;
    if (most <= ownServed + 1)
        return -1;
    int victim = -1;
    Clock::time_point newest{};
    for (const auto& entry : mAccounts) {
        const Account& a = entry.second;
        if (!a.served || mSources.at(a.source).served != most)
            continue;
        if (victim == -1 || a.since > newest) {
            victim = entry.first;
            newest = a.since;
        }
    }
    return victim;
}

void cMqPeerLedger::Evict(int fd, const char* why)
{
    Account& account = mAccounts.at(fd);
    const std::string peer = Drop(fd, &account);
    SITE_WARN_LIMITED("Peer %s (%s) ended to make room for a newcomer: %s", LogShownText(peer).c_str(),
                      LogShownText(account.source).c_str(), why);
}

cMqPeerLedger::Admission cMqPeerLedger::Accepted(int fd, ino_t inode, const std::string& source,
                                                 Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mLock);
    Admission result;
    Account& account = AccountOf(fd, inode);
    if (account.dropped || account.served)
        return result;
    // What the owner counted before the source was known moves to it (none
    // while handshakes are held).
    Forget(account);
    account.source = source;
    account.since = now;
    mTotal += account.bytes;
    mUnseen += account.unseen;
    Source& s = SourceOf(source, now);
    s.bytes += account.bytes;
    s.unseen += account.unseen;
    const char* why = Refusal(&s, now);
    int victim = -1;
    const char* room = nullptr;
    const size_t share = cMqPeerSource::IsProcess(source) ? mShares.processPeers : mShares.hostPeers;
    if (why == nullptr && s.served >= share) {
        victim = Unproven(&source, now);
        room = "it subscribed nothing, and its source holds as many connections as one may";
        why = victim == -1 ? "its source holds as many connections of a publisher as one may" : nullptr;
    }
    if (why == nullptr && victim == -1 && mServed >= mShares.peers) {
        victim = Unproven(nullptr, now);
        room = "it subscribed nothing, and the publisher serves as many connections as it may";
        if (victim == -1) {
            victim = NewestOfLargest(source);
            room = "its source holds the most of the connections the publisher serves";
        }
        why = victim == -1 ? "a publisher serves as many connections as it may, and no source holds more" : nullptr;
    }
    if (why != nullptr) {
        const std::string peer = Drop(fd, &account);
        SITE_WARN_LIMITED("Peer %s (%s) refused: %s", LogShownText(peer).c_str(), LogShownText(source).c_str(), why);
        result.verdict = eVerdict::kDropped;
        ForgetIdleSources(now);
        return result;
    }
    if (UnseenServed(victim) >= mShares.unseenPeers) {
        result.verdict = eVerdict::kWaiting;
        return result;
    }
    s.tokens -= 1;
    if (victim != -1) {
        Evict(victim, room);
        result.evicted.push_back(victim);
    }
    account.served = true;
    ++s.served;
    ++mServed;

    ForgetIdleSources(now);
    return result;
}

void cMqPeerLedger::ForgetIdleSources(Clock::time_point now)
{
    // A source with nothing served keeps its entry while it would still be
    // refused or its burst has not come back, so that leaving and coming
    // again does not give a crowd its burst anew.
    if (now - mSwept < std::chrono::seconds(1))
        return;
    mSwept = now;
    const auto back = std::chrono::duration<double>(double(mShares.sourceBurst) / std::max(1u, mShares.sourcePerSecond));
    for (auto it = mSources.begin(); it != mSources.end();) {
        const Source& s = it->second;
        const bool idle = s.served == 0 && s.bytes == 0 && s.unseen == 0 && now >= s.refusedUntil &&
                          now - s.dropped >= kMqSourcePenaltyMemory &&
                          now - s.refilled >= back;
        it = idle && std::none_of(mAccounts.begin(), mAccounts.end(),
                                  [&](const auto& a) { return a.second.source == it->first; })
                 ? mSources.erase(it)
                 : std::next(it);
    }
}

void cMqPeerLedger::EndingAll(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& entry : mSources) {
        Source& s = entry.second;
        if (s.served == 0)
            continue;
        Refill(&s, now);
        const double most = static_cast<double>(std::max<size_t>(mShares.sourceBurst, s.served));
        s.tokens = std::min(most, s.tokens + static_cast<double>(s.served));
    }
}

void cMqPeerLedger::Ended(int fd, ino_t inode)
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mAccounts.find(fd);
    if (it == mAccounts.end() || it->second.inode != inode)
        return;
    Unserve(&it->second);
    Forget(it->second);
    mAccounts.erase(it);
}

cMqPeerLedger::eVerdict cMqPeerLedger::CheckRead(int fd, ino_t inode, bool* again, std::vector<int>* evicted)
{
    if (again != nullptr)
        *again = false;
    std::lock_guard<std::mutex> lock(mLock);
    uint64_t received = 0;
    if (!BytesReceived(fd, &received))
        return eVerdict::kIgnored;
    // The monitor names a descriptor's new socket some time after the
    // owner may have counted on it, and an account may be older than the
    // socket: the descriptor's own socket decides.
    const auto it = mAccounts.find(fd);
    ino_t now = 0;
    if (it != mAccounts.end() && it->second.inode != inode && (!MqSocketInode(fd, &now) || now != inode))
        return eVerdict::kIgnored;
    Account& account = AccountOf(fd, inode);
    if (account.dropped)
        return eVerdict::kIgnored;
    uint64_t read = 0;
    if (!BytesRead(fd, received, &read))
        return eVerdict::kKept;
    // What libzmq read unseen counts for the source and the publisher too.
    SetUnseen(&account, static_cast<size_t>(Unseen(read, account.settled)));
    const eLimit limit = Passes(account, true, 0, kMqPeerReadSlack);
    if (limit == eLimit::kNone) {
        if (again != nullptr)
            *again = read < received && Passes(account, true, static_cast<size_t>(received - read),
                                               kMqPeerReadSlack) != eLimit::kNone;
        return eVerdict::kKept;
    }
    // The descriptor may have gone to another socket since the monitor
    // named this one.
    if (!MqSocketInode(fd, &now) || now != inode)
        return eVerdict::kIgnored;
    const int victim = limit == eLimit::kPublisher ? PublisherVictim(fd) : fd;
    DropForBytes(victim, &mAccounts.at(victim), limit);
    if (victim != fd && evicted != nullptr)
        evicted->push_back(victim);
    return victim == fd ? eVerdict::kDropped : eVerdict::kKept;
}
