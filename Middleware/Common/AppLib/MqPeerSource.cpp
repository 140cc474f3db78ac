#include "MqPeerSource.h"

#include "MqSock.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kProcess = "process ";
constexpr const char* kHost = "host ";

// The processor time the calling thread has run: what a reading of the
// descriptor tables costs, without the time it waited for a core.
cMqPeerSource::Clock::duration ThreadTime()
{
    timespec ran{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ran);
    return std::chrono::seconds(ran.tv_sec) + std::chrono::nanoseconds(ran.tv_nsec);
}

// "process <pid>/<start>": the start time, in clock ticks since boot, is
// the 22nd field of /proc/<pid>/stat, the 20th after the command's closing
// parenthesis. kUnknownProcess when the process has gone.
std::string ProcessSource(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cMqPeerSource::kUnknownProcess;
    char stat[1024];
    const ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (got <= 0)
        return cMqPeerSource::kUnknownProcess;
    stat[got] = '\0';
    const char* field = std::strrchr(stat, ')');
    for (int skipped = 0; field != nullptr && skipped < 20; ++skipped)
        field = std::strchr(field + 1, ' ');
    if (field == nullptr)
        return cMqPeerSource::kUnknownProcess;
    return kProcess + std::to_string(pid) + "/" + std::to_string(std::strtoull(field + 1, nullptr, 10));
}

// Whether a TCP peer at `peer` on a connection whose own end is `self` is
// on this host: a loopback address, or this host's own. No other host can
// send from them.
bool LocalAddress(const sockaddr_storage& peer, const sockaddr_storage& self)
{
    if (peer.ss_family == AF_INET) {
        const auto& p = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        const auto& s = reinterpret_cast<const sockaddr_in&>(self).sin_addr;
        return (ntohl(p.s_addr) >> 24) == 127 || p.s_addr == s.s_addr;
    }
    const auto& p = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    const auto& s = reinterpret_cast<const sockaddr_in6&>(self).sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&p) || IN6_ARE_ADDR_EQUAL(&p, &s);
}

// A descriptor closed when it goes out of scope.
class cFd
{
public:
    explicit cFd(int fd) : mFd(fd) {}
    ~cFd()
    {
        if (mFd >= 0)
            close(mFd);
    }
    cFd(const cFd&) = delete;
    cFd& operator=(const cFd&) = delete;
    int Get() const { return mFd; }

private:
    int mFd;
};

// Both ends of the TCP connection on fd.
struct Ends
{
    sockaddr_storage self{};
    sockaddr_storage peer{};
};

bool EndsOf(int fd, Ends* ends)
{
    socklen_t selfSize = sizeof ends->self;
    socklen_t peerSize = sizeof ends->peer;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&ends->self), &selfSize) == 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&ends->peer), &peerSize) == 0 &&
           ends->self.ss_family == ends->peer.ss_family &&
           (ends->peer.ss_family == AF_INET || ends->peer.ss_family == AF_INET6);
}

std::string AddressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET)
        (void)inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        (void)inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// An end's port and address in the kernel's socket-table form (network
// order, as the socket address holds them).
void PutEnd(const sockaddr_storage& address, __be16* port, __be32 words[4])
{
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        *port = in.sin_port;
        std::memcpy(words, &in.sin_addr, sizeof in.sin_addr);
    } else {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        *port = in6.sin6_port;
        std::memcpy(words, &in6.sin6_addr, sizeof in6.sin6_addr);
    }
}

// The inode of the socket of this host at the peer's end of the TCP
// connection described by ends; false when no socket of this host (of this
// network namespace) is that end: the peer is on another host.
bool LocalPeerSocket(const Ends& ends, ino_t* inode)
{
    const cFd diag(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diag.Get() < 0)
        return false;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = static_cast<__u8>(ends.peer.ss_family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    // The peer's socket, as it sees itself: its own end first.
    PutEnd(ends.peer, &ask.request.id.idiag_sport, ask.request.id.idiag_src);
    PutEnd(ends.self, &ask.request.id.idiag_dport, ask.request.id.idiag_dst);
    ask.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (send(diag.Get(), &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask))
        return false;
    alignas(nlmsghdr) char answer[1024];
    const ssize_t got = recv(diag.Get(), answer, sizeof answer, 0);
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) || !NLMSG_OK(header, got) ||
        header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return false; // an error answer: no such socket here
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    *inode = found->idiag_inode;
    return *inode != 0;
}

// Every socket in one process's descriptor table, into owners.
void ScanProcess(int procFd, const char* pid, std::unordered_map<ino_t, pid_t>* owners)
{
    const std::string path = std::string(pid) + "/fd";
    const int fdsFd = openat(procFd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdsFd < 0)
        return;
    DIR* fds = fdopendir(fdsFd);
    if (fds == nullptr) {
        close(fdsFd);
        return;
    }
    const pid_t owner = static_cast<pid_t>(std::atol(pid));
    char link[64];
    while (const dirent* entry = readdir(fds)) {
        const ssize_t size = readlinkat(dirfd(fds), entry->d_name, link, sizeof link - 1);
        ino_t inode = 0;
        if (size <= 0)
            continue;
        link[size] = '\0';
        if (MqSocketLinkInode(link, &inode))
            (*owners)[inode] = owner;
    }
    closedir(fds);
}

} // namespace

