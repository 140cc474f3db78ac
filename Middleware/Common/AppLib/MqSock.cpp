/*
 * Creates, limits, connects and closes the program's ZeroMQ sockets, and finds the inode behind a
 * socket descriptor. A socket from MqNewSock starts with the limits of its type; MqSetQueueLimit
 * then sets its receive queue, and MqConnect sets the frame limit for the writer its endpoint
 * names just before connecting. MqCloseSock runs the hooks of a process-wide table before it
 * destroys the socket.
 */
#include "MqSock.h"

#include "MqNames.h"

#include <czmq.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A slot goes from null to a hook once and is not cleared here, so atomics do in place of a lock.
std::atomic<MqBeforeCloseHook> gBeforeClose[kMqCloseHooks];

} // namespace

// Adding the same hook again succeeds without a second slot; false means a null hook or a table
// full of others.
bool MqAddBeforeCloseHook(MqBeforeCloseHook hook)
{
    if (hook == nullptr)
        return false;
    for (std::atomic<MqBeforeCloseHook>& slot : gBeforeClose) {
        MqBeforeCloseHook expected = nullptr;
        // A failed exchange writes the slot's present hook into expected, so the second test
        // recognises a hook already there. That is why expected starts as null for each slot.
        if (slot.compare_exchange_strong(expected, hook) || expected == hook)
            return true;
    }
    return false;
}

void MqCloseSock(zsock_t** sock)
{
    if (sock == nullptr || *sock == nullptr)
        return;
    // Hooks run in slot order while the socket is still open; zsock_destroy then nulls the
    // caller's pointer, so closing twice does no harm.
    for (std::atomic<MqBeforeCloseHook>& slot : gBeforeClose) {
        if (MqBeforeCloseHook hook = slot.load())
            hook(*sock);
    }
    zsock_destroy(sock);
}

void MqSockCloser::operator()(zsock_t* sock) const
{
    MqCloseSock(&sock);
}

namespace {

// The text after the last `separator` of endpoint, or empty.
std::string LastPart(const std::string& endpoint, char separator)
{
    const size_t at = endpoint.rfind(separator);
    return at == std::string::npos ? std::string() : endpoint.substr(at + 1);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // With position 0, rfind can match only at the start and does not scan the rest.
    return text.rfind(prefix, 0) == 0;
}

// A SUB connection's limits by the writer its endpoint names.
MqLimits SubscriberLimitsOf(const char* endpoint)
{
    using namespace mqnames;
    // MqNewSock asks with no endpoint, so a new SUB socket has the document limits until it is
    // connected.
    if (endpoint == nullptr)
        return kMqDocumentLimits;
    const std::string text(endpoint);
    if (StartsWith(text, "ipc://")) {
        const std::string name = LastPart(text, '/');
        if (name == kAppServer)
            return kMqAppServerLimits;
        if (name == kDlbMetadataPub)
            return kMqDolbyDecoderLimits;
        return kMqDocumentLimits;
    }
    if (StartsWith(text, "tcp://")) {
        const std::string port = LastPart(text, ':');
        if (port == std::to_string(kAppServerPort))
            return kMqAppServerLimits;
        if (port == std::to_string(kDolbyMetadataPort) || port == std::to_string(kDolbyPersonalizationPort))
            return kMqDolbyDecoderLimits;
    }
    return kMqDocumentLimits;
}

bool SetInt64(zsock_t* sock, int option, int64_t value)
{
    // libzmq checks the size of an option's value: ZMQ_MAXMSGSIZE takes an int64_t, while the
    // options set through SetInt take an int.
    return zmq_setsockopt(zsock_resolve(sock), option, &value, sizeof value) == 0;
}

bool SetInt(zsock_t* sock, int option, int value)
{
    return zmq_setsockopt(zsock_resolve(sock), option, &value, sizeof value) == 0;
}

} // namespace

MqLimits MqLimitsOf(int type, const char* endpoint)
{
    switch (type) {
    case ZMQ_PUB:
    case ZMQ_XPUB:
        return kMqPublisherLimits;
    case ZMQ_SUB:
        return SubscriberLimitsOf(endpoint);
    case ZMQ_PUSH:
        return kMqSenderLimits;
    default:
        // MqNewSock takes the negative frame limit as a type it does not make.
        return MqLimits{-1, -1};
    }
}

