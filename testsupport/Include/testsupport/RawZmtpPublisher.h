#pragma once
// A hostile publisher that writes the ZeroMQ wire protocol (ZMTP 3.0, NULL
// security, socket type PUB) by hand on a listening socket where a program
// under test connects its SUB socket. libzmq's own sockets never send a
// message before its last frame is given (the frames wait unflushed in the
// sender), so a message whose frames never end, or frames of any size,
// need the wire written directly. The program's subscriptions are never
// read: its SUB socket filters what it takes by itself.
//
// One connection at a time: Accept takes the next one (the program's
// first, or the one it makes again after dropping the last). Use it from
// one thread.

#include "testsupport/Wait.h"
#include "testsupport/ZmtpWire.h"

#include <string>
#include <vector>

namespace testsupport {

class cRawZmtpPublisher
{
public:
    cRawZmtpPublisher() = default;
    ~cRawZmtpPublisher();
    cRawZmtpPublisher(const cRawZmtpPublisher&) = delete;
    cRawZmtpPublisher& operator=(const cRawZmtpPublisher&) = delete;

    // Listens on "tcp://<IPv4 address>:<port>" or "ipc://<path>"; false
    // when the endpoint cannot be bound (or is of another form).
    bool Listen(const std::string& endpoint);
    // Closes the current connection and, within the timeout, takes the next
    // one that completes the handshake (passing over those the program
    // ended before theirs); false when none did.
    bool Accept(Millis timeout);
    // Sends wait while the program does not read, for up to 20 s. They are
    // false, and the connection is closed, once the program has dropped it
    // (or there is none, or the wait ran out).

    // One whole message of these frames.
    bool Send(const std::vector<std::string>& frames) { return mWire.Write(frames, false); }
    // Frames of a message left open: every one marked "more".
    bool SendMore(const std::vector<std::string>& frames) { return mWire.Write(frames, true); }
    // The topic, then up to `count` frames of `bytes` bytes each, of a
    // message that never ends; the number of those frames that went out
    // before the program dropped the connection (`count` when it took all).
    long SendUnending(const std::string& topic, size_t bytes, long count);
    // More frames of the message SendUnending began, the same way.
    long SendMoreUnending(size_t bytes, long count) { return mWire.WriteUnending(bytes, count); }

private:
    int mListen = -1;
    cZmtpWire mWire{"PUB"};
    std::string mIpcPath; // removed again on destruction
};

} // namespace testsupport
