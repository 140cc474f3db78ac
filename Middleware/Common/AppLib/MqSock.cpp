#include "MqSock.h"

#include <czmq.h>

#include <atomic>

namespace {

std::atomic<MqBeforeCloseHook> gBeforeClose{nullptr};

} // namespace

void MqSetBeforeCloseHook(MqBeforeCloseHook hook)
{
    gBeforeClose.store(hook);
}

void MqCloseSock(zsock_t** sock)
{
    if (sock == nullptr || *sock == nullptr)
        return;
    if (MqBeforeCloseHook hook = gBeforeClose.load())
        hook(*sock);
    zsock_destroy(sock);
}

void MqSockCloser::operator()(zsock_t* sock) const
{
    MqCloseSock(&sock);
}

int64_t MqMaxMessageOf(int type)
{
    switch (type) {
    case ZMQ_PUB:
        return kMqPublisherMaxMessage;
    case ZMQ_SUB:
        return kMqSubscriberMaxMessage;
    case ZMQ_PUSH:
        return kMqSenderMaxMessage;
    default:
        return -1;
    }
}

zsock_t* MqNewSock(int type)
{
    const int64_t limit = MqMaxMessageOf(type);
    if (limit < 0)
        return nullptr;
    zsock_t* sock = zsock_new(type);
    if (sock == nullptr)
        return nullptr;
    // Applies to every connection made after this: set before bind/connect.
    if (zmq_setsockopt(zsock_resolve(sock), ZMQ_MAXMSGSIZE, &limit, sizeof limit) != 0)
        zsock_destroy(&sock);
    return sock;
}
