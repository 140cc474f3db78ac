#include "testsupport/RawZmqSocket.h"

#include "MqSock.h"

#include <zmq.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// Never terminated: sockets may still close during static destruction.
void* Context()
{
    static void* ctx = zmq_ctx_new();
    return ctx;
}

} // namespace

cRawZmqSocket::cRawZmqSocket(int type) : mpSock(zmq_socket(Context(), type))
{
    const int linger = type == ZMQ_PUB || type == ZMQ_XPUB ? kMqCloseLingerMs : 0;
    if (mpSock != nullptr)
        zmq_setsockopt(mpSock, ZMQ_LINGER, &linger, sizeof(linger));
}

cRawZmqSocket::~cRawZmqSocket()
{
    if (mpSock != nullptr)
        zmq_close(mpSock);
}

bool cRawZmqSocket::Bind(const std::string& endpoint)
{
    if (mpSock == nullptr)
        return false;
    // zmq_close hands a listener to the context's I/O thread, which lets its
    // port go a moment later: a test that binds the port of the socket its
    // previous test closed may find it still taken on a loaded machine.
    // A port held elsewhere stays refused once the wait is over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (zmq_bind(mpSock, endpoint.c_str()) != 0) {
        if (zmq_errno() != EADDRINUSE || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool cRawZmqSocket::Connect(const std::string& endpoint)
{
    return mpSock != nullptr && zmq_connect(mpSock, endpoint.c_str()) == 0;
}

bool cRawZmqSocket::Subscribe(const std::string& prefix)
{
    return mpSock != nullptr &&
           zmq_setsockopt(mpSock, ZMQ_SUBSCRIBE, prefix.data(), prefix.size()) == 0;
}

bool cRawZmqSocket::Send(const std::vector<std::string>& frames)
{
    if (mpSock == nullptr)
        return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int flags = i + 1 < frames.size() ? ZMQ_SNDMORE : 0;
        if (zmq_send(mpSock, frames[i].data(), frames[i].size(), flags) < 0)
            return false;
    }
    return true;
}

bool cRawZmqSocket::SendMore(const std::vector<std::string>& frames)
{
    if (mpSock == nullptr)
        return false;
    for (const std::string& frame : frames) {
        if (zmq_send(mpSock, frame.data(), frame.size(), ZMQ_SNDMORE) < 0)
            return false;
    }
    return true;
}

std::vector<std::string> cRawZmqSocket::Recv(Millis timeout)
{
    std::vector<std::string> frames;
    if (mpSock == nullptr)
        return frames;
    zmq_pollitem_t item{mpSock, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, static_cast<long>(timeout.count())) <= 0)
        return frames;
    // The parts of a message arrive together: once the first is there, the
    // rest are too.
    int more = 1;
    while (more) {
        zmq_msg_t msg;
        zmq_msg_init(&msg);
        if (zmq_msg_recv(&msg, mpSock, 0) < 0) {
            zmq_msg_close(&msg);
            break;
        }
        frames.emplace_back(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
        more = zmq_msg_more(&msg);
        zmq_msg_close(&msg);
    }
    return frames;
}

} // namespace testsupport
