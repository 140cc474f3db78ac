#pragma once
// A hostile subscriber that writes the ZeroMQ wire protocol (ZMTP 3.0, NULL
// security, socket type SUB) by hand to a publisher a program binds: it
// connects, and sends subscriptions, or the frames of a message that never
// ends, which libzmq's own sockets never send (ZmtpWire.h). It reads
// nothing the publisher sends.
//
// Use it from one thread.

#include "testsupport/Wait.h"
#include "testsupport/ZmtpWire.h"

#include <string>
#include <vector>

namespace testsupport {

class cRawZmtpSubscriber
{
public:
    cRawZmtpSubscriber() = default;
    cRawZmtpSubscriber(const cRawZmtpSubscriber&) = delete;
    cRawZmtpSubscriber& operator=(const cRawZmtpSubscriber&) = delete;

    // Connects to "tcp://<IPv4 address>:<port>" or "ipc://<path>" (closing
    // the connection before) and completes the handshake within the
    // timeout; false otherwise.
    bool Connect(const std::string& endpoint, Millis timeout);
    bool IsConnected() const { return mWire.IsOpen(); }
    // The port of this end of a TCP connection; 0 without one.
    unsigned LocalPort() const { return mWire.LocalPort(); }
    // Whether the publisher has ended the connection (or none is open).
    bool Ended() const { return mWire.Ended(); }
    // Bytes the publisher sent that wait unread.
    size_t Waiting() const { return mWire.Waiting(); }
    void Close() { mWire.Close(); }

    // Writes wait while the program does not read, for up to 20 s. They are
    // false, and the connection is closed, once the program has dropped it.

    // One subscription message per topic (libzmq's form: 1, then the topic).
    bool Subscribe(const std::vector<std::string>& topics);
    // `pairs` times a subscription to topic and its cancellation, in one
    // write.
    bool SubscribeAndCancel(const std::string& topic, int pairs);
    // `times` cancellations of topic (libzmq's form: 0, then the topic), in
    // one write.
    bool Cancel(const std::string& topic, int times);
    // One whole message of these frames.
    bool Send(const std::vector<std::string>& frames) { return mWire.Write(frames, false); }
    // `count` frames of `bytes` bytes each of a message that never ends; the
    // number that went out before the program dropped the connection.
    long SendUnending(size_t bytes, long count) { return mWire.WriteUnending(bytes, count); }

private:
    cZmtpWire mWire{"SUB"};
};

} // namespace testsupport
