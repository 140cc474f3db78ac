#include "MqHandshakeGate.h"

#include <czmq.h>

namespace {

constexpr const char* kHandlerEndpoint = "inproc://zeromq.zap.01";
// A question's frames: the asking session (the handler's socket puts it
// first), an empty delimiter, the version, the request's number, the
// domain, the address, the identity and the mechanism (and credentials for
// mechanisms the unit does not use). The answer names the request.
constexpr size_t kRequestFrame = 3;
constexpr size_t kAddressFrame = 5;

// All the frames of the next message, without waiting; empty when none.
std::vector<std::string> NextMessage(void* handle)
{
    std::vector<std::string> frames;
    int more = 1;
    while (more != 0) {
        zmq_msg_t msg;
        zmq_msg_init(&msg);
        if (zmq_msg_recv(&msg, handle, frames.empty() ? ZMQ_DONTWAIT : 0) < 0) {
            zmq_msg_close(&msg);
            break;
        }
        frames.emplace_back(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
        more = zmq_msg_more(&msg);
        zmq_msg_close(&msg);
    }
    return frames;
}

bool SendFrame(void* handle, const std::string& frame, bool more)
{
    return zmq_send(handle, frame.data(), frame.size(), more ? ZMQ_SNDMORE : 0) >= 0;
}

} // namespace

cMqHandshakeGate::~cMqHandshakeGate()
{
    if (mpSock == nullptr)
        return;
    // At once: a new gate may bind the address as soon as this one goes
    // (libzmq frees a closed socket's address only later).
    (void)zmq_unbind(zsock_resolve(mpSock), kHandlerEndpoint);
    zsock_destroy(&mpSock);
}

bool cMqHandshakeGate::Open()
{
    if (mpSock != nullptr)
        return true;
    mpSock = zsock_new(ZMQ_ROUTER);
    if (mpSock == nullptr)
        return false;
    zsock_set_linger(mpSock, 0);
    if (zsock_bind(mpSock, "%s", kHandlerEndpoint) != 0) {
        zsock_destroy(&mpSock);
        return false;
    }
    return true;
}

void cMqHandshakeGate::Take()
{
    if (mpSock == nullptr)
        return;
    void* handle = zsock_resolve(mpSock);
    for (std::vector<std::string> frames; !(frames = NextMessage(handle)).empty();) {
        if (frames.size() > kAddressFrame)
            mHeld.push_back(Question{frames[0], frames[kRequestFrame], frames[kAddressFrame], kNoHorizon});
    }
}

bool cMqHandshakeGate::Unsettled() const
{
    for (const Question& q : mHeld) {
        if (q.horizon == kNoHorizon)
            return true;
    }
    return false;
}

void cMqHandshakeGate::SetHorizon(uint64_t started)
{
    for (Question& q : mHeld) {
        if (q.horizon == kNoHorizon)
            q.horizon = started;
    }
}

void cMqHandshakeGate::Release(const std::function<bool(const std::string& lane, uint64_t horizon)>& judged)
{
    void* handle = mpSock != nullptr ? zsock_resolve(mpSock) : nullptr;
    for (auto it = mHeld.begin(); it != mHeld.end();) {
        if (it->horizon == kNoHorizon || !judged(it->lane, it->horizon)) {
            ++it;
            continue;
        }
        // A session that has gone meanwhile drops its answer unread.
        (void)(SendFrame(handle, it->route, true) && SendFrame(handle, "", true) &&
               SendFrame(handle, "1.0", true) && SendFrame(handle, it->request, true) &&
               SendFrame(handle, "200", true) && SendFrame(handle, "OK", true) && SendFrame(handle, "", true) &&
               SendFrame(handle, "", false));
        it = mHeld.erase(it);
    }
}
