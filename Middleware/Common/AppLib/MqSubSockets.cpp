/*
 * Holds one SUB socket for each connected endpoint, all with the same topics, so that remaking one
 * connection leaves the others undisturbed. mSockets and mEntries run in parallel: index i is the
 * same connection in both, and the two must grow and empty together. Restore marks the entries
 * whose connection was abandoned and has Remake build each a new socket from its stored endpoint
 * and limit.
 */
#include "MqSubSockets.h"

#include "LogText.h"
#include "MqDropWatch.h"

#include <czmq.h>

#include <algorithm>

Logger* MqSubSockets::mpLogger = nullptr;
LogLevel_e MqSubSockets::mLogLevel = MsgLevel_Warn;

MqSubSockets::MqSubSockets()
{
    mpLogger = Logger::GetInstance();
}

MqSubSockets::~MqSubSockets()
{
    CloseAll();
}

// Returns a socket connected and subscribed to the topics so far, or null with nothing left open;
// the caller does the recording.
zsock_t* MqSubSockets::Make(const std::string& endpoint, int receiveHwm) const
{
    zsock_t* sock = MqNewWatchedSock(ZMQ_SUB);
    // The queue limit before the connection: libzmq applies a change to
    // every connection the socket has (MqSock.h).
    if (sock == nullptr || MqSetQueueLimit(sock, endpoint.c_str(), receiveHwm) != 0 ||
        MqConnect(sock, endpoint.c_str()) != 0) {
        MqCloseSock(&sock);
        return nullptr;
    }
    for (const std::string& topic : mTopics)
        zsock_set_subscribe(sock, topic.c_str());
    return sock;
}

// The socket stays owned here, and the pointer is good until a restore replaces it or CloseAll
// runs. Connecting an endpoint twice makes two sockets, each receiving its messages.
zsock_t* MqSubSockets::Connect(const char* endpoint, int receiveHwm)
{
    if (endpoint == nullptr)
        return nullptr;
    zsock_t* sock = Make(endpoint, receiveHwm);
    if (sock == nullptr)
        return nullptr;
    mSockets.push_back(sock);
    mEntries.push_back(Entry{endpoint, receiveHwm});
    mbConnected = true;
    return sock;
}

void MqSubSockets::Subscribe(const char* topic)
{
    if (topic == nullptr)
        return;
    // Stored as well as applied, for the sockets made later by Connect or Remake.
    mTopics.emplace_back(topic);
    for (zsock_t* sock : mSockets)
        zsock_set_subscribe(sock, topic);
}

void MqSubSockets::Unsubscribe(const char* topic)
{
    if (topic == nullptr)
        return;
    // libzmq ignores a cancellation of what it does not hold; so does this.
    const auto it = std::find(mTopics.begin(), mTopics.end(), topic);
    if (it == mTopics.end())
        return;
    mTopics.erase(it);
    for (zsock_t* sock : mSockets)
        zsock_set_unsubscribe(sock, topic);
}

// On failure the old socket keeps its place and the entry stays due, so the next Restore tries
// again.
bool MqSubSockets::Remake(size_t i, const Replaced& replaced)
{
    Entry& entry = mEntries[i];
    zsock_t* made = Make(entry.endpoint, entry.receiveHwm);
    if (made == nullptr) {
        SITE_WARN_LIMITED("Connection to %s could not be made again on a new socket: tried again in %lld s",
                          LogShownText(entry.endpoint).c_str(),
                          static_cast<long long>(std::chrono::seconds(kMqRestoreEvery).count()));
        return false;
    }
    zsock_t* old = mSockets[i];
    // The callback sees both sockets open. It must not connect or close through this object: entry
    // refers into mEntries, which that could reallocate or empty.
    if (replaced)
        replaced(old, made);
    mSockets[i] = made;
    entry.due = false;
    MqCloseSock(&old);
    SITE_WARN_LIMITED("Connection to %s made again on a new socket", LogShownText(entry.endpoint).c_str());
    return true;
}

int MqSubSockets::Restore(const Replaced& replaced)
{
    int restored = 0;
    for (size_t i = 0; i < mSockets.size(); ++i) {
        // One endpoint a socket: whatever it names is this entry's.
        if (!MqAbandonedEndpoints(mSockets[i]).empty())
            mEntries[i].due = true;
        // With three sockets, two of them due and one of those failing, the result is 1 and the
        // failed one remains due.
        if (mEntries[i].due && Remake(i, replaced))
            ++restored;
    }
    return restored;
}

int MqSubSockets::RestoreIfDue(const Replaced& replaced)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < mNextRestore)
        return 0;
    // Moved on before the work, so failures are not retried at every call.
    mNextRestore = now + kMqRestoreEvery;
    return Restore(replaced);
}

void MqSubSockets::CloseAll(const std::function<void(zsock_t*)>& beforeClose)
{
    // Taken by reference, so that MqCloseSock nulls the element itself. mTopics is left as it is
    // and applies to sockets connected afterwards.
    for (zsock_t*& sock : mSockets) {
        if (beforeClose)
            beforeClose(sock);
        MqCloseSock(&sock);
    }
    mSockets.clear();
    mEntries.clear();
    mbConnected = false;
}
