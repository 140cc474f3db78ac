/*
 * Speaks enough of ZMTP 3.0 on a bare stream socket to act as a peer of a libzmq program, with
 * control over the single frames. Socket makes the descriptor and fills in the address to use with
 * it; Start takes over a connected descriptor and does the NULL handshake, after which the write
 * methods can send. They put a header before each payload and pass the bytes to WriteAll. A failed
 * handshake or write closes the descriptor, and later writes then send nothing.
 */
#include "testsupport/ZmtpWire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Frame flags of ZMTP 3.0.
constexpr uint8_t kMore = 0x01;
constexpr uint8_t kLong = 0x02;
constexpr uint8_t kCommand = 0x04;

// How long a write waits while the program does not read.
constexpr Millis kWriteWait{20000};

// What one batch of WriteUnending writes at most.
constexpr size_t kBatchBytes = 256 * 1024;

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
std::string Ready(const std::string& type)
{
    std::string body = "\x05READY";
    body += '\x0B';
    body += "Socket-Type";
    // The value's length is four bytes, high byte first: "SUB" gives 0 0 0 3. The explicit 3 is
    // needed because a plain literal would end at its first zero.
    body += std::string("\0\0\0", 3);
    body += char(type.size());
    body += type;
    // A short frame, whose one length byte holds up to 255. For "SUB" the body has 25 bytes, so
    // the frame starts with 0x04 0x19.
    return std::string(1, char(kCommand)) + char(body.size()) + body;
}

std::string Header(size_t size, bool more)
{
    // 255 is the last size that fits the short form. A final frame of 255 bytes gets 00 FF; one of
    // 256 gets 02 and the eight bytes 00 00 00 00 00 00 01 00.
    std::string header(1, char((more ? kMore : 0) | (size > 255 ? kLong : 0)));
    if (size > 255) {
        for (int shift = 56; shift >= 0; shift -= 8)
            header += char((uint64_t(size) >> shift) & 0xFF);
    } else {
        header += char(size);
    }
    return header;
}

