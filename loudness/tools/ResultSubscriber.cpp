#include "ResultSubscriber.h"

#include "MqNames.h"

#include <czmq.h>

cResultSubscriber::~cResultSubscriber()
{
    zsock_destroy(&mpSock);
}

bool cResultSubscriber::Connect(const std::string& endpoint)
{
    if (mpSock == nullptr)
        mpSock = zsock_new(ZMQ_SUB);
    if (mpSock == nullptr)
        return false;
    zsock_set_reconnect_ivl(mpSock, 100);
    zsock_set_subscribe(mpSock, mqnames::kTopicLoudnessData);
    return zsock_connect(mpSock, "%s", endpoint.c_str()) >= 0;
}

std::optional<loudtest::LoudnessMessage_t> cResultSubscriber::Receive(std::chrono::milliseconds timeout)
{
    if (mpSock == nullptr)
        return std::nullopt;
    zsock_set_rcvtimeo(mpSock, static_cast<int>(timeout.count()));
    zmsg_t* msg = zmsg_recv(mpSock);
    if (msg == nullptr)
        return std::nullopt;
    loudtest::Received_t received;
    for (zframe_t* f = zmsg_first(msg); f != nullptr; f = zmsg_next(msg))
        received.frames.emplace_back(reinterpret_cast<const char*>(zframe_data(f)), zframe_size(f));
    zmsg_destroy(&msg);
    if (received.frames.empty())
        return std::nullopt;
    loudtest::LoudnessMessage_t record = loudtest::LoudnessMessage_t::Decode(received);
    if (!record.wellFormed || record.values.size() < kMainBoardValues) {
        ++mDropped;
        return std::nullopt;
    }
    return record;
}
