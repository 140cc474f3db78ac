#include "testsupport/RawZmtpPublisher.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Frame flags of ZMTP 3.0.
constexpr uint8_t kMore = 0x01;
constexpr uint8_t kLong = 0x02;
constexpr uint8_t kCommand = 0x04;

// Signature, version 3.0, mechanism "NULL", not a server, filler: 64 bytes.
std::string Greeting()
{
    std::string g(64, '\0');
    g[0] = '\xFF';
    g[9] = '\x7F';
    g[10] = 3;
    g[11] = 0;
    std::memcpy(&g[12], "NULL", 4);
    return g;
}

// The READY command with the socket type.
std::string Ready()
{
    std::string body = "\x05READY";
    body += '\x0B';
    body += "Socket-Type";
    body += std::string("\0\0\0\x03", 4);
    body += "PUB";
    return std::string(1, char(kCommand)) + char(body.size()) + body;
}

int Remaining(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<Millis>(end - std::chrono::steady_clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

cRawZmtpPublisher::~cRawZmtpPublisher()
{
    CloseConnection();
    if (mListen >= 0)
        close(mListen);
    if (!mIpcPath.empty())
        unlink(mIpcPath.c_str());
}

bool cRawZmtpPublisher::Listen(const std::string& endpoint)
{
    if (mListen >= 0)
        return false;
    int fd = -1;
    if (endpoint.rfind("tcp://", 0) == 0) {
        const std::string rest = endpoint.substr(6);
        const size_t colon = rest.rfind(':');
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (colon == std::string::npos || inet_pton(AF_INET, rest.substr(0, colon).c_str(), &addr.sin_addr) != 1)
            return false;
        addr.sin_port = htons(static_cast<uint16_t>(std::stoul(rest.substr(colon + 1))));
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (fd >= 0)
                close(fd);
            return false;
        }
    } else if (endpoint.rfind("ipc://", 0) == 0) {
        const std::string path = endpoint.substr(6);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size());
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        mIpcPath = path;
    } else {
        return false;
    }
    if (listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    mListen = fd;
    return true;
}

void cRawZmtpPublisher::CloseConnection()
{
    if (mConn >= 0)
        close(mConn);
    mConn = -1;
}

bool cRawZmtpPublisher::Accept(Millis timeout)
{
    CloseConnection();
    if (mListen < 0)
        return false;
    pollfd p{mListen, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    mConn = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    const timeval wait{20, 0};
    if (mConn < 0 || setsockopt(mConn, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0 || !Handshake(timeout)) {
        CloseConnection();
        return false;
    }
    return true;
}

bool cRawZmtpPublisher::Handshake(Millis timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    const std::string greeting = Greeting();
    char theirs[64];
    if (!WriteAll(greeting.data(), greeting.size()) || !ReadAll(theirs, sizeof theirs, Millis(Remaining(end))))
        return false;
    const std::string ready = Ready();
    if (!WriteAll(ready.data(), ready.size()))
        return false;
    // The program's READY: a command frame, short or long.
    uint8_t flags = 0;
    if (!ReadAll(&flags, 1, Millis(Remaining(end))) || (flags & kCommand) == 0)
        return false;
    uint64_t size = 0;
    if (flags & kLong) {
        uint8_t bytes[8];
        if (!ReadAll(bytes, 8, Millis(Remaining(end))))
            return false;
        for (uint8_t b : bytes)
            size = size << 8 | b;
    } else {
        uint8_t small = 0;
        if (!ReadAll(&small, 1, Millis(Remaining(end))))
            return false;
        size = small;
    }
    if (size > 4096)
        return false;
    std::string body(size, '\0');
    return ReadAll(&body[0], body.size(), Millis(Remaining(end)));
}

bool cRawZmtpPublisher::Write(const std::vector<std::string>& frames, bool more)
{
    if (mConn < 0)
        return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string& frame = frames[i];
        const bool marked = more || i + 1 < frames.size();
        std::string header(1, char((marked ? kMore : 0) | (frame.size() > 255 ? kLong : 0)));
        if (frame.size() > 255) {
            for (int shift = 56; shift >= 0; shift -= 8)
                header += char((uint64_t(frame.size()) >> shift) & 0xFF);
        } else {
            header += char(frame.size());
        }
        if (!WriteAll(header.data(), header.size()) || !WriteAll(frame.data(), frame.size()))
            return false;
    }
    return true;
}

int cRawZmtpPublisher::SendUnending(const std::string& topic, size_t bytes, int count)
{
    if (!SendMore({topic}))
        return 0;
    const std::vector<std::string> frame{std::string(bytes, 'x')};
    int sent = 0;
    while (sent < count && SendMore(frame))
        ++sent;
    return sent;
}

bool cRawZmtpPublisher::WriteAll(const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(mConn, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            CloseConnection();
            return false;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool cRawZmtpPublisher::ReadAll(void* data, size_t size, Millis timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    char* at = static_cast<char*>(data);
    while (size > 0) {
        pollfd p{mConn, POLLIN, 0};
        if (poll(&p, 1, Remaining(end)) <= 0)
            return false;
        const ssize_t n = recv(mConn, at, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace testsupport
