/*
 * Holds the one socket that the request classes share and sends their messages on it. The socket
 * sits in a process-wide cSingleton: InitSocket creates it, while Send and IsBound only look for
 * an existing one and never bind.
 */
#include "JsonPublishWeb.h"

#include "FpConsole.h"
#include "MqNames.h"
#include "MqPubHandler.h"
#include "Singleton.h"

namespace {

// The process's request socket; the registry frees it at exit, before the
// messaging core shuts down.
class cFpRequestSocket
{
public:
    cFpRequestSocket()
        : mpSock(MqPubHandler::BindMqOverIpc(mqnames::kFpRequest, nullptr))
    {
        // The object stays registered with a null socket after a failed bind. That is why the
        // error is printed once and later InitSocket calls do not try again.
        if (mpSock == nullptr)
            FpZuzError("Error binding publish socket in FrontPanel JsonPublishWeb");
    }
    ~cFpRequestSocket() { MqPubHandler::DestroyMq(&mpSock); }
    // A copy would hold the same pointer, and both destructors would then destroy one socket.
    cFpRequestSocket(const cFpRequestSocket&) = delete;
    cFpRequestSocket& operator=(const cFpRequestSocket&) = delete;

    MqSock_t* Sock() const { return mpSock; }

private:
    MqSock_t* mpSock;
};

} // namespace

cJsonPublishWeb::cJsonPublishWeb(QObject* parent)
    : QObject(parent)
{
    InitSocket();
}

cJsonPublishWeb::~cJsonPublishWeb() = default;

void cJsonPublishWeb::InitSocket()
{
    (void)cSingleton<cFpRequestSocket>::Get();
}

bool cJsonPublishWeb::IsBound()
{
    const cFpRequestSocket* socket = cSingleton<cFpRequestSocket>::Existing();
    return socket != nullptr && socket->Sock() != nullptr;
}

void cJsonPublishWeb::ReleaseSocket()
{
    cSingleton<cFpRequestSocket>::Delete();
}

bool cJsonPublishWeb::Send(const char* topic, const std::string& text)
{
    const cFpRequestSocket* socket = cSingleton<cFpRequestSocket>::Existing();
    // No registered object gives false, so the caller reports the loss. An object with a null
    // socket gives true, because its constructor has already reported the failed bind.
    if (socket == nullptr || socket->Sock() == nullptr)
        return socket != nullptr;
    return MqPubHandler::SendJson(socket->Sock(), topic, text.c_str());
}