cMqPeerSource::eTold cMqPeerSource::Tell(int fd, Clock::time_point now, std::string* source)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && peer.ss_family == AF_UNIX) {
        const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.pid > 0;
        *source = known ? ProcessNamed(credentials.pid, now) : kUnknownProcess;
        return eTold::kTold;
    }
    Ends ends;
    if (!EndsOf(fd, &ends)) {
        *source = std::string(kHost) + "?";
        return eTold::kTold;
    }
    ino_t peerSocket = 0;
    if (!LocalPeerSocket(ends, &peerSocket)) {
        *source = LocalAddress(ends.peer, ends.self) ? kUnknownProcess : kHost + AddressText(ends.peer);
        return eTold::kTold;
    }
    return TellLocalTcp(peerSocket, now, source);
}

cMqPeerSource::eTold cMqPeerSource::TellLocalTcp(ino_t peerSocket, Clock::time_point now, std::string* source)
{
    auto owner = mOwners.find(peerSocket);
    if (owner == mOwners.end() && ScanRecent(now))
        owner = mOwners.find(peerSocket);
    if (owner == mOwners.end()) {
        if (mbScanned && now < mNextScan) {
            mbLater = true;
            return eTold::kLater;
        }
        Scan(now);
        owner = mOwners.find(peerSocket);
    }
    if (owner == mOwners.end()) {
        *source = kUnknownProcess;
        return eTold::kTold;
    }
    NoteRecent(owner->second);
    *source = ProcessNamed(owner->second, now);
    return eTold::kTold;
}

bool cMqPeerSource::ScanRecent(Clock::time_point now)
{
    if (mRecent.empty() || now == mRecentScanned || now < mNextRecentScan)
        return false;
    mRecentScanned = now;
    const Clock::duration began = ThreadTime();
    // What these tables named before goes: a crowd's sockets come and go,
    // and the map would otherwise keep every one until the next full
    // reading, which its connections, told here, may never need.
    for (auto it = mOwners.begin(); it != mOwners.end();) {
        if (std::find(mRecent.begin(), mRecent.end(), it->second) != mRecent.end())
            it = mOwners.erase(it);
        else
            ++it;
    }
    if (DIR* proc = opendir("/proc")) {
        for (const pid_t pid : mRecent)
            ScanProcess(dirfd(proc), std::to_string(pid).c_str(), &mOwners);
        closedir(proc);
    }
    mNextRecentScan = now + 5 * (ThreadTime() - began);
    return true;
}

long cMqPeerSource::RecentWait(Clock::time_point now) const
{
    const auto left = std::chrono::ceil<std::chrono::microseconds>(mNextRecentScan - now);
    return static_cast<long>(std::max<long long>(0, left.count()));
}

void cMqPeerSource::NoteRecent(pid_t owner)
{
    const auto at = std::find(mRecent.begin(), mRecent.end(), owner);
    if (at == mRecent.begin() && at != mRecent.end())
        return;
    if (at != mRecent.end())
        mRecent.erase(at);
    else if (mRecent.size() == kRecentOwners)
        mRecent.pop_back();
    mRecent.insert(mRecent.begin(), owner);
}

const char* const cMqPeerSource::kUnknownProcess = "process ?";

std::string cMqPeerSource::ProcessNamed(pid_t pid, Clock::time_point now)
{
    auto it = mStarts.find(pid);
    if (it != mStarts.end() && now - it->second.read < kStartKeptFor)
        return it->second.source;
    if (mStarts.size() >= kStartsKept) {
        for (auto old = mStarts.begin(); old != mStarts.end();)
            old = now - old->second.read >= kStartKeptFor ? mStarts.erase(old) : std::next(old);
    }
    const std::string source = ProcessSource(pid);
    if (source != kUnknownProcess && mStarts.size() < kStartsKept)
        mStarts[pid] = Start{source, now};
    return source;
}

bool cMqPeerSource::IsProcess(const std::string& source)
{
    return source.compare(0, std::strlen(kProcess), kProcess) == 0;
}

int cMqPeerSource::LaterWait(Clock::time_point now) const
{
    if (!mbLater)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(mNextScan - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

void cMqPeerSource::Scan(Clock::time_point now)
{
    mOwners.clear();
    mbScanned = true;
    mbLater = false;
    const Clock::duration began = ThreadTime();
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9')
                ScanProcess(dirfd(proc), entry->d_name, &mOwners);
        }
        closedir(proc);
    }
    mLastReading = ThreadTime() - began;
    mNextScan = now + std::max<Clock::duration>(5 * mLastReading, kScanGapLeast);
}
