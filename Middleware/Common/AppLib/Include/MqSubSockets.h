#pragma once
// The SUB sockets of one reader (the reactor's string or binary messages,
// an MqSubscriber): one socket per endpoint, each with every subscription
// the reader made, so that what the reader receives is what one socket
// connected to all of them would receive.
//
// One socket per endpoint, because libzmq 4.3.4 cannot be trusted to end
// one endpoint of a socket that has several: a connection that ends on a
// protocol error (a frame over the endpoint's limit, a peer that is not
// ZeroMQ) frees its session but leaves its address in the socket's list of
// endpoints, and zmq_disconnect of that endpoint then ends whatever new
// session of another endpoint took the freed address, silently (libzmq's
// issue 4196). libzmq never connects such an endpoint again by itself
// (MqDropWatch.h finds them), so the reader makes its socket again: the old
// one is closed whole, and nothing refers to a freed session.
//
// The owner calls Restore or RestoreIfDue on the sockets' own thread now
// and then: the reactor from a timer of its loop, MqSubscriber from its
// owner's polls. A peer that breaks the protocol on every connection is
// thus connected again at most once per kMqRestoreEvery plus the watch's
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

class MqSubSockets
{
public:
    SITE_LOG_MEMBERS

    MqSubSockets();
    MqSubSockets(const MqSubSockets&) = delete;
    MqSubSockets& operator=(const MqSubSockets&) = delete;

    // A new socket (a watched SUB socket, MqDropWatch.h) connected to
    // endpoint with the endpoint's frame limit, its queue limit
    // (MqSetQueueLimit: receiveHwm when 0 or more) and every subscription
    // made so far. Null, with nothing kept, when it cannot be made or
    // connected.
    zsock_t* Connect(const char* endpoint, int receiveHwm = -1);
    // True once Connect has made a socket.
    bool Connected() const { return mbConnected; }

    // Subscribes (a prefix; "" = every topic) or cancels one subscription
    // on every socket, now and on those made later. libzmq counts a topic
    // subscribed twice as two; so does this.
    void Subscribe(const char* topic);
    void Unsubscribe(const char* topic);

    // The sockets, in the order connected; a socket made again takes its
    // predecessor's place.
    const std::vector<zsock_t*>& Sockets() const { return mSockets; }

    // Called with a socket about to be closed and the socket that replaces
    // it (already connected and subscribed).
    using Replaced = std::function<void(zsock_t* old, zsock_t* made)>;
    // Makes again each socket whose connection libzmq gave up on since the
    // last call (a socket that cannot be made now is tried again on the
    // next call). The number made again.
    int Restore(const Replaced& replaced = {});
    // Restore, when kMqRestoreEvery has passed since the last one; 0
    // otherwise. Cheap enough for every poll.
    int RestoreIfDue(const Replaced& replaced = {});

    // Closes every socket (MqCloseSock); before each, beforeClose when
    // given. Connect works again afterwards.
    void CloseAll(const std::function<void(zsock_t*)>& beforeClose = {});

    ~MqSubSockets();

private:
    // A new socket for endpoint with every subscription, or null.
    zsock_t* Make(const std::string& endpoint, int receiveHwm) const;
    // Makes entry i's socket again; true when it was replaced.
    bool Remake(size_t i, const Replaced& replaced);

    struct Entry
    {
        std::string endpoint;
        int receiveHwm;
        bool due = false; // given up on; not made again yet
    };
    std::vector<zsock_t*> mSockets; // owned: closed by CloseAll
    std::vector<Entry> mEntries;    // one per socket, same order
    std::vector<std::string> mTopics; // in the order subscribed, repeats kept
    bool mbConnected = false;
    std::chrono::steady_clock::time_point mNextRestore{};
};