int Remaining(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<Millis>(end - std::chrono::steady_clock::now()).count();
    // Never negative, since poll would take that as waiting without limit.
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

int cZmtpWire::Socket(const std::string& endpoint, sockaddr_storage* address, socklen_t* length)
{
    *address = sockaddr_storage{};
    if (endpoint.rfind("tcp://", 0) == 0) {
        const std::string rest = endpoint.substr(6);
        const size_t colon = rest.rfind(':');
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(address);
        in->sin_family = AF_INET;
        // inet_pton takes numeric IPv4 addresses only, so a host name is refused here with -1.
        if (colon == std::string::npos || inet_pton(AF_INET, rest.substr(0, colon).c_str(), &in->sin_addr) != 1)
            return -1;
        in->sin_port = htons(static_cast<uint16_t>(std::stoul(rest.substr(colon + 1))));
        *length = sizeof *in;
        return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    if (endpoint.rfind("ipc://", 0) == 0) {
        const std::string path = endpoint.substr(6);
        sockaddr_un* un = reinterpret_cast<sockaddr_un*>(address);
        un->sun_family = AF_UNIX;
        // Leaves room for the closing zero, which the cleared address already holds.
        if (path.size() >= sizeof un->sun_path)
            return -1;
        std::memcpy(un->sun_path, path.c_str(), path.size());
        *length = sizeof *un;
        return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    return -1;
}

void cZmtpWire::Close()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

unsigned cZmtpWire::LocalPort() const
{
    sockaddr_storage self{};
    socklen_t size = sizeof self;
    // A Unix socket has no port, so it gives 0 just as a closed one does.
    if (mFd < 0 || getsockname(mFd, reinterpret_cast<sockaddr*>(&self), &size) != 0 || self.ss_family != AF_INET)
        return 0;
    return ntohs(reinterpret_cast<const sockaddr_in*>(&self)->sin_port);
}

bool cZmtpWire::Ended(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    // The zero timeout makes this a look without waiting. POLLRDHUP shows the peer's shutdown even
    // while bytes are still unread, and a negative descriptor counts as ended.
    return fd < 0 || (poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0);
}

size_t cZmtpWire::Waiting() const
{
    int bytes = 0;
    return mFd >= 0 && ioctl(mFd, FIONREAD, &bytes) == 0 && bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

bool cZmtpWire::Start(int fd, Millis timeout)
{
    Close();
    mFd = fd;
    // One deadline for all the reads: of 1000 ms, a greeting that took 300 leaves 700 for the
    // rest. The writes have their own limit, kWriteWait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    const std::string greeting = Greeting();
    char theirs[64];
    const std::string ready = Ready(mType);
    bool ok = mFd >= 0 && WriteAll(greeting.data(), greeting.size()) &&
              ReadAll(theirs, sizeof theirs, Millis(Remaining(end))) && WriteAll(ready.data(), ready.size());
    // The program's READY: a command frame, short or long.
    uint8_t flags = 0;
    ok = ok && ReadAll(&flags, 1, Millis(Remaining(end))) && (flags & kCommand) != 0;
    uint64_t size = 0;
    if (ok && (flags & kLong)) {
        uint8_t bytes[8];
        ok = ReadAll(bytes, 8, Millis(Remaining(end)));
        for (uint8_t b : bytes)
            size = size << 8 | b;
    } else if (ok) {
        uint8_t small = 0;
        ok = ReadAll(&small, 1, Millis(Remaining(end)));
        size = small;
    }
    // The size comes from the peer, so it is checked before memory is taken for it. The body is
    // read just to clear it from the stream, so that the next read starts at a frame.
    std::string body(ok && size <= 4096 ? size : 0, '\0');
    ok = ok && size <= 4096 && ReadAll(&body[0], body.size(), Millis(Remaining(end)));
    if (!ok)
        Close();
    return ok;
}

bool cZmtpWire::Write(const std::vector<std::string>& frames, bool more)
{
    if (mFd < 0)
        return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string& frame = frames[i];
        // Write({"a", "b"}, false) sends 01 01 a 00 01 b. With more set, the last frame is flagged
        // too and a later call can continue the message.
        const std::string header = Header(frame.size(), more || i + 1 < frames.size());
        if (!WriteAll(header.data(), header.size()) || !WriteAll(frame.data(), frame.size()))
            return false;
    }
    return true;
}

bool cZmtpWire::WriteEach(const std::vector<std::string>& messages)
{
    std::string batch;
    // Each string becomes a message of one frame; joining them avoids a send for every header and
    // payload.
    for (const std::string& message : messages)
        batch += Header(message.size(), false) + message;
    return mFd >= 0 && WriteAll(batch.data(), batch.size());
}

long cZmtpWire::WriteUnending(size_t bytes, long count)
{
    const std::string one = Header(bytes, true) + std::string(bytes, 'x');
    // With bytes = 1000 a frame takes 9 + 1000 and a batch holds 262144 / 1009 = 259, so a count
    // of 600 goes out as 259, 259 and 82. A frame larger than the batch limit goes alone.
    const long perBatch = static_cast<long>(std::max<size_t>(1, kBatchBytes / one.size()));
    std::string batch;
    for (long i = 0; i < perBatch; ++i)
        batch += one;
    long sent = 0;
    while (sent < count && mFd >= 0) {
        const long frames = std::min(perBatch, count - sent);
        // A batch that fails part-way is not counted, so the result may be lower than the number
        // of frames that left.
        if (!WriteAll(batch.data(), static_cast<size_t>(frames) * one.size()))
            break;
        sent += frames;
    }
    return sent;
}

bool cZmtpWire::WriteAll(const void* data, size_t size)
{
    // A program that dropped the connection shuts it down beneath libzmq:
    // its end may then keep a closed window for a minute, so a blocking
    // write would wait out its limit. Its FIN says the drop at once.
    const auto end = std::chrono::steady_clock::now() + kWriteWait;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        pollfd p{mFd, POLLOUT | POLLRDHUP, 0};
        const int ready = poll(&p, 1, Remaining(end));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            Close();
            return false;
        }
        // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would end
        // the test process. MSG_DONTWAIT takes what fits and returns, so that waiting happens in
        // poll, under the deadline.
        const ssize_t n = send(mFd, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            Close();
            return false;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Unlike WriteAll this leaves the socket open on failure; Start does the closing.
bool cZmtpWire::ReadAll(void* data, size_t size, Millis timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    char* at = static_cast<char*>(data);
    while (size > 0) {
        pollfd p{mFd, POLLIN, 0};
        if (poll(&p, 1, Remaining(end)) <= 0)
            return false;
        const ssize_t n = recv(mFd, at, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed before all of size had come.
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace testsupport
