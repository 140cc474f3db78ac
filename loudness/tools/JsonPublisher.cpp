/*
 * Sends JSON texts under a topic through one PUB socket, which the first successful bind creates
 * and later binds extend with further endpoints.
 */
#include "JsonPublisher.h"

#include "MqEndpoint.h"
#include "MqPubHandler.h"

bool cJsonPublisher::Took(zsock_t* bound, const std::string& endpoint)
{
    if (bound == nullptr) {
        msError = "cannot bind " + endpoint;
        return false;
    }
    // Ownership is taken once; after that, bound only shows whether the bind succeeded.
    if (mpSock == nullptr)
        mpSock.reset(bound);
    return true;
}

bool cJsonPublisher::BindIpc(const char* name)
{
    return Took(MqPubHandler::BindMqOverIpc(name, mpSock.get()), MqIpcEndpoint(name));
}

bool cJsonPublisher::BindTcp(const char* address, uint32_t port)
{
    return Took(MqPubHandler::BindMqOverTcp(address, port, mpSock.get()), MqTcpEndpoint(address, port));
}

bool cJsonPublisher::Publish(const std::string& topic, const char* json)
{
    return MqPubHandler::SendJson(mpSock.get(), topic.c_str(), json);
}
