#include "MqPeerLedger.h"

#include "LogText.h"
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

cMqPeerLedger::cMqPeerLedger(size_t budget, size_t total, size_t peers)
    : mBudget(budget), mTotalBudget(total), mPeers(peers)
{
    mpLogger = Logger::GetInstance();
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

bool cMqPeerLedger::Full(size_t open) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return open >= mPeers || mTotal + mUnseen >= mTotalBudget ||
           std::chrono::steady_clock::now() - mLastDrop < kMqPublisherGateHold;
}

void cMqPeerLedger::Forget(const Account& account)
{
    mTotal -= account.bytes;
    mUnseen -= account.unseen;
}

void cMqPeerLedger::SetUnseen(Account* account, size_t unseen)
{
    mUnseen += unseen - account->unseen;
    account->unseen = unseen;
}

cMqPeerLedger::Account& cMqPeerLedger::AccountOf(int fd, ino_t inode)
{
    Account& account = mAccounts[fd];
    if (account.inode != inode) {
        Forget(account); // a connection that ended unheard
        account = Account{inode};
    }
    return account;
}

std::string cMqPeerLedger::Drop(int fd, Account* account)
{
    account->dropped = true;
    mLastDrop = std::chrono::steady_clock::now();
    std::string peer = PeerAddress(fd);
    Cut(fd);
    return peer;
}

cMqPeerLedger::eVerdict cMqPeerLedger::Charge(int fd, size_t bytes, bool add)
{
    std::lock_guard<std::mutex> lock(mLock);
    ino_t inode = 0;
    if (!MqSocketInode(fd, &inode)) {
        const auto it = mAccounts.find(fd);
        if (it != mAccounts.end()) {
            Forget(it->second);
            mAccounts.erase(it);
        }
        return eVerdict::kIgnored;
    }
    Account& account = AccountOf(fd, inode);
    if (account.dropped)
        return eVerdict::kIgnored;
    account.counted = true;
    mbCounted = true;
    const size_t charged = bytes + 1;
    if (!add) {
        const size_t back = account.bytes < charged ? account.bytes : charged;
        account.bytes -= back;
        mTotal -= back;
        return eVerdict::kKept;
    }
    account.bytes += charged;
    mTotal += charged;
    // The descriptor was this connection's socket just above; for the
    // number to be another's here, libzmq's thread would have to close it
    // and a new socket take it in between.
    if (account.bytes > mBudget) {
        const std::string peer = Drop(fd, &account);
        SITE_WARN_LIMITED("Peer %s sent a publisher more than %zu bytes of subscriptions and messages: its "
                          "connection is dropped",
                          LogShownText(peer).c_str(), mBudget);
        return eVerdict::kDropped;
    }
    if (mTotal > mTotalBudget) {
        const std::string peer = Drop(fd, &account);
        SITE_WARN_LIMITED("Peer %s took a publisher's subscriptions past %zu bytes for all its connections: its "
                          "connection is dropped",
                          LogShownText(peer).c_str(), mTotalBudget);
        return eVerdict::kDropped;
    }
    return eVerdict::kKept;
}

void cMqPeerLedger::Settle()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mbCounted)
        return;
    mbCounted = false;
    for (auto& entry : mAccounts) {
        Account& account = entry.second;
        uint64_t read = 0;
        if (account.counted && !account.dropped && BytesRead(entry.first, &read)) {
            account.settled = read;
            SetUnseen(&account, 0);
        }
        account.counted = false;
    }
}

cMqPeerLedger::eVerdict cMqPeerLedger::Accepted(int fd, ino_t inode, size_t open)
{
    std::lock_guard<std::mutex> lock(mLock);
    Account& account = AccountOf(fd, inode);
    if (open <= mPeers || account.dropped)
        return eVerdict::kKept;
    const auto lastDrop = mLastDrop; // a refusal is no drop for subscriptions
    const std::string peer = Drop(fd, &account);
    mLastDrop = lastDrop;
    SITE_WARN_LIMITED("Peer %s refused: a publisher serves at most %zu connections at once", LogShownText(peer).c_str(),
                      mPeers);
    return eVerdict::kDropped;
}

void cMqPeerLedger::Ended(int fd, ino_t inode)
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mAccounts.find(fd);
    if (it == mAccounts.end() || it->second.inode != inode)
        return;
    Forget(it->second);
    mAccounts.erase(it);
}

cMqPeerLedger::eVerdict cMqPeerLedger::CheckRead(int fd, ino_t inode, bool* again)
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
    const auto past = [&](uint64_t read) {
        const uint64_t unseen = Unseen(read, account.settled);
        return account.bytes + unseen > mBudget + kMqPeerReadSlack ||
               mTotal + unseen > mTotalBudget + kMqPeerReadSlack;
    };
    uint64_t read = 0;
    if (!BytesRead(fd, received, &read))
        return eVerdict::kKept;
    // What libzmq read unseen counts for the publisher's door as well.
    SetUnseen(&account, static_cast<size_t>(Unseen(read, account.settled)));
    if (!past(read)) {
        if (again != nullptr)
            *again = read < received && past(received);
        return eVerdict::kKept;
    }
    // The descriptor may have gone to another socket since the monitor
    // named this one.
    if (!MqSocketInode(fd, &now) || now != inode)
        return eVerdict::kIgnored;
    // Its own budget, or else the publisher's.
    const bool own = account.bytes + Unseen(read, account.settled) > mBudget + kMqPeerReadSlack;
    const std::string peer = Drop(fd, &account);
    SITE_WARN_LIMITED("Peer %s sent a publisher more than %zu bytes of subscriptions and messages%s: its "
                      "connection is dropped",
                      LogShownText(peer).c_str(), own ? mBudget : mTotalBudget, own ? "" : " for all its connections");
    return eVerdict::kDropped;
}
