/*
 * Plays the subscribing end of a ZMTP connection on a plain socket. Subscriptions and
 * cancellations are written by hand as messages of a byte 1 or 0 followed by the topic. Connect
 * comes first, since it starts the mWire that the writes go through.
 */
#include "testsupport/RawZmtpSubscriber.h"

#include <algorithm>
#include <chrono>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

bool cRawZmtpSubscriber::Connect(const std::string& endpoint, Millis timeout)
{
    mWire.Close();
    sockaddr_storage address;
    socklen_t length = 0;
    const int fd = cZmtpWire::Socket(endpoint, &address, &length);
    if (fd < 0)
        return false;
    // The connect itself within the timeout too: a port whose publisher
    // takes no new connection drops the SYN, and the kernel would retry it
    // for minutes.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    // 1500 ms becomes 1 s and 500000 us, as tv_usec must stay below a million.
    timeval limit{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    const timeval none{};
    // On Linux the send timeout bounds connect as well. The zero timeval afterwards lifts it, or
    // later writes would fail under the same limit.
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0) {
        close(fd);
        return false;
    }
    return mWire.Start(fd, timeout);
}

bool cRawZmtpSubscriber::Subscribe(const std::vector<std::string>& topics)
{
    for (const std::string& topic : topics) {
        if (!mWire.Write({std::string(1, '\x01') + topic}, false))
            return false;
    }
    return true;
}

bool cRawZmtpSubscriber::SubscribeAndCancel(const std::string& topic, int pairs)
{
    std::vector<std::string> messages;
    for (int i = 0; i < pairs; ++i) {
        messages.push_back(std::string(1, '\x01') + topic);
        messages.push_back(std::string(1, '\x00') + topic);
    }
    return mWire.WriteEach(messages);
}

bool cRawZmtpSubscriber::Cancel(const std::string& topic, int times)
{
    // Built by count, because a "\x00" literal would be read as an empty string.
    const std::string cancellation = std::string(1, '\x00') + topic;
    // A negative count is taken as 0; cast to size_t it would ask for a huge vector.
    return mWire.WriteEach(std::vector<std::string>(static_cast<size_t>(std::max(0, times)), cancellation));
}

} // namespace testsupport
