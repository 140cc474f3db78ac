#pragma once
// The ZeroMQ wire protocol (ZMTP 3.0, NULL security) written by hand on one
// connected stream socket, as a socket of a given type: the handshake, and
// frames of any size and count, including those of a message that never
// ends, which libzmq's own sockets never send (they hold a message's frames
// until its last is given). The hostile peers of the tests are built on it
// (RawZmtpPublisher.h, RawZmtpSubscriber.h).
//
// Writes wait while the program does not read, for up to 20 s; a write
// that fails, or finds the program has ended its side of the connection,
// closes the connection. Use it from one thread.

#include "testsupport/Wait.h"

#include <string>
#include <sys/socket.h>
#include <vector>

namespace testsupport {

class cZmtpWire
{
public:
    // socketType: the type this end claims in its handshake ("PUB", "SUB").
    explicit cZmtpWire(const char* socketType) : mType(socketType) {}
    ~cZmtpWire() { Close(); }
    cZmtpWire(const cZmtpWire&) = delete;
    cZmtpWire& operator=(const cZmtpWire&) = delete;

    // A new stream socket for "tcp://<IPv4 address>:<port>" or
    // "ipc://<path>", and that address; -1 for another form.
    static int Socket(const std::string& endpoint, sockaddr_storage* address, socklen_t* length);

    // Takes a connected socket (closing the one before) and completes the
    // handshake within the timeout; false, with nothing open, otherwise.
    bool Start(int fd, Millis timeout);
    bool IsOpen() const { return mFd >= 0; }
    // The port of this end of a TCP connection; 0 without one.
    unsigned LocalPort() const;
    void Close();
    // Whether the other end has ended the connection on fd (or none is
    // open), without reading what it sent.
    static bool Ended(int fd);
    bool Ended() const { return Ended(mFd); }
    // Bytes the other end sent that wait unread; 0 without a connection.
    size_t Waiting() const;

    // Frames in order; with `more`, the last is marked "more" too, so the
    // message goes on with the next write.
    bool Write(const std::vector<std::string>& frames, bool more);
    // Messages of one frame each, in order, in one write: a peer that
    // sends without pause.
    bool WriteEach(const std::vector<std::string>& messages);
    // `count` frames of `bytes` bytes each, every one marked "more", written
    // many at a time; the number that went out before the connection ended
    // (`count` when all did).
    long WriteUnending(size_t bytes, long count);

private:
    bool WriteAll(const void* data, size_t size);
    bool ReadAll(void* data, size_t size, Millis timeout);

    std::string mType;
    int mFd = -1;
};

} // namespace testsupport
