#pragma once
// Logs each peer connection that a publisher or subscriber socket of the core
// loses: the peer left, or libzmq dropped it for a message over the socket's
// limit (MqSock.h); libzmq reports both alike. The first drop of a socket is
// logged at once, later ones at most once every 10 s with the count of drops
// in between, so a peer that reconnects and resends in a loop cannot flood
// the log.
//
// Process-wide (cSingleton). A thread of its own reads the sockets' monitor
// events, so drops are logged whether or not the program runs its loop.

#include "LogSite.h"
#include "Singleton.h"

#include <memory>

typedef struct _zsock_t zsock_t;
typedef struct _zactor_t zactor_t;

// A new socket (MqNewSock) whose dropped connections are logged; null when
// it cannot be made. Sockets of type ZMQ_PUSH are not watched.
zsock_t* MqNewWatchedSock(int type);

class cMqDropWatch
{
public:
    static cMqDropWatch* GetInstance();
    static void DeleteInstance();
    SITE_LOG_MEMBERS

    // Starts watching sock (made on this thread, before its first bind or
    // connect). True when the watch is in place.
    [[nodiscard]] bool Watch(zsock_t* sock, int64_t limit);

private:
    friend class cSingleton<cMqDropWatch>;
    cMqDropWatch();
    ~cMqDropWatch() = default;
    cMqDropWatch(const cMqDropWatch&) = delete;
    cMqDropWatch& operator=(const cMqDropWatch&) = delete;

    static void Run(zsock_t* pipe, void* arg);

    struct ActorCloser
    {
        void operator()(zactor_t* actor) const;
    };
    std::unique_ptr<zactor_t, ActorCloser> mpActor;
};
