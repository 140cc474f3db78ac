#pragma once
// Logs each peer connection that a publisher or subscriber socket of the core
// loses: the peer left, or libzmq dropped it for a message over the socket's
// limit (MqSock.h); libzmq reports both alike. The socket is the drop
// lines' kind (cLogRate, LogRate.h): its first drop is logged at once, later
// ones at most once every 10 s with the count of drops in between, so a peer
// that reconnects and resends in a loop cannot flood the log.
//
// It also finds the connections libzmq gives up on. libzmq 4.3 reconnects a
// connection a SUB socket made when the peer leaves, but not when the peer
// broke the protocol (a frame over the limit, a peer that does not speak
// ZeroMQ): that endpoint then stays silent until the program restarts. A
// connection whose end is not followed by libzmq's own retry within
// kMqRetryWait is logged (like the drops: at most one line per 10 s) and
// its endpoint handed to the socket's owner (MqAbandonedEndpoints), which
// makes the socket again on its own thread (MqSubSocket.h).
//
// It knows every open connection of the watched sockets, and keeps the
// program's memory under its ceiling (MqHeapCeiling.h): it samples it
// every kMqHeapSampleEvery and, past the ceiling, shuts every one of those
// connections down beneath libzmq, which then ends each as if its peer had
// left. After connections end it gives the freed pages back to the system.
//
// For a publisher it also holds each TCP connection to its budget beside the
// owner (MqPeerLedger.h): libzmq files a flood of subscriptions inside the
// owner's calls, unseen, until its round ends. When data arrives on such a
// connection (at most every kMqPeerCheckEvery) it weighs what libzmq has
// read of it against what the owner saw, and drops one past its budget.
// The publisher's ledger also hears of each connection's start and end: it
// judges each by its source, makes room for a newcomer or refuses it, and
// bounds what all of them hold together. What the watch's thread costs a pass is bounded
// whatever the number of connections, and it never holds libzmq back
// (MqWatchLoop.h).
//
// Process-wide (cSingleton). A thread of its own reads the sockets' monitor
// events, so drops are logged, and the memory kept, whether or not the
// program runs its loop. That thread takes no signal, and the calls that wait
// for it (the instance's start and deletion, Watch) hold the calling thread's
// signals meanwhile: a stop signal interrupts neither side, the program's
// threads take it.
//
// A publisher closing while it is watched has its connections ended here,
// beneath libzmq, kMqCloseLingerMs after its close, before libzmq's linger
// timer (MqSock.h says why); the watch's end waits for that time. A cut the
// thread comes to after kMqLatestCloseCutMs is left to that timer.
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
#include "MqHeapCeiling.h"
#include "Singleton.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;
typedef struct _zactor_t zactor_t;

class cMqPeerLedger;

// A new socket (MqNewSock) whose dropped connections are logged; null when
// it cannot be made. Sockets of type ZMQ_PUSH are not watched. A
// publisher's ledger, given, has its TCP connections weighed here too.
zsock_t* MqNewWatchedSock(int type, std::shared_ptr<cMqPeerLedger> ledger = nullptr);

// The watch's thread's name (at most 15 characters): a per-thread profile
// of a program tells its time from the program's own.
constexpr const char* kMqWatchThreadName = "mq-dropwatch";

// How long an ended connection waits for libzmq's own retry before it
// counts as given up. libzmq schedules the retry at once when it means to.
constexpr auto kMqRetryWait = std::chrono::milliseconds(300);

// How often at most a publisher's TCP connections on which data arrived
// are weighed against their budget. A flood that passes it between two
// looks gets what libzmq reads meanwhile filed as well: on two loaded cores
// of a sanitizer build it read up to 32 KiB in one such interval (some 250
// subscriptions of 127 characters, under 2 MB of trie), a thirtieth of
// what one unseen round filed before. Idle connections are never looked
// at, so the interval costs only while peers send.
constexpr auto kMqPeerCheckEvery = std::chrono::milliseconds(5);

// Takes the endpoints of sock (a watched SUB socket) whose connection
// libzmq gave up on since the last call, each once, as libzmq names them
// ("tcp://<address>:<port>", "ipc://<path>"). Empty when there is none or
// no watch. Any thread; the socket itself is not touched.
std::vector<std::string> MqAbandonedEndpoints(zsock_t* sock);

class cMqDropWatch
{
public:
    static cMqDropWatch* GetInstance();
    static void DeleteInstance();
    SITE_LOG_MEMBERS

    // Starts watching sock of ZeroMQ type `type` (made on this thread,
    // before its first bind or connect), with its ledger for a publisher.
    // True when the watch is in place.
    [[nodiscard]] bool Watch(zsock_t* sock, int type, std::shared_ptr<cMqPeerLedger> ledger = nullptr);
    // Stops sock's monitor when Watch put one in place (the thread drops its
    // end on the monitor's last event); otherwise nothing. The thread ends
    // a publisher's connections still open kMqCloseLingerMs after its
    // close, and libzmq's linger timer is put off (MqSock.h). Call it
    // before sock is destroyed, on the thread that owns sock.
    void Unwatch(zsock_t* sock);
    // True while sock's monitor is in place (between Watch and Unwatch).
    [[nodiscard]] bool IsWatching(zsock_t* sock) const;
    // See MqAbandonedEndpoints.
    std::vector<std::string> TakeAbandoned(zsock_t* sock);
    // The memory ceiling once the program's settled size was taken (0
    // before), and the samples of the program's memory taken so far.
    [[nodiscard]] size_t MemoryCeiling() const;
    [[nodiscard]] uint64_t MemorySamples() const;

private:
    friend class cSingleton<cMqDropWatch>;
    cMqDropWatch();
    // Stops the monitors of the sockets still open before the thread ends.
    ~cMqDropWatch();
    cMqDropWatch(const cMqDropWatch&) = delete;
    cMqDropWatch& operator=(const cMqDropWatch&) = delete;

    static void Run(zsock_t* pipe, void* arg);
    // From the thread: libzmq gave up on sock's connection to endpoint.
    void Abandoned(zsock_t* sock, const std::string& endpoint);
    // From the thread, as it starts watching sock: the ledger Watch was
    // given for it (null without one).
    std::shared_ptr<cMqPeerLedger> TakeLedger(zsock_t* sock);

    struct ActorCloser
    {
        void operator()(zactor_t* actor) const;
    };
    // Endpoints given up on, by watched socket (never dereferenced here;
    // each socket has its entry from Watch to Unwatch). Its own lock, held
    // without calling libzmq; declared before the thread, which writes it
    // until it ends.
    std::mutex mAbandonedLock;
    std::map<zsock_t*, std::set<std::string>> mAbandoned;
    // Ledgers on their way from Watch to the thread, under the same lock.
    std::map<zsock_t*, std::shared_ptr<cMqPeerLedger>> mLedgers;
    // The ceiling's settings, read from the environment by the creator:
    // the thread starts while the creator goes on, and reading the
    // environment there races with any setenv of the program's.
    MqCeilingSettings mCeilingSettings;
    // Written by the thread, read by any; declared before it as well.
    std::atomic<size_t> mCeiling{0};
    std::atomic<uint64_t> mSamples{0};
    std::unique_ptr<zactor_t, ActorCloser> mpActor;
    // The open sockets whose monitor the thread reads (guarded by a lock in
    // the .cpp that also keeps the instance alive while a closer uses it).
    std::set<zsock_t*> mWatched;
};
