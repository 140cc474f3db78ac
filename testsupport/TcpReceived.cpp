/*
 * Asks the kernel's socket table over netlink how many bytes TCP connections have received,
 * without touching the sockets themselves. AskSocketTable puts the question and hands its open
 * netlink socket to the caller, who reads the answer and closes it; BytesOf finds the counter in
 * an answer. TcpLoopbackBytesTaken looks up one connection by its ports, while TcpBytesReceived
 * goes through all of them and adds up those of one process to one remote port. Both give -1 when
 * there is no figure.
 */
#include "testsupport/TcpReceived.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace testsupport {

namespace {

// The kernel's number of the established state (net/tcp_states.h).
constexpr unsigned kTcpEstablished = 1;

// The inodes of the sockets in process pid's descriptor table.
std::set<unsigned long> SocketsOf(pid_t pid)
{
    std::set<unsigned long> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (fds == nullptr)
        return inodes;
    char link[64];
    while (const dirent* entry = readdir(fds)) {
        // Entries that are no links, such as "." and "..", fail here and are skipped. One byte is
        // held back because readlinkat writes no terminator.
        const ssize_t size = readlinkat(dirfd(fds), entry->d_name, link, sizeof link - 1);
        if (size <= 0)
            continue;
        link[size] = '\0';
        // "socket:[12345]" gives 12345, as strtoul stops at the bracket.
        if (std::strncmp(link, "socket:[", 8) == 0)
            inodes.insert(std::strtoul(link + 8, nullptr, 10));
    }
    closedir(fds);
    return inodes;
}

// tcpi_bytes_received of one answer of the kernel's socket table, or -1.
long BytesOf(const inet_diag_msg* found, size_t size)
{
    // The attributes follow the message, so `size` covers both but not the netlink header.
    size_t left = size - NLMSG_ALIGN(sizeof *found);
    for (const rtattr* a = reinterpret_cast<const rtattr*>(found + 1); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type != INET_DIAG_INFO)
            continue;
        tcp_info info{};
        // The kernel's tcp_info may be shorter or longer than this one: only the common part is
        // copied, and the rest stays zero.
        std::memcpy(&info, RTA_DATA(a), std::min<size_t>(RTA_PAYLOAD(a), sizeof info));
        return static_cast<long>(info.tcpi_bytes_received);
    }
    return -1;
}

// A socket to the kernel's socket table that was asked about its
// established TCP sockets over IPv4 with their figures: every one (`id`
// null), or the one with these ends. -1 when the question could not be put.
int AskSocketTable(const inet_diag_sockid* id)
{
    const int diag = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return -1;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without an id the dump flag asks for the whole table; with one, a single connection is
    // looked up.
    ask.header.nlmsg_flags = NLM_F_REQUEST | (id == nullptr ? NLM_F_DUMP : 0);
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    // A mask with one bit per state: state 1 gives the value 2.
    ask.request.idiag_states = 1u << kTcpEstablished;
    // Extensions are asked for by attribute number less one; without this bit the answer need not
    // carry the tcp_info that BytesOf looks for.
    ask.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    if (id != nullptr)
        ask.request.id = *id;
    if (send(diag, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) {
        close(diag);
        return -1;
    }
    return diag;
}

} // namespace

long TcpLoopbackBytesTaken(unsigned port, unsigned peerPort)
{
    inet_diag_sockid id{};
    // The ends are seen from the socket that owns `port`, so its peer is the destination. Ports
    // and addresses go in network byte order.
    id.idiag_sport = htons(static_cast<uint16_t>(port));
    id.idiag_dport = htons(static_cast<uint16_t>(peerPort));
    id.idiag_src[0] = htonl(INADDR_LOOPBACK);
    id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
    // Matches the connection whatever its cookie, which the caller does not know.
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const int diag = AskSocketTable(&id);
    if (diag < 0)
        return -1;
    alignas(nlmsghdr) char answer[4096];
    const ssize_t got = recv(diag, answer, sizeof answer, 0);
    close(diag);
    // An error answer when the connection is no longer in the table.
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    // The length is tested before the header is read, so a failed or short recv is never
    // interpreted.
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) || !NLMSG_OK(header, got) ||
        header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return -1;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    const long received = BytesOf(found, header->nlmsg_len - NLMSG_LENGTH(0));
    // Bytes still in the receive queue have arrived but were not read: 5000 received with 1200
    // queued gives 3800 taken.
    return found->idiag_state != kTcpEstablished || received < 0 ? -1
                                                                  : received - static_cast<long>(found->idiag_rqueue);
}

long TcpBytesReceived(pid_t pid, unsigned remotePort)
{
    // The kernel's table is matched to the process by inode. The list is read first, so a socket
    // opened after it is not counted.
    const std::set<unsigned long> own = SocketsOf(pid);
    const int diag = AskSocketTable(nullptr);
    if (diag < 0)
        return -1;
    // Stays -1 until a connection matches, so one that has received nothing yet gives 0. Two with
    // 300 and 200 bytes give 500.
    long total = -1;
    alignas(nlmsghdr) char answer[32768];
    // A dump may come in several datagrams of several messages each, and runs until its end mark.
    // A failed recv ends it too and keeps the sum so far.
    for (bool done = false; !done;) {
        const ssize_t got = recv(diag, answer, sizeof answer, 0);
        if (got <= 0)
            break;
        size_t left = static_cast<size_t>(got);
        for (const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(answer); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            if (ntohs(found->id.idiag_dport) != remotePort || own.count(found->idiag_inode) == 0)
                continue;
            const long bytes = BytesOf(found, h->nlmsg_len - NLMSG_LENGTH(0));
            if (bytes >= 0)
                total = (total < 0 ? 0 : total) + bytes;
        }
    }
    close(diag);
    return total;
}

} // namespace testsupport
