#include "FpFakePublisher.h"

#include "MqEndpoint.h"

#include <zmq.h>

namespace fptest {

cFpFakePublisher::cFpFakePublisher() : mSocket(ZMQ_PUB) {}

cFpFakePublisher::~cFpFakePublisher() = default;

bool cFpFakePublisher::BindIpc(const char* name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return name != nullptr && mSocket.Bind(MqIpcEndpoint(name));
}

bool cFpFakePublisher::BindTcp(const char* address, unsigned port)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return address != nullptr && mSocket.Bind(MqTcpEndpoint(address, port));
}

bool cFpFakePublisher::Publish(const std::vector<std::string>& frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSocket.Send(frames);
}

bool cFpFakePublisher::Publish(const std::string& topic, const std::string& body)
{
    return Publish(std::vector<std::string>{topic, body});
}

} // namespace fptest
