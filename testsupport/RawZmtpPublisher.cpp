/*
 * Plays the publishing end of a ZMTP connection on a plain listening socket, TCP or Unix, and
 * leaves the protocol to mWire. Listen opens the socket once; Accept then takes one peer at a
 * time, and what is sent goes to that peer. Another Accept closes the current connection first,
 * while the listener stays open until destruction.
 */
#include "testsupport/RawZmtpPublisher.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

cRawZmtpPublisher::~cRawZmtpPublisher()
{
    mWire.Close();
    if (mListen >= 0)
        close(mListen);
    if (!mIpcPath.empty())
        unlink(mIpcPath.c_str());
}

bool cRawZmtpPublisher::Listen(const std::string& endpoint)
{
    if (mListen >= 0)
        return false;
    sockaddr_storage address;
    socklen_t length = 0;
    const int fd = cZmtpWire::Socket(endpoint, &address, &length);
    if (fd < 0)
        return false;
    const int on = 1;
    if ((address.ss_family == AF_INET && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    // Kept only once bind has succeeded, so the destructor unlinks no socket file that another
    // listener made.
    if (address.ss_family == AF_UNIX)
        mIpcPath = reinterpret_cast<sockaddr_un*>(&address)->sun_path;
    mListen = fd;
    return true;
}

bool cRawZmtpPublisher::Accept(Millis timeout)
{
    mWire.Close();
    if (mListen < 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up: 0.3 ms left still polls for 1 ms instead of counting as 0.
        const Millis left = std::chrono::ceil<Millis>(end - std::chrono::steady_clock::now());
        pollfd p{mListen, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        if (mWire.Start(accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC), left))
            return true;
        // The program ended that connection before its handshake (it drops
        // and makes its connections again while its memory stays past its
        // ceiling): the next one may be whole.
        mWire.Close();
    }
}

long cRawZmtpPublisher::SendUnending(const std::string& topic, size_t bytes, long count)
{
    // Without its topic frame the unending part is not started, and the count is 0.
    if (!SendMore({topic}))
        return 0;
    return mWire.WriteUnending(bytes, count);
}

} // namespace testsupport
