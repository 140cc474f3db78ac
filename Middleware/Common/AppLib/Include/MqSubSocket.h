#pragma once
// The SUB socket of one reader (the reactor's string or binary messages, an
// MqSubscriber): every endpoint the reader connects and every subscription
// it makes, on one socket, and that socket made again whole when libzmq
// gives up on one of its connections.
//
// Made again whole, because libzmq 4.3.4 cannot be trusted to end one
// endpoint of a socket that has several: a connection that ends on a
// protocol error (a frame over the endpoint's limit, a peer that is not
// ZeroMQ) frees its session but leaves its address in the socket's list of
// endpoints, and zmq_disconnect of that endpoint then ends whatever new
// session of another endpoint took the freed address, silently (libzmq's
// issue 4196). libzmq never connects such an endpoint again by itself
// (MqDropWatch.h finds them). The new socket connects every endpoint and
// subscribes every topic again, so the old one is closed whole and nothing
// refers to a freed session; what the other endpoints had in flight then
// is lost with it. One socket for all endpoints keeps the reader's loop to
// one socket to poll (each socket costs a poll a wake-up).
//
// The owner calls Restore or RestoreIfDue on the socket's own thread now
// and then: the reactor from a timer of its loop, MqSubscriber from its
// owner's polls. A peer that breaks the protocol on every connection thus
// makes the socket again at most once per kMqRestoreEvery plus the watch's
// kMqRetryWait, never in a tight loop. Each socket made again is logged,
// and so is one that cannot be made (it is tried again on the next call),
// at the rate of outside input (LogSite.h).
//
// Single-threaded, like every ZeroMQ socket.

#include "LogSite.h"
#include "MqSock.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The pace of RestoreIfDue, and of the reactor's timer.
constexpr auto kMqRestoreEvery = std::chrono::seconds(1);

class MqSubSocket
{
public:
    SITE_LOG_MEMBERS

    MqSubSocket();
    ~MqSubSocket();
    MqSubSocket(const MqSubSocket&) = delete;
    MqSubSocket& operator=(const MqSubSocket&) = delete;

    // Connects endpoint with its frame limit (MqConnect): on a new socket
    // (a watched SUB socket, MqDropWatch.h) for the first endpoint, whose
    // queue limit the socket takes for all (MqSetQueueLimit: receiveHwm
    // when 0 or more). False, with nothing kept, when it cannot be made or
    // connected.
    [[nodiscard]] bool Connect(const char* endpoint, int receiveHwm = -1);
    // True once Connect has made the socket.
    bool Connected() const { return mpSock != nullptr; }
    // The socket (null before the first Connect and after Close).
    zsock_t* Socket() const { return mpSock; }

    // Subscribes (a prefix; "" = every topic) or cancels one subscription,
    // now and on a socket made later. libzmq counts a topic subscribed twice
    // as two; so does this.
    void Subscribe(const char* topic);
    void Unsubscribe(const char* topic);

    // Called with the socket about to be closed and the one that replaces
    // it (already connected and subscribed).
    using Replaced = std::function<void(zsock_t* old, zsock_t* made)>;
    // Makes the socket again when libzmq gave up on one of its connections
    // since the last call (a socket that cannot be made now is tried again
    // on the next call). True when it was made again.
    bool Restore(const Replaced& replaced = {});
    // Restore, when kMqRestoreEvery has passed since the last one; false
    // otherwise. Cheap enough for every poll.
    bool RestoreIfDue(const Replaced& replaced = {});

    // Closes the socket (MqCloseSock), after beforeClose when given, and
    // forgets its endpoints; Connect works again afterwards.
    void Close(const std::function<void(zsock_t*)>& beforeClose = {});

private:
    // A new socket with every endpoint and subscription, or null.
    zsock_t* Make() const;

    zsock_t* mpSock = nullptr;
    std::vector<std::string> mEndpoints; // in the order connected
    int mReceiveHwm = -1;                // the first endpoint's
    std::vector<std::string> mTopics;    // in the order subscribed, repeats kept
    bool mbDue = false;                  // given up on; not made again yet
    std::chrono::steady_clock::time_point mNextRestore{};
};
