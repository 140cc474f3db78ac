/*
 * Binds one PUB socket through MqPubHandler and sends on it straight from the calling function.
 * Both InitSocket overloads close the held socket, bind a new one and hand the result to Adopt,
 * which stores it even when it is null. That null is the unbound state: PublishBinary and
 * sltZmqPublish return early on it, while GetSocketAddr treats it as a programming error.
 */
#include "ZmqQtPublisher.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqPubHandler.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The port of a TCP endpoint text; 0 for anything but a decimal 1..65535.
uint32_t PortOf(const char* text)
{
    // strtoul would skip leading blanks and accept a sign, so " 80", "+80" and "-1" are turned
    // away here by their first character.
    if (text == nullptr || *text < '0' || *text > '9')
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long port = strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || port > 65535)
        return 0;
    return static_cast<uint32_t>(port);
}

} // namespace

cZmqQtPublisher::cZmqQtPublisher(QObject* parent) : QObject(parent) {}

cZmqQtPublisher::~cZmqQtPublisher()
{
    MqPubHandler::DestroyMq(&pPubSock);
}

void cZmqQtPublisher::InitSocket(const char* name)
{
    // The old socket goes before the new bind, so the same endpoint can be bound again; after a
    // failed bind there is no earlier socket to fall back on.
    MqPubHandler::DestroyMq(&pPubSock);
    Adopt(MqPubHandler::BindMqOverIpc(name, nullptr));
}

void cZmqQtPublisher::InitSocket(const char* ip, const char* port)
{
    MqPubHandler::DestroyMq(&pPubSock);
    Adopt(MqPubHandler::BindMqOverTcp(ip != nullptr ? ip : "0.0.0.0", PortOf(port), nullptr));
}

void cZmqQtPublisher::Adopt(zsock_t* sock)
{
    pPubSock = sock;
    if (pPubSock == nullptr)
        FpZevError("Failed to bind socket in ZmqQtPublisher.");
}

zsock_t* cZmqQtPublisher::GetSocketAddr() const
{
    FpRequire(pPubSock != nullptr, "cZmqQtPublisher::GetSocketAddr");
    return pPubSock;
}

bool cZmqQtPublisher::PublishBinary(const char* topic, const void* data, size_t size)
{
    if (pPubSock == nullptr)
        return false;
    const MqBytes frame{data, size};
    return MqPubHandler::SendBinaryFrames(pPubSock, topic, &frame, 1);
}

void cZmqQtPublisher::PublishTo(cZmqQtPublisher* pub, const char* topic, const std::string& text,
                                const char* caller)
{
    FpRequire(pub != nullptr, caller);
    pub->sltZmqPublish(topic, text.c_str());
}

void cZmqQtPublisher::sltZmqPublish(const char* pTopic, const char* pJson)
{
    if (pPubSock == nullptr)
        return;
    if (!MqPubHandler::SendJson(pPubSock, pTopic, pJson))
        FP_CONSOLE_LIMITED(FpZevError, "sending %s with message \n%s\n",
                           pTopic != nullptr ? LogShownText(pTopic).c_str() : "(null)",
                           pJson != nullptr ? LogShownText(pJson).c_str() : "(null)");
}
