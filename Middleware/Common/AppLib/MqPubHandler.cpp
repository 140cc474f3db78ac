#include "MqPubHandler.h"

#include "MqEndpoint.h"
#include "MqPublishers.h"
#include "MqSock.h"

#include <czmq.h>

#include <cstring>
#include <string>

Logger* MqPubHandler::mpLogger = nullptr;
LogLevel_e MqPubHandler::mLogLevel = MsgLevel_Warn;

namespace {

// Binds sock, or a new PUB socket when sock is null, to endpoint. A socket
// created here is destroyed again when the bind fails; one passed in keeps
// its earlier endpoints.
MqSock_t* Bind(const std::string& endpoint, MqSock_t* sock)
{
    MqSock_t* created = nullptr;
    if (sock == nullptr) {
        created = cMqPublishers::NewSock();
        if (created == nullptr)
            return nullptr;
        sock = created;
    }
    if (zsock_bind(sock, "%s", endpoint.c_str()) == -1) {
        MqCloseSock(&created);
        return nullptr;
    }
    cMqPublishers::Touched(sock); // a bind takes the socket's pending commands
    return sock;
}

// libzmq delivers the parts of one message together or not at all; a PUB
// socket queues or drops a message whole, never waits.
bool SendFrames(void* handle, const char* topic, const MqBytes* frames, size_t count)
{
    if (zmq_send(handle, topic, std::strlen(topic), count != 0 ? ZMQ_SNDMORE : 0) < 0)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const int flags = i + 1 < count ? ZMQ_SNDMORE : 0;
        if (zmq_send(handle, frames[i].data, frames[i].size, flags) < 0)
            return false;
    }
    return true;
}

} // namespace

MqPubHandler::MqPubHandler()
{
    // CZMQ registers its shutdown with atexit on first use. Starting it here,
    // before the derived GetInstance registers its DeleteInstance, makes that
    // DeleteInstance run first, while the sockets can still be closed.
    zsys_init();
    mpLogger = Logger::GetInstance();
}

MqSock_t* MqPubHandler::BindMqOverIpc(const char* name, MqSock_t* sock)
{
    if (name == nullptr)
        return nullptr;
    return Bind(MqIpcEndpoint(name), sock);
}

MqSock_t* MqPubHandler::BindMqOverTcp(const char* address, uint32_t port, MqSock_t* sock)
{
    if (address == nullptr || port == 0)
        return nullptr;
    return Bind(MqTcpEndpoint(address, port), sock);
}

MqSock_t* MqPubHandler::BindMqOverUdp(const char*, uint32_t, MqSock_t*)
{
    return nullptr;
}

void MqPubHandler::DestroyMq(MqSock_t** sock)
{
    MqCloseSock(sock);
}

bool MqPubHandler::SendJson(MqSock_t* sock, const char* topic, const char* json)
{
    if (sock == nullptr || topic == nullptr || json == nullptr)
        return false;
    const bool sent = zstr_sendm(sock, topic) == 0 && zstr_send(sock, json) == 0;
    (void)cMqPublishers::ServeOnSend(sock);
    return sent;
}

bool MqPubHandler::SendUint32(MqSock_t* sock, const char* topic, uint32_t value)
{
    if (sock == nullptr || topic == nullptr)
        return false;
    const bool sent = zsock_send(sock, "s4", topic, value) == 0;
    (void)cMqPublishers::ServeOnSend(sock);
    return sent;
}

bool MqPubHandler::SendBinaryFrames(MqSock_t* sock, const char* topic, const MqBytes* frames, size_t count)
{
    if (sock == nullptr || topic == nullptr || (frames == nullptr && count != 0))
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (frames[i].data == nullptr && frames[i].size != 0)
            return false;
    }
    const bool sent = SendFrames(zsock_resolve(sock), topic, frames, count);
    (void)cMqPublishers::ServeOnSend(sock);
    return sent;
}
