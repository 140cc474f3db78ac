#include "MqSubscriber.h"

#include "MqEndpoint.h"

#include <czmq.h>

#include <cstring>

namespace {

bool TopicFits(const char* topic)
{
    return topic != nullptr && memchr(topic, '\0', kMqTopicRowSize) != nullptr;
}

} // namespace

MqSubscriber::MqSubscriber()
{
    mpSock = zsock_new(ZMQ_SUB);
}

MqSubscriber::~MqSubscriber()
{
    zsock_destroy(&mpSock);
}

bool MqSubscriber::ConnectIpc(const char* name)
{
    if (name == nullptr)
        return false;
    return Connect(MqIpcEndpoint(name).c_str());
}

bool MqSubscriber::ConnectTcp(const char* address, unsigned port)
{
    if (address == nullptr || port == 0)
        return false;
    return Connect(MqTcpEndpoint(address, port).c_str());
}

bool MqSubscriber::Connect(const char* endpoint)
{
    if (mpSock == nullptr || endpoint == nullptr)
        return false;
    return zsock_connect(mpSock, "%s", endpoint) == 0;
}

bool MqSubscriber::Subscribe(const char* topic)
{
    if (mpSock == nullptr || !TopicFits(topic))
        return false;
    zsock_set_subscribe(mpSock, topic);
    return true;
}

bool MqSubscriber::Unsubscribe(const char* topic)
{
    if (mpSock == nullptr || !TopicFits(topic))
        return false;
    zsock_set_unsubscribe(mpSock, topic);
    return true;
}

bool MqSubscriber::SubscribeRows(mqTopics_t topics, int rows)
{
    if (mpSock == nullptr || topics == nullptr || rows < 1)
        return false;
    bool all = true;
    for (int i = 0; i < rows; ++i)
        all = Subscribe(topics[i]) && all;
    return all;
}

bool MqSubscriber::Poll(int timeoutMs)
{
    if (mpSock == nullptr)
        return false;
    zmq_pollitem_t item = {zsock_resolve(mpSock), 0, ZMQ_POLLIN, 0};
    return zmq_poll(&item, 1, timeoutMs < 0 ? 0 : timeoutMs) > 0 && (item.revents & ZMQ_POLLIN);
}

bool MqSubscriber::TryReceive(MqMessage_t* message)
{
    if (mpSock == nullptr || message == nullptr || !(zsock_events(mpSock) & ZMQ_POLLIN))
        return false;
    // The frames of one message arrive together: once the first is there,
    // none of these receives waits.
    void* handle = zsock_resolve(mpSock);
    bool more = false;
    mScratch.Clear();
    if (!mScratch.ReceiveNext(handle, &more))
        return false;
    message->topic = mScratch.Bytes(0);
    message->frames.Clear();
    message->truncated = false;
    while (more) {
        const bool keep = message->frames.Count() < kMaxFrames;
        MqFrames& into = keep ? message->frames : mScratch;
        if (!keep)
            mScratch.Clear();
        if (!into.ReceiveNext(handle, &more))
            break;
        message->truncated = message->truncated || !keep;
    }
    mScratch.Clear();
    return true;
}
