#pragma once
// A libzmq socket used directly (zmq.h) as the peer of the code under test:
// independent of CZMQ and of the library's own wrappers, so a test checks the
// wire form against plain libzmq. All such sockets share one libzmq context
// of their own, never ended, so closing never waits. Linger is 0 (what was
// not sent is dropped at once), except for a publisher: libzmq 4.3.4 aborts
// the process when a publisher closed without a linger is half-way through
// writing a message of several frames and its subscriber leaves before the
// close is through, as a test's subscriber does when the test ends. A
// publisher lingers like the library's own sockets (kMqCloseLingerMs).
//
// Not thread-safe, like any ZeroMQ socket: use it from one thread at a time.

#include "testsupport/Wait.h"

#include <string>
#include <vector>

namespace testsupport {

class cRawZmqSocket
{
public:
    explicit cRawZmqSocket(int type); // ZMQ_PUB, ZMQ_PULL, ...
    ~cRawZmqSocket();
    cRawZmqSocket(const cRawZmqSocket&) = delete;
    cRawZmqSocket& operator=(const cRawZmqSocket&) = delete;

    void* Handle() const { return mpSock; } // for zmq_setsockopt and zmq_poll
    // Waits up to 5 s for a port that a socket of this context closed just
    // before still holds; false at once for any other failure.
    bool Bind(const std::string& endpoint);
    bool Connect(const std::string& endpoint);
    bool Subscribe(const std::string& prefix); // SUB sockets
    // One message of these frames, in order (binary-safe).
    bool Send(const std::vector<std::string>& frames);
    // Frames of a message left open, every one marked "more": the next Send
    // or SendMore goes on with the same message (a hostile peer's message
    // that never ends).
    bool SendMore(const std::vector<std::string>& frames);
    // The frames of one whole message within the timeout; empty when none came.
    std::vector<std::string> Recv(Millis timeout);

private:
    void* mpSock = nullptr;
};

} // namespace testsupport
