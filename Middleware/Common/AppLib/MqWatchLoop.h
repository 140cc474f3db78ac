#pragma once
// The drop watch's thread (MqDropWatch.h): reads the watched sockets'
// monitors, judges each new connection of a publisher, weighs the
// publishers' TCP connections and keeps the program's memory under its
// ceiling. Private to the messaging core.
//
// What one pass costs is bounded whatever the number of sockets and
// connections, and nothing here can hold libzmq back:
// - The thread sleeps in one wait on a set of descriptors (MqEpollSet.h):
//   its command pipe, each monitor, the publishers' handshake gate and the
//   publishers' TCP connections that received data. A pass looks only at
//   what woke it: a program with many sockets pays nothing for the quiet
//   ones.
// - libzmq sends monitor events blocking, from its I/O thread, so a monitor
//   whose queue filled would stop every connection of the program. The
//   thread's end of each monitor queues without limit, and each pass reads
//   up to kEventsPerPass of a monitor: a burst is read over a few passes,
//   never left to fill a queue.
// - A publisher's new connection is judged by the admission
//   (MqAdmission.h: its source, MqPeerSource.h, in its ledger,
//   MqPeerLedger.h) as its monitor reports it, and its handshake is held
//   (MqHandshakeGate.h) until then: a refused one never files a
//   subscription.
// - A publisher's TCP connections are weighed (cMqPeerLedger::CheckRead)
//   only when data arrived on them: an edge-triggered set of their
//   descriptors wakes the thread, at most kWeighedPerPass connections a
//   pass and one pass per kMqPeerCheckEvery. Idle subscribers, however
//   many, cost nothing; a connection whose data past its budget still
//   waits in the kernel is weighed again on the next pass.
// - Memory is sampled every kMqHeapSampleEvery (one read of a /proc file);
//   freed pages are given back (a walk of the allocator's arenas, under
//   their locks) at most once per kMqRedropAfter while past the ceiling.

#include "LogRate.h"
#include "Logger.h"
#include "MqHeapCeiling.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

typedef struct _zsock_t zsock_t;

class cMqPeerLedger;

class cMqWatchLoop
{
public:
    // Monitor events read from one monitor in one pass, and publisher
    // connections weighed in one pass.
    static constexpr int kEventsPerPass = 256;
    static constexpr int kWeighedPerPass = 64;

    struct Hooks
    {
        // libzmq gave up on sock's connection to endpoint.
        std::function<void(zsock_t* sock, const std::string& endpoint)> abandoned;
        // The ledger given for sock (a publisher's), or null.
        std::function<std::shared_ptr<cMqPeerLedger>(zsock_t* sock)> ledger;
    };

    // The log site is the watch's (its statics, by reference: a level set
    // later holds here too); samples and ceiling are the instance's figures.
    cMqWatchLoop(Logger*& logger, LogLevel_e& level, MqCeilingSettings settings, std::atomic<uint64_t>& samples,
                 std::atomic<size_t>& ceiling, Hooks hooks);
    ~cMqWatchLoop();
    cMqWatchLoop(const cMqWatchLoop&) = delete;
    cMqWatchLoop& operator=(const cMqWatchLoop&) = delete;

    // Runs until "$TERM" on pipe or the context's end; signals the pipe once
    // it runs. Commands on the pipe: "WATCH", the monitor's endpoint, the
    // socket's ZeroMQ type and its key (the socket's address, never
    // dereferenced), answered with a signal; "CLOSING", two empty frames and
    // the key of a watched socket about to close, answered with 0 when its
    // connections still open kMqCloseLingerMs later are to be ended here (a
    // publisher; its linger may then be put off), 1 otherwise.
    // The connections of closed publishers are ended at their time, and at
    // the end ("$TERM") after waiting for it.
    void Run(zsock_t* pipe);

private:
    struct State;
    std::unique_ptr<State> mpState;
};
