#pragma once
// Holds the handshakes of the program's publishers until the drop watch has
// judged their connections (MqPeerLedger.h). Private to the messaging core.
//
// libzmq asks the handler bound on inproc://zeromq.zap.01 of its context
// (ZAP) before it finishes the handshake of a connection to a socket that
// names a handshake domain, which the core's publishers do (MqSock.h); the
// connection carries nothing to its socket before the answer. The watch
// reads a connection's start from the publisher's monitor before libzmq can
// ask (the listener reports it as it accepts), so once the watch has read
// every monitor and judged every connection, each question waiting here is
// about a connection already served or already cut: the answer lets it on,
// and a cut one ends in its handshake without filing a subscription.
//
// Without this handler (another holds the address, or no watch runs)
// libzmq finishes handshakes unasked, and a refused connection may file
// what it sent before its cut.

#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;

class cMqHandshakeGate
{
public:
    cMqHandshakeGate() = default;
    ~cMqHandshakeGate();
    cMqHandshakeGate(const cMqHandshakeGate&) = delete;
    cMqHandshakeGate& operator=(const cMqHandshakeGate&) = delete;

    // Binds the handler, on the thread that then uses it; false when the
    // address is taken.
    bool Open();
    // The handler's socket, to poll; null when not open.
    zsock_t* Socket() const { return mpSock; }
    // Takes the questions waiting now, without waiting.
    void Take();
    // True while questions taken wait for an answer.
    bool Holding() const { return !mHeld.empty(); }
    // Answers every question taken: the handshake goes on.
    void Release();

private:
    struct Question
    {
        std::string route;   // the asking session, as the handler's socket names it
        std::string request; // its request's number
    };
    zsock_t* mpSock = nullptr;
    std::vector<Question> mHeld;
};
