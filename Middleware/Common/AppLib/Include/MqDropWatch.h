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
//
// A monitor must never lose its reader: libzmq sends its events blocking,
// from the context's I/O thread (a peer leaving) and reaper (the socket's
// end), so an event for a reader that is gone stalls every socket of the
// context for good. Each monitor is therefore stopped while the thread still
// reads it: by the socket's closer (MqCloseSock, MqSock.h), or, for sockets
// still open when the instance is deleted (tests reset the singletons before
// their fixtures' sockets close), by the deletion; such a socket then goes
// on as an unwatched one. The instance hooks the watch's end onto
// MqCloseSock, on the closing thread: libzmq would otherwise keep the
// socket's monitor until it has torn the socket down in the background, and
// a peer leaving in that while (two programs that are each other's peers
// ending together) reports into a context that is already ending, where
// libzmq loses the report's address text (a leak at exit).

#include "LogSite.h"
#include "Singleton.h"

#include <memory>
#include <set>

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

    // Starts watching sock of ZeroMQ type `type` (made on this thread,
    // before its first bind or connect). True when the watch is in place.
    [[nodiscard]] bool Watch(zsock_t* sock, int type);
    // Stops sock's monitor when Watch put one in place (the thread drops its
    // end on the monitor's last event); otherwise nothing. Call it before
    // sock is destroyed, on the thread that owns sock.
    void Unwatch(zsock_t* sock);
    // True while sock's monitor is in place (between Watch and Unwatch).
    [[nodiscard]] bool IsWatching(zsock_t* sock) const;

private:
    friend class cSingleton<cMqDropWatch>;
    cMqDropWatch();
    // Stops the monitors of the sockets still open before the thread ends.
    ~cMqDropWatch();
    cMqDropWatch(const cMqDropWatch&) = delete;
    cMqDropWatch& operator=(const cMqDropWatch&) = delete;

    static void Run(zsock_t* pipe, void* arg);

    struct ActorCloser
    {
        void operator()(zactor_t* actor) const;
    };
    std::unique_ptr<zactor_t, ActorCloser> mpActor;
    // The open sockets whose monitor the thread reads (guarded by a lock in
    // the .cpp that also keeps the instance alive while a closer uses it).
    std::set<zsock_t*> mWatched;
};