int64_t MqMaxMessageOf(int type, const char* endpoint)
{
    return MqLimitsOf(type, endpoint).maxFrame;
}

zsock_t* MqNewSock(int type)
{
    const MqLimits limits = MqLimitsOf(type, nullptr);
    if (limits.maxFrame < 0)
        return nullptr;
    zsock_t* sock = zsock_new(type);
    if (sock == nullptr)
        return nullptr;
    // On failure zsock_destroy nulls sock, which the test for ZMQ_XPUB below relies on.
    if (!SetInt64(sock, ZMQ_MAXMSGSIZE, limits.maxFrame) || !SetInt(sock, ZMQ_RCVHWM, limits.receiveHwm) ||
        !SetInt(sock, ZMQ_LINGER, kMqCloseLingerMs))
        zsock_destroy(&sock);
    // Every subscription and unsubscription, with the connection it came
    // from, for the owner's count per connection (MqPublishers.h).
    if (sock != nullptr && type == ZMQ_XPUB &&
        !(SetInt(sock, ZMQ_XPUB_VERBOSER, 1) && SetInt(sock, ZMQ_SNDHWM, kMqPublisherSendHwm) &&
          SetInt(sock, ZMQ_HANDSHAKE_IVL, kMqHandshakeLimitMs) && SetInt(sock, ZMQ_BACKLOG, kMqListenBacklog) &&
          zmq_setsockopt(zsock_resolve(sock), ZMQ_ZAP_DOMAIN, kMqHandshakeDomain, std::strlen(kMqHandshakeDomain)) ==
              0))
        zsock_destroy(&sock);
    return sock;
}

int MqSetQueueLimit(zsock_t* sock, const char* endpoint, int receiveHwm)
{
    if (sock == nullptr || endpoint == nullptr)
        return -1;
    // A negative receiveHwm picks the limit of the endpoint's writer; 0 is passed on, and libzmq
    // takes it as no limit.
    const int limit = receiveHwm >= 0 ? receiveHwm : MqLimitsOf(zsock_type(sock), endpoint).receiveHwm;
    return SetInt(sock, ZMQ_RCVHWM, limit) ? 0 : -1;
}

int MqConnect(zsock_t* sock, const char* endpoint)
{
    if (sock == nullptr || endpoint == nullptr)
        return -1;
    // The connection made next takes it; the others keep their own.
    if (!SetInt64(sock, ZMQ_MAXMSGSIZE, MqLimitsOf(zsock_type(sock), endpoint).maxFrame))
        return -1;
    // zsock_connect takes a printf format, so the endpoint goes in as an argument and a '%' in it
    // stays as it is.
    return zsock_connect(sock, "%s", endpoint);
}

bool MqSocketInode(int fd, ino_t* inode)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    *inode = st.st_ino;
    return true;
}

// Reads the number from a link such as "socket:[12345]", giving 12345; *inode is left alone on
// failure.
bool MqSocketLinkInode(const char* link, ino_t* inode)
{
    constexpr const char* kPrefix = "socket:[";
    const size_t prefix = std::strlen(kPrefix);
    if (std::strncmp(link, kPrefix, prefix) != 0)
        return false;
    char* end = nullptr;
    // strtoull reports an overflow through errno and does not clear it on success, so an older
    // error would be mistaken for one.
    errno = 0;
    const unsigned long long value = std::strtoull(link + prefix, &end, 10);
    if (errno != 0 || end == link + prefix || *end != ']')
        return false;
    *inode = static_cast<ino_t>(value);
    return true;
}

bool MqSocketInodeByLink(int fd, ino_t* inode)
{
    if (fd < 0)
        return false;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // The longest link wanted, "socket:[" with 20 digits and "]", is 29 bytes. readlink adds no
    // terminator, hence the byte kept back for it.
    char link[64];
    const ssize_t size = readlink(path.c_str(), link, sizeof link - 1);
    if (size <= 0)
        return false;
    link[size] = '\0';
    return MqSocketLinkInode(link, inode);
}
