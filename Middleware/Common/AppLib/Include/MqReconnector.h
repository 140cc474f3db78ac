#pragma once
// Brings back the connections of one SUB socket that libzmq gave up on
// (MqDropWatch.h: a peer that broke the protocol, such as a frame over the
// endpoint's limit, ends the connection for good in libzmq 4.3). The
// socket's owner connects through Connect, and calls Restore or
// RestoreIfDue on the socket's own thread now and then: the reactor from a
// timer of its loop, MqSubscriber from its owner's polls.
//
// Each endpoint given up on is disconnected and connected again with its
// frame limit; no option of the socket that reaches the connections it has
// is touched (MqSock.h). libzmq sends the socket's subscriptions on every
// new connection, so its messages flow again. A peer that breaks the protocol on every
// connection is thus connected again at most once per kMqRestoreEvery plus
// the watch's kMqRetryWait, never in a tight loop.

#include <chrono>
#include <set>
#include <string>

typedef struct _zsock_t zsock_t;

// The pace of RestoreIfDue, and of the reactor's timer.
constexpr auto kMqRestoreEvery = std::chrono::seconds(1);

class MqReconnector
{
public:
    // MqConnect (MqSock.h), remembering the endpoint for a later Restore.
    // The socket's first connection also sets its queue limit
    // (MqSetQueueLimit with receiveHwm); later ones keep it. sock is always
    // the same socket, connected only through here. 0 on success, -1
    // otherwise.
    int Connect(zsock_t* sock, const char* endpoint, int receiveHwm = -1);
    // True once Connect has made the socket's first connection.
    bool Connected() const { return mbConnected; }

    // Connects again sock's endpoints, connected through Connect, that
    // libzmq gave up on since the last call (an endpoint whose connect then
    // fails is tried again on the next call). The number connected again.
    int Restore(zsock_t* sock);
    // Restore, when kMqRestoreEvery has passed since the last one; 0
    // otherwise. Cheap enough for every poll.
    int RestoreIfDue(zsock_t* sock);

private:
    std::set<std::string> mEndpoints; // connected through Connect
    std::set<std::string> mRetry;     // given up on, connect failed
    bool mbConnected = false;         // the socket's queue limit is set
    std::chrono::steady_clock::time_point mNextRestore{};
};
