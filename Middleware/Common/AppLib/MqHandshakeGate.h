#pragma once
// Holds the handshakes of the program's publishers until the drop watch has
// judged their connections (MqPeerLedger.h). Private to the messaging core.
//
// libzmq asks the handler bound on inproc://zeromq.zap.01 of its context
// (ZAP) before it finishes the handshake of a connection to a socket that
// names a handshake domain, which the core's publishers do (MqSock.h); the
// connection carries nothing to its socket before the answer. A question
// does not say which connection it is about, but libzmq reports each
// connection's start on the publisher's monitor before it can ask (the
// listener reports it as it accepts). So once the watch has read every
// monitor after a question came, the question's connection is among those
// started so far: its horizon, in the watch's count of connections started.
// Once every connection up to the horizon is judged, the question is about
// one already served or already cut: the answer lets it on, and a cut one
// ends in its handshake without filing a subscription. Connections that
// start later, however many, hold no earlier question back, and the caller
// may let those of another peer address (a question's lane) hold none back
// either (MqAdmission.h).
//
// Without this handler (another holds the address, or no watch runs)
// libzmq finishes handshakes unasked, and a refused connection may file
// what it sent before its cut.

#include <cstdint>
#include <functional>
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
    // True while questions taken wait for an answer; Unsettled while one of
    // them has no horizon yet.
    bool Holding() const { return !mHeld.empty(); }
    size_t Held() const { return mHeld.size(); }
    bool Unsettled() const;
    // Every monitor was read to its end, `started` connections having
    // started so far: the questions taken before have their horizon.
    void SetHorizon(uint64_t started);
    // Answers the questions for which judged(lane, horizon) says every
    // connection of the question's lane up to its horizon was judged: their
    // handshakes go on. The lane is the peer's address as libzmq names it
    // in the question.
    void Release(const std::function<bool(const std::string& lane, uint64_t horizon)>& judged);

private:
    static constexpr uint64_t kNoHorizon = UINT64_MAX;
    struct Question
    {
        std::string route;   // the asking session, as the handler's socket names it
        std::string request; // its request's number
        std::string lane;    // the peer's address
        uint64_t horizon;
    };
    zsock_t* mpSock = nullptr;
    std::vector<Question> mHeld;
};
