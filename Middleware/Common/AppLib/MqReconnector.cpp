#include "MqReconnector.h"

#include "MqDropWatch.h"
#include "MqSock.h"

#include <czmq.h>

#include <vector>

int MqReconnector::Connect(zsock_t* sock, const char* endpoint, int receiveHwm)
{
    // Only before the socket's first connection (MqSock.h).
    if (!mbConnected && MqSetQueueLimit(sock, endpoint, receiveHwm) != 0)
        return -1;
    if (MqConnect(sock, endpoint) != 0)
        return -1;
    mbConnected = true;
    mEndpoints.insert(endpoint);
    return 0;
}

int MqReconnector::Restore(zsock_t* sock)
{
    if (sock == nullptr)
        return 0;
    for (const std::string& endpoint : MqAbandonedEndpoints(sock))
        mRetry.insert(endpoint);
    int restored = 0;
    for (auto it = mRetry.begin(); it != mRetry.end();) {
        if (mEndpoints.count(*it) == 0) { // not connected through here
            it = mRetry.erase(it);
            continue;
        }
        // libzmq still lists the endpoint with its dead connection: the new
        // one takes its place rather than sitting beside it.
        (void)zmq_disconnect(zsock_resolve(sock), it->c_str());
        if (MqConnect(sock, it->c_str()) != 0) {
            ++it;
            continue;
        }
        ++restored;
        it = mRetry.erase(it);
    }
    return restored;
}

int MqReconnector::RestoreIfDue(zsock_t* sock)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < mNextRestore)
        return 0;
    mNextRestore = now + kMqRestoreEvery;
    return Restore(sock);
}
