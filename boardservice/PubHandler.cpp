#include "boardservice/PubHandler.h"

#include "DriverSingleton.h"
#include "MqEndpoint.h"
#include "MqNames.h"

namespace rackd {

Logger* cPubHandler::mpLogger = nullptr;
LogLevel_e cPubHandler::mLogLevel = MsgLevel_Debug;
cPubHandler* cPubHandler::mpInstance = nullptr;

cPubHandler::cPubHandler() : muPort(mqnames::kHwmStatesPort), msIpcName(mqnames::kHwmStatesIpc)
{
    mpLogger = Logger::GetInstance();
}

cPubHandler::~cPubHandler() { DestroyStatesSocket(); }

cPubHandler* cPubHandler::GetInstance()
{
    return SingletonGetOrCreate(
        mpInstance, &DeleteInstance, [] { return new cPubHandler(); },
        [](const char* what) { SITE_CRITICAL("Exception in cPubHandler::GetInstance%s.", what); });
}

void cPubHandler::DeleteInstance()
{
    cPubHandler* p = mpInstance;
    mpInstance = nullptr;
    if (p == nullptr)
        return;
    p->msTcpAddress.clear();
    delete p;
}

void cPubHandler::DestroyStatesSocket()
{
    MqPubHandler::DestroyMq(&mpStatesSock);
    mbIpcBound = false;
    mbTcpBound = false;
}

bool cPubHandler::BindStatesSocket(const char* address)
{
    if (mpStatesSock != nullptr || mbIpcBound || mbTcpBound) {
        msTcpAddress.clear();
        DestroyStatesSocket();
    }
    msTcpAddress = address != nullptr ? address : "";
    MqSock_t* sock = nullptr;
    if (address != nullptr)
        sock = MqPubHandler::BindMqOverTcp(address, muPort, nullptr);
    mbTcpBound = sock != nullptr;
    if (!mbTcpBound)
        SITE_CRITICAL("Failed to bind to tcp://%s:%u", msTcpAddress.c_str(), muPort);
    MqSock_t* bound = MqPubHandler::BindMqOverIpc(msIpcName.c_str(), sock);
    mbIpcBound = bound != nullptr;
    if (!mbIpcBound)
        SITE_CRITICAL("Failed to bind to ipc://%s/%s", kMqFolder, msIpcName.c_str());
    mpStatesSock = bound != nullptr ? bound : sock;
    return mbTcpBound && mbIpcBound;
}

bool cPubHandler::Publish(const char* topic, const char* json)
{
    return mpStatesSock != nullptr && MqPubHandler::SendJson(mpStatesSock, topic, json);
}

} // namespace rackd
