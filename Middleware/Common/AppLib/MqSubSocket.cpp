/*
 * Keeps one SUB socket connected to a list of endpoints, and replaces the whole socket once a
 * connection is reported abandoned. Endpoints, topics and the queue limit are remembered, so Make
 * can build an equal socket from them. The first Connect creates the socket and later ones add to
 * it; topics may be given before or after. A pointer to the socket is good only until the next
 * replacement or Close.
 */
#include "MqSubSocket.h"

#include "LogText.h"
#include "MqDropWatch.h"

#include <czmq.h>

#include <algorithm>

Logger* MqSubSocket::mpLogger = nullptr;
LogLevel_e MqSubSocket::mLogLevel = MsgLevel_Warn;

MqSubSocket::MqSubSocket()
{
    mpLogger = Logger::GetInstance();
}

MqSubSocket::~MqSubSocket()
{
    Close();
}

zsock_t* MqSubSocket::Make() const
{
    zsock_t* sock = MqNewWatchedSock(ZMQ_SUB);
    // The queue limit before the first connection: libzmq applies a change
    // to every connection the socket has (MqSock.h).
    bool made = sock != nullptr && !mEndpoints.empty() &&
                MqSetQueueLimit(sock, mEndpoints.front().c_str(), mReceiveHwm) == 0;
    // All or nothing: the first endpoint that fails ends the loop, and the partly connected socket
    // is closed.
    for (size_t i = 0; made && i < mEndpoints.size(); ++i)
        made = MqConnect(sock, mEndpoints[i].c_str()) == 0;
    if (!made) {
        MqCloseSock(&sock);
        return nullptr;
    }
    for (const std::string& topic : mTopics)
        zsock_set_subscribe(sock, topic.c_str());
    return sock;
}

bool MqSubSocket::Connect(const char* endpoint, int receiveHwm)
{
    if (endpoint == nullptr)
        return false;
    // Make reads mEndpoints, so the endpoint is stored first and taken back on failure. Only this
    // first call uses receiveHwm.
    if (mpSock == nullptr) {
        mEndpoints.assign(1, endpoint);
        mReceiveHwm = receiveHwm;
        mpSock = Make();
        if (mpSock == nullptr)
            mEndpoints.clear();
        return mpSock != nullptr;
    }
    if (MqConnect(mpSock, endpoint) != 0)
        return false;
    // Recorded only once connected, so an endpoint refused here cannot make a later Make fail.
    mEndpoints.emplace_back(endpoint);
    return true;
}

void MqSubSocket::Subscribe(const char* topic)
{
    if (topic == nullptr)
        return;
    // Duplicates are kept because libzmq counts subscriptions: a topic subscribed twice needs two
    // calls of Unsubscribe, each erasing one entry.
    mTopics.emplace_back(topic);
    if (mpSock != nullptr)
        zsock_set_subscribe(mpSock, topic);
}

void MqSubSocket::Unsubscribe(const char* topic)
{
    if (topic == nullptr)
        return;
    // libzmq ignores a cancellation of what it does not hold; so does this.
    const auto it = std::find(mTopics.begin(), mTopics.end(), topic);
    if (it == mTopics.end())
        return;
    mTopics.erase(it);
    if (mpSock != nullptr)
        zsock_set_unsubscribe(mpSock, topic);
}

bool MqSubSocket::Restore(const Replaced& replaced)
{
    if (mpSock == nullptr)
        return false;
    const std::vector<std::string> given = MqAbandonedEndpoints(mpSock);
    // mbDue carries the need over from a failed attempt, when no endpoint may be newly reported.
    mbDue = mbDue || !given.empty();
    if (!mbDue)
        return false;
    // An open socket has at least one endpoint, so front() is valid here.
    const std::string named = given.empty() ? mEndpoints.front() : given.front();
    zsock_t* made = Make();
    if (made == nullptr) {
        SITE_WARN_LIMITED("Connection to %s could not be made again on a new socket: tried again in %lld s",
                          LogShownText(named).c_str(),
                          static_cast<long long>(std::chrono::seconds(kMqRestoreEvery).count()));
        return false;
    }
    // Both sockets are open during the callback, so the owner can move its use from the old to the
    // new. Messages still unread on the old one are lost when it closes.
    if (replaced)
        replaced(mpSock, made);
    MqCloseSock(&mpSock);
    mpSock = made;
    mbDue = false;
    SITE_WARN_LIMITED("Connection to %s made again on a new socket, with the %zu other endpoints of the old one",
                      LogShownText(named).c_str(), mEndpoints.size() - 1);
    return true;
}

bool MqSubSocket::RestoreIfDue(const Replaced& replaced)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < mNextRestore)
        return false;
    // Set before the attempt, so a failed one waits the full interval too.
    mNextRestore = now + kMqRestoreEvery;
    return Restore(replaced);
}

// Topics are kept, so a Connect after this subscribes to them again.
void MqSubSocket::Close(const std::function<void(zsock_t*)>& beforeClose)
{
    if (mpSock != nullptr && beforeClose)
        beforeClose(mpSock);
    MqCloseSock(&mpSock);
    mEndpoints.clear();
    mbDue = false;
}
