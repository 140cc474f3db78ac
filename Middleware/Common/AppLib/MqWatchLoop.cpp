#include "MqWatchLoop.h"

#include "LogSite.h"
#include "LogText.h"
#include "MqDropWatch.h" // kMqRetryWait, kMqPeerCheckEvery
#include "MqAdmission.h"
#include "MqEpollSet.h"
#include "MqPeerLedger.h"
#include "MqSock.h"
#include "MqWaitMs.h"

#include <czmq.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The thread's records: named, since State (a class with linkage) holds
// them; nothing outside this file uses the namespace.
namespace mqwatchloop {

using Clock = cLogRate::Clock;

// One watched socket: the thread's end of its monitor, the gates of its
// drop and give-up lines (the socket is the lines' kind), its open
// connections and, for a SUB socket, the connections it made and those that
// ended without a retry so far.
struct Watched
{
    uint64_t key = 0; // its monitor's in the wake set
    zsock_t* monitor = nullptr;
    int type = 0;            // the socket's ZeroMQ type: its frame limit depends on the endpoint
    zsock_t* sock = nullptr; // the socket watched: only a key, never used here
    bool pending = true;     // events may wait on its monitor: read on the next pass
    cLogRate drops;
    cLogRate abandons;
    std::set<std::string> made;                     // endpoints it connected
    std::map<std::string, Clock::time_point> ended; // awaiting libzmq's retry since
    std::map<int, ino_t> open;                      // descriptor -> its socket's inode
    std::set<int> shut;                             // open ones this thread ended
    std::shared_ptr<cMqPeerLedger> ledger;          // a publisher's, judging and weighing its connections
    std::set<int> weighed;                          // its open TCP connections
    bool connects = false;                          // it made a connection of its own
    Clock::time_point closingBy{};                  // closing: its connections still open then are ended
};

// The connections of a closed publisher that are to end by a time (see
// State::EndClosing).
struct Closing
{
    Clock::time_point by;
    std::map<int, ino_t> open; // descriptor -> its socket's inode
};

// The wake set's keys: the command pipe, the handshake gate, the set of
// arrivals; the monitors' follow.
constexpr uint64_t kPipeKey = 0;
constexpr uint64_t kGateKey = 1;
constexpr uint64_t kArrivalsKey = 2;
constexpr uint64_t kFirstMonitorKey = 3;
// Members reported ready by one wait: the pipe, the gate, the arrivals and
// the monitors; one not reported in a wait is in the next.
constexpr int kReadyPerWait = 64;
// A publisher's monitor is read to its end each pass (a held handshake
// waits for every connection that started before it to be judged, however
// many more start meanwhile): reading an event costs a fraction of what
// libzmq spent on the connection it reports, so the end comes. The bound
// only keeps a pass finite.
constexpr int kPublisherEventsPerPass = 1 << 16;
// Events read between two looks at the command pipe.
constexpr int kEventsBetweenCommandLooks = 1024;
// Passes over a closing publisher's monitor before its close (a crowd may
// keep it full; TakeClosing).
constexpr int kClosingDrains = 4;

// One monitor event (libzmq's first layout: a frame of a 16-bit event and
// a 32-bit value, then the address).
struct Event
{
    uint16_t event = 0;
    uint32_t value = 0; // the connection's descriptor for a start or an end
    std::string address;
};

bool ReceiveFrame(void* handle, int flags, std::string* data, bool* more)
{
    zmq_msg_t msg;
    zmq_msg_init(&msg);
    if (zmq_msg_recv(&msg, handle, flags) < 0) {
        zmq_msg_close(&msg);
        return false;
    }
    data->assign(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
    *more = zmq_msg_more(&msg) != 0;
    zmq_msg_close(&msg);
    return true;
}

// The next waiting event of a monitor, without waiting; false when none
// waits. The frames of one event arrive together.
bool NextEvent(zsock_t* monitor, Event* out)
{
    void* handle = zsock_resolve(monitor);
    std::string head;
    bool more = false;
    if (!ReceiveFrame(handle, ZMQ_DONTWAIT, &head, &more))
        return false;
    *out = Event{};
    if (head.size() >= sizeof out->event)
        std::memcpy(&out->event, head.data(), sizeof out->event);
    if (head.size() >= sizeof out->event + sizeof out->value)
        std::memcpy(&out->value, head.data() + sizeof out->event, sizeof out->value);
    if (more)
        (void)ReceiveFrame(handle, 0, &out->address, &more);
    for (std::string rest; more && ReceiveFrame(handle, 0, &rest, &more);) {
    }
    return true;
}

} // namespace mqwatchloop

using namespace mqwatchloop;

// The pages freed after connections end, and the heap against its ceiling
// (MqHeapCeiling.h). When libzmq frees what an ended connection held is not
// seen from here: a publisher's, when the socket's owner next serves it
// (MqPublishers.h); a subscriber's unfinished message, on libzmq's I/O
// thread once it has read what the kernel still held of the connection.
// Pages freed after the last return would stay with the program for good
// while its memory is under the ceiling, so they are asked for again every
// kReturnAgain until kReturnFor after the end.
struct cMqWatchLoop::State
{
    // Pages go back this long after the last connection ended, or this
    // often while connections keep ending.
    static constexpr auto kReturnAfter = std::chrono::milliseconds(500);
    static constexpr auto kReturnEvery = std::chrono::seconds(2);
    // Then again this often, for this long after the last end.
    static constexpr auto kReturnAgain = std::chrono::seconds(1);
    static constexpr auto kReturnFor = std::chrono::seconds(10);

    State(Logger*& logger, LogLevel_e& level, MqCeilingSettings settings, std::atomic<uint64_t>& s,
          std::atomic<size_t>& c, Hooks h)
        : mpLogger(logger), mLogLevel(level), ceiling(settings), samples(s), published(c), hooks(std::move(h))
    {
    }

    // The log site's statics, as SITE_* use them.
    Logger*& mpLogger;
    LogLevel_e& mLogLevel;

    std::vector<Watched> watched;
    uint64_t nextKey = kFirstMonitorKey;
    cMqEpollSet wakes;    // what the thread waits on
    cMqEpollSet arrivals; // the publishers' TCP connections, edge-triggered
    bool arrived = false; // data arrived on some: the set's wake is spent, it is looked at each weighing
    std::set<int> recheck; // weighed again on the next pass
    Clock::time_point nextWeigh{};
    cMqAdmission admission;
    zsock_t* commands = nullptr; // the command pipe
    bool commandSeen = false;

    cMqHeapCeiling ceiling;
    std::atomic<uint64_t>& samples;  // the instance's count of samples taken
    std::atomic<size_t>& published;  // the instance's copy of the settled ceiling
    Clock::time_point nextSample{};
    Clock::time_point lastEnd{};
    Clock::time_point lastReturn{};
    Clock::time_point lastTrimPast{};
    cLogRate lines;
    Hooks hooks;
    std::vector<Closing> closing; // closed publishers' connections, to end by their time

    void Open(zsock_t* pipe);
    // Whether a command waits on the pipe (noted for the pass's end: the
    // look takes the pipe's wake).
    bool CommandWaiting();
    void ArmArrivals() { (void)wakes.Add(arrivals.Fd(), kArrivalsKey, EPOLLIN | EPOLLONESHOT); }
    bool Commands(zsock_t* pipe);
    bool Command(zsock_t* pipe);
    void Woken(const std::vector<uint64_t>& keys, bool* pipeReady, bool* gateReady);
    int Wait(Clock::time_point now, int sampleWait) const;
    void DrainMonitors(bool all, Clock::time_point now);
    int Drain(Watched* w, Clock::time_point now);
    bool Handle(Watched* w, const Event& e, Clock::time_point now);
    bool Track(Watched* w, const Event& e, Clock::time_point now);
    void Admit(Clock::time_point now);
    void Weighable(Watched* w, int fd);
    Watched* Find(zsock_t* sock);
    void Report(Watched* w, const std::string& address);
    void Follow(Watched* w, uint16_t event, const std::string& address);
    std::vector<std::string> GivenUp(Watched* w, Clock::time_point now);
    int NextRetryWait(Clock::time_point now) const;
    bool WeighDue(Clock::time_point now) const { return now >= nextWeigh; }
    void Weigh(Clock::time_point now);
    int WatchHeap(Clock::time_point now);
    size_t SampleMemory(Clock::time_point now);
    size_t DropAll(Clock::time_point now);
    bool ReturnDue(Clock::time_point now) const;
    bool TakeClosing(zsock_t* sock, Clock::time_point now);
    void Closed(const Watched& w);
    void EndClosing(Clock::time_point now);
    void EndClosingAtTheEnd();
    int NextClosingWait(Clock::time_point now) const;
};

cMqWatchLoop::cMqWatchLoop(Logger*& logger, LogLevel_e& level, MqCeilingSettings settings,
                           std::atomic<uint64_t>& samples, std::atomic<size_t>& ceiling, Hooks hooks)
    : mpState(std::make_unique<State>(logger, level, settings, samples, ceiling, std::move(hooks)))
{
}

cMqWatchLoop::~cMqWatchLoop() = default;

// Handles a command on the pipe; false on "$TERM".
bool cMqWatchLoop::State::Command(zsock_t* pipe)
{
    char* command = nullptr;
    char* endpoint = nullptr;
    char* type = nullptr;
    char* key = nullptr;
    if (zstr_recvx(pipe, &command, &endpoint, &type, &key, nullptr) < 0)
        return false;
    const bool term = command == nullptr || std::strcmp(command, "$TERM") == 0;
    if (!term && std::strcmp(command, "CLOSING") == 0 && key != nullptr) {
        zsock_t* sock = reinterpret_cast<zsock_t*>(static_cast<uintptr_t>(std::strtoull(key, nullptr, 10)));
        zsock_signal(pipe, TakeClosing(sock, Clock::now()) ? 0 : 1);
    } else if (!term && endpoint != nullptr && type != nullptr && key != nullptr) {
        zsock_t* monitor = zsock_new(ZMQ_PAIR);
        // No limit on this end's queue: libzmq's threads send the events
        // blocking, and a full queue would stop them (the file's header).
        if (monitor != nullptr) {
            zsock_set_rcvhwm(monitor, 0);
            if (zsock_connect(monitor, "%s", endpoint) == 0) {
                zsock_t* sock = reinterpret_cast<zsock_t*>(static_cast<uintptr_t>(std::strtoull(key, nullptr, 10)));
                Watched added{};
                added.key = nextKey++;
                added.monitor = monitor;
                added.type = std::atoi(type);
                added.sock = sock;
                added.ledger = hooks.ledger(sock);
                // Its handshakes wait for the gate's answer, given once
                // each connection is judged.
                if (added.ledger != nullptr && admission.GateSocket() != nullptr)
                    added.ledger->HoldsHandshakes();
                // Read once on the next pass, then when it wakes the thread.
                (void)wakes.Add(zsock_fd(monitor), added.key, EPOLLIN);
                watched.push_back(std::move(added));
                monitor = nullptr;
            }
        }
        zsock_destroy(&monitor);
        zsock_signal(pipe, 0);
    }
    zstr_free(&command);
    zstr_free(&endpoint);
    zstr_free(&type);
    zstr_free(&key);
    return !term;
}

// Logs a drop now or counts it for a later line.
void cMqWatchLoop::State::Report(Watched* w, const std::string& address)
{
    unsigned held = 0;
    if (!w->drops.Admit(Clock::now(), &held))
        return;
    SITE_WARN("Connection on %s dropped: the peer left or sent a message over %lld bytes (%u more drops "
              "since the last line)",
              LogShownText(address).c_str(), static_cast<long long>(MqMaxMessageOf(w->type, address.c_str())),
              held);
}

// Follows the life of a connection the socket made: libzmq reports each
// start (connected) and each retry it schedules (retried), and a drop not
// followed by a retry is one it gave up on.
void cMqWatchLoop::State::Follow(Watched* w, uint16_t event, const std::string& address)
{
    if (w->type != ZMQ_SUB)
        return;
    switch (event) {
    case ZMQ_EVENT_CONNECTED:
        w->made.insert(address);
        w->ended.erase(address);
        break;
    case ZMQ_EVENT_CONNECT_RETRIED:
        w->ended.erase(address);
        break;
    case ZMQ_EVENT_DISCONNECTED:
        if (w->made.count(address) != 0)
            w->ended.emplace(address, Clock::now());
        break;
    default:
        break;
    }
}

// The ended connections whose retry did not come within kMqRetryWait, each
// logged now or counted for a later line; they are forgotten until the
// owner connects them again.
std::vector<std::string> cMqWatchLoop::State::GivenUp(Watched* w, Clock::time_point now)
{
    std::vector<std::string> given;
    for (auto it = w->ended.begin(); it != w->ended.end();) {
        if (now - it->second < kMqRetryWait) {
            ++it;
            continue;
        }
        unsigned held = 0;
        if (w->abandons.Admit(now, &held))
            SITE_WARN("Connection to %s ended on a protocol error (a frame over %lld bytes or a peer that is not "
                      "ZeroMQ), after which libzmq does not connect again: its socket is to be made again (%u more "
                      "since the last line)",
                      LogShownText(it->first).c_str(),
                      static_cast<long long>(MqMaxMessageOf(w->type, it->first.c_str())), held);
        given.push_back(it->first);
        w->made.erase(it->first);
        it = w->ended.erase(it);
    }
    return given;
}

// Milliseconds until the first ended connection counts as given up; -1
// when none is waiting.
int cMqWatchLoop::State::NextRetryWait(Clock::time_point now) const
{
    int wait = -1;
    for (const Watched& w : watched) {
        for (const auto& ended : w.ended)
            wait = MqSooner(wait, MqMsUntil(ended.second + kMqRetryWait, now));
    }
    return wait;
}

// Notes a connection's start or end in the socket's open connections; a
// publisher's ledger judges each new one (it may refuse it at once, or end
// another to make room) and hears of each end. True for the end of one this
// thread ended: libzmq takes that as the peer leaving and connects again by
// itself, and the line about the heap or the ledger's said why.
bool cMqWatchLoop::State::Track(Watched* w, const Event& e, Clock::time_point now)
{
    const int fd = static_cast<int>(e.value);
    ino_t inode = 0;
    w->connects = w->connects || e.event == ZMQ_EVENT_CONNECTED;
    if ((e.event == ZMQ_EVENT_CONNECTED || e.event == ZMQ_EVENT_ACCEPTED) && MqSocketInode(fd, &inode)) {
        w->open[fd] = inode;
        w->shut.erase(fd);
        if (w->ledger != nullptr && e.event == ZMQ_EVENT_ACCEPTED)
            admission.Started(w->sock, w->ledger.get(), fd, inode);
    }
    if (e.event != ZMQ_EVENT_DISCONNECTED)
        return false;
    const auto open = w->open.find(fd);
    if (open != w->open.end()) {
        if (w->ledger != nullptr)
            w->ledger->Ended(fd, open->second);
        w->open.erase(open);
    }
    if (w->ledger != nullptr)
        admission.Ended(w->sock, fd);
    w->weighed.erase(fd);
    recheck.erase(fd);
    lastEnd = now;
    return w->shut.erase(fd) != 0;
}

// A served connection of publisher w on fd: a TCP one is weighed when data
// arrives on it (only TCP tells how much libzmq read).
void cMqWatchLoop::State::Weighable(Watched* w, int fd)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        (peer.ss_family == AF_INET || peer.ss_family == AF_INET6)) {
        w->weighed.insert(fd);
        (void)arrivals.Add(fd, static_cast<uint64_t>(fd), EPOLLIN | EPOLLRDHUP | EPOLLET);
    }
}

// Judges the publishers' new connections (MqAdmission.h) and lets the
// handshakes go whose connections were judged.
void cMqWatchLoop::State::Admit(Clock::time_point now)
{
    std::vector<cMqAdmission::Outcome> outcomes;
    admission.Judge(now, &outcomes);
    for (const cMqAdmission::Outcome& o : outcomes) {
        Watched* w = Find(o.sock);
        if (w != nullptr && o.shut)
            w->shut.insert(o.fd);
        else if (w != nullptr)
            Weighable(w, o.fd);
    }
    // A question taken before every publisher's monitor was read to its end
    // gets its horizon now.
    if (admission.Holding() && std::none_of(watched.begin(), watched.end(), [](const Watched& w) {
            return w.ledger != nullptr && w.pending;
        }))
        admission.MonitorsRead();
    admission.Release(now);
}

Watched* cMqWatchLoop::State::Find(zsock_t* sock)
{
    for (Watched& w : watched) {
        if (w.sock == sock)
            return &w;
    }
    return nullptr;
}

// Handles one event; false when the monitor has stopped.
bool cMqWatchLoop::State::Handle(Watched* w, const Event& e, Clock::time_point now)
{
    if (Track(w, e, now))
        return true;
    if (e.event == ZMQ_EVENT_DISCONNECTED)
        Report(w, e.address.empty() ? "?" : e.address);
    Follow(w, e.event, e.address);
    return e.event != ZMQ_EVENT_MONITOR_STOPPED;
}

// Reads w's monitor, up to kEventsPerPass events (a publisher's to its
// end), and notes whether more may wait: the number read, -1 when the
// monitor stopped.
int cMqWatchLoop::State::Drain(Watched* w, Clock::time_point now)
{
    const int most = w->ledger != nullptr ? kPublisherEventsPerPass : kEventsPerPass;
    Event e;
    int read = 0;
    for (; read < most && NextEvent(w->monitor, &e); ++read) {
        if (!Handle(w, e, now))
            return -1;
        // A crowd can keep a publisher's monitor full for as long as it
        // lasts: a command (the watch's end, a new socket to watch) is not
        // left waiting behind it.
        if (read % kEventsBetweenCommandLooks == kEventsBetweenCommandLooks - 1 && CommandWaiting()) {
            w->pending = true;
            return read + 1;
        }
    }
    w->pending = read == most;
    return read;
}

bool cMqWatchLoop::State::CommandWaiting()
{
    int events = 0;
    size_t size = sizeof events;
    commandSeen = commandSeen || zmq_getsockopt(zsock_resolve(commands), ZMQ_EVENTS, &events, &size) != 0 ||
                  (events & ZMQ_POLLIN) != 0;
    return commandSeen;
}

// Reads the monitors that woke the thread, or were left with events
// waiting; every publisher's when `all` (handshakes are held: each of their
// connections is to be judged first). A stopped monitor goes.
void cMqWatchLoop::State::DrainMonitors(bool all, Clock::time_point now)
{
    for (size_t i = 0; i < watched.size();) {
        Watched& w = watched[i];
        if (!(w.pending || (all && w.ledger != nullptr)) || Drain(&w, now) >= 0) {
            ++i;
            continue;
        }
        Closed(w);
        wakes.Remove(zsock_fd(w.monitor));
        admission.Forget(w.sock);
        zsock_destroy(&w.monitor);
        watched.erase(watched.begin() + static_cast<long>(i));
    }
}

// Weighs the publishers' TCP connections on which data arrived (and those
// to be weighed again) against their budgets.
void cMqWatchLoop::State::Weigh(Clock::time_point now)
{
    std::set<int> due;
    due.swap(recheck);
    if (arrived) {
        const std::vector<uint64_t> ready = arrivals.Wait(kWeighedPerPass, 0);
        for (uint64_t fd : ready)
            due.insert(static_cast<int>(fd));
        // While data keeps coming the set stays unarmed and is looked at
        // again at the next weighing, so what arrives in between costs no
        // wake of its own (a wake for each trickled subscription was most
        // of what weighing cost); once a look finds nothing, an arrival
        // wakes the thread again.
        if (ready.empty()) {
            arrived = false;
            ArmArrivals();
        }
    }
    if (due.empty())
        return;
    nextWeigh = now + kMqPeerCheckEvery;
    for (Watched& w : watched) {
        if (w.ledger == nullptr)
            continue;
        for (const int fd : due) {
            const auto open = w.open.find(fd);
            if (w.weighed.count(fd) == 0 || open == w.open.end())
                continue;
            bool again = false;
            std::vector<int> evicted;
            if (w.ledger->CheckRead(fd, open->second, &again, &evicted) == cMqPeerLedger::eVerdict::kKept && again)
                recheck.insert(fd);
            w.shut.insert(evicted.begin(), evicted.end());
        }
    }
}

// Shuts every open connection of the watched sockets down beneath libzmq,
// which ends each as if the peer had left. A descriptor whose socket is no
// longer the connection's (libzmq closed it and the number went to
// something else) is left alone. The number shut down.
size_t cMqWatchLoop::State::DropAll(Clock::time_point now)
{
    size_t dropped = 0;
    for (Watched& w : watched) {
        if (w.ledger != nullptr)
            w.ledger->EndingAll(now);
        for (const auto& open : w.open) {
            ino_t inode = 0;
            if (MqSocketInode(open.first, &inode) && inode == open.second && shutdown(open.first, SHUT_RDWR) == 0) {
                w.shut.insert(open.first);
                ++dropped;
            }
        }
    }
    return dropped;
}

// The program's memory now; past the ceiling, what remains once the pages
// freed meanwhile went back (the allocator may keep many after a drop), at
// most once per kMqRedropAfter: the return walks every arena under its
// lock, which a program already behind cannot afford every sample.
size_t cMqWatchLoop::State::SampleMemory(Clock::time_point now)
{
    const size_t inUse = MqMemoryInUse();
    if (ceiling.Ceiling() == 0 || inUse <= ceiling.Ceiling() || now - lastTrimPast < kMqRedropAfter)
        return inUse;
    lastTrimPast = now;
    MqReturnFreedMemory();
    return MqMemoryInUse();
}

// Whether freed pages are to go back now (State's header).
bool cMqWatchLoop::State::ReturnDue(Clock::time_point now) const
{
    if (lastEnd == Clock::time_point{})
        return false;
    const auto sinceReturn = now - lastReturn;
    if (lastEnd > lastReturn)
        return now - lastEnd >= kReturnAfter || sinceReturn >= kReturnEvery;
    return now - lastEnd <= kReturnFor && sinceReturn >= kReturnAgain;
}

// Samples the program's memory when due and drops every connection past its
// ceiling; gives freed pages back when due. Milliseconds until the next
// sample.
int cMqWatchLoop::State::WatchHeap(Clock::time_point now)
{
    if (now >= nextSample) {
        nextSample = now + kMqHeapSampleEvery;
        const size_t inUse = SampleMemory(now);
        const bool past = ceiling.Past(inUse, now);
        samples.fetch_add(1);
        published.store(ceiling.Settled() ? ceiling.Ceiling() : 0);
        if (past) {
            const size_t dropped = DropAll(now);
            lastEnd = now;
            unsigned held = 0;
            if (lines.Admit(now, &held))
                SITE_WARN("Memory at %zu MiB, past its ceiling of %zu MiB: %zu connections dropped and made again, "
                          "what they held in flight is lost (%u more times since the last line)",
                          inUse >> 20, ceiling.Ceiling() >> 20, dropped, held);
        }
    }
    if (ReturnDue(now)) {
        MqReturnFreedMemory();
        lastReturn = now;
    }
    return MqMsUntil(nextSample, now);
}

// A publisher is about to close (cMqDropWatch::Unwatch): its connections
// still open kMqCloseLingerMs from now are ended here, and libzmq's linger
// timer is put off past that (kMqWatchedCloseLingerMs). libzmq 4.3.4's
// timer makes the session's queue unreadable while its connection lives on
// for a moment; when that connection is half-way through a message of
// several frames and ends in that moment (its peer leaves, as subscribers
// do while a unit shuts down), the session cannot read the message's rest
// to discard it and aborts the program. Ended here, beneath libzmq, a
// connection ends with its queue still readable, and libzmq finishes it as
// if its peer had left; a connection already ended with messages queued is
// left to the timer (MqSock.h). False (the linger stays) for a socket this
// thread does not know, for a subscriber, and for a publisher that made
// connections of its own: libzmq retries those after their end, so only
// its timer ends them.
bool cMqWatchLoop::State::TakeClosing(zsock_t* sock, Clock::time_point now)
{
    Watched* w = Find(sock);
    if (w == nullptr || (w->type != ZMQ_PUB && w->type != ZMQ_XPUB))
        return false;
    // Its monitor is read first: a connection it made may wait there (its
    // stop cannot: the closer stops it after this).
    for (int i = 0; i < kClosingDrains && Drain(w, now) > 0 && w->pending; ++i) {
    }
    if (w->connects)
        return false;
    w->closingBy = now + std::chrono::milliseconds(kMqCloseLingerMs);
    return true;
}

// A closing publisher's monitor stopped: its connections known by then
// (those it accepted after TakeClosing too) are to end by its time.
void cMqWatchLoop::State::Closed(const Watched& w)
{
    if (w.closingBy != Clock::time_point{} && !w.open.empty())
        closing.push_back(Closing{w.closingBy, w.open});
}

// Shuts down the closed publishers' connections whose time has come and
// that libzmq has not ended yet (their descriptor still the connection's
// socket). A cut this thread comes to too late (kMqLatestCloseCutMs after
// the close) is left to libzmq's timer: made after that timer fired, it
// would bring the abort it is there to prevent.
void cMqWatchLoop::State::EndClosing(Clock::time_point now)
{
    static_assert(kMqCloseLingerMs < kMqLatestCloseCutMs && kMqLatestCloseCutMs < kMqWatchedCloseLingerMs,
                  "the watch's cuts come after the linger's time and before libzmq's timer");
    constexpr auto kLate = std::chrono::milliseconds(kMqLatestCloseCutMs - kMqCloseLingerMs);
    for (auto it = closing.begin(); it != closing.end();) {
        if (it->by > now) {
            ++it;
            continue;
        }
        if (now > it->by + kLate) {
            it = closing.erase(it);
            continue;
        }
        // Most ended by now, their numbers perhaps another thread's: looked
        // up by their links (MqSocketInodeByLink).
        for (const auto& open : it->open) {
            ino_t inode = 0;
            if (MqSocketInodeByLink(open.first, &inode) && inode == open.second)
                (void)shutdown(open.first, SHUT_RDWR);
        }
        it = closing.erase(it);
    }
}

// At the watch's end (the program's exit, before the context's end waits
// for the closed sockets): the closing publishers' connections are ended
// at their time, those of publishers whose monitor has not stopped yet
// too. The wait is at most kMqCloseLingerMs, what the linger would have
// cost the context's end.
void cMqWatchLoop::State::EndClosingAtTheEnd()
{
    for (const Watched& w : watched)
        Closed(w);
    while (!closing.empty()) {
        const Clock::time_point now = Clock::now();
        const int wait = NextClosingWait(now);
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        EndClosing(Clock::now());
    }
}

// Milliseconds until the first closed publisher's time; -1 when none waits.
int cMqWatchLoop::State::NextClosingWait(Clock::time_point now) const
{
    int wait = -1;
    for (const Closing& c : closing)
        wait = MqSooner(wait, MqMsUntil(c.by, now));
    return wait;
}

// Puts the command pipe, the handshake gate and the set of arrivals in the
// wake set.
void cMqWatchLoop::State::Open(zsock_t* pipe)
{
    commands = pipe;
    (void)wakes.Add(zsock_fd(pipe), kPipeKey, EPOLLIN);
    if (admission.Open())
        (void)wakes.Add(zsock_fd(admission.GateSocket()), kGateKey, EPOLLIN);
    else
        SITE_WARN("Another handshake handler serves this program: publishers finish handshakes before their "
                  "connections are judged");
    ArmArrivals();
}

// Handles every command waiting on the pipe; false on "$TERM" or the
// context's end (which wakes the thread through every socket it has).
bool cMqWatchLoop::State::Commands(zsock_t* pipe)
{
    for (;;) {
        int events = 0;
        size_t size = sizeof events;
        if (zmq_getsockopt(zsock_resolve(pipe), ZMQ_EVENTS, &events, &size) != 0)
            return zmq_errno() != ETERM;
        if ((events & ZMQ_POLLIN) == 0)
            return true;
        if (!Command(pipe))
            return false;
    }
}

// Notes what the wait reported.
void cMqWatchLoop::State::Woken(const std::vector<uint64_t>& keys, bool* pipeReady, bool* gateReady)
{
    *pipeReady = false;
    *gateReady = false;
    for (uint64_t key : keys) {
        if (key == kPipeKey)
            *pipeReady = true;
        else if (key == kGateKey)
            *gateReady = true;
        else if (key == kArrivalsKey)
            arrived = true;
        for (Watched& w : watched)
            w.pending = w.pending || w.key == key;
    }
}

// Milliseconds the next wait may last: until the next sample, retry
// deadline, weighing or reading of the descriptor tables; none while a
// monitor has events waiting.
int cMqWatchLoop::State::Wait(Clock::time_point now, int sampleWait) const
{
    int wait = MqSooner(NextRetryWait(now), sampleWait);
    if (arrived || !recheck.empty())
        wait = MqSooner(wait, MqMsUntil(nextWeigh, now));
    wait = MqSooner(wait, admission.Wait(now));
    wait = MqSooner(wait, NextClosingWait(now));
    for (const Watched& w : watched) {
        if (w.pending)
            return 0;
    }
    return wait;
}

void cMqWatchLoop::Run(zsock_t* pipe)
{
    State& s = *mpState;
    // Its own name, so that a per-thread profile of the program (top -H,
    // /proc/<pid>/task) tells its time from the program's.
    (void)pthread_setname_np(pthread_self(), kMqWatchThreadName);
    s.Open(pipe);
    zsock_signal(pipe, 0);
    // libzmq wakes a reader through its descriptor only once a read found
    // nothing: one look at the pipe (and the gate, in Open) arms it.
    bool running = s.Commands(pipe);
    int sampleWait = 0;
    while (running) {
        Clock::time_point now = Clock::now();
        const std::vector<uint64_t> keys = s.wakes.Wait(kReadyPerWait, s.Wait(now, sampleWait));
        bool pipeReady = false;
        bool gateReady = false;
        s.Woken(keys, &pipeReady, &gateReady);
        now = Clock::now();
        if (s.WeighDue(now) && (s.arrived || !s.recheck.empty()))
            s.Weigh(now);
        for (Watched& w : s.watched) {
            for (const std::string& endpoint : s.GivenUp(&w, now))
                s.hooks.abandoned(w.sock, endpoint);
        }
        sampleWait = s.WatchHeap(now);
        s.EndClosing(now);
        // Questions first: their connections' starts are on the monitors
        // already, and are read next.
        if (gateReady || s.admission.Holding())
            s.admission.Take();
        s.DrainMonitors(s.admission.Holding(), now);
        // A connection is served from the moment it is judged: a drain of a
        // crowd's events can take a while, and a time from before it would
        // count the owner's reads meanwhile as the newcomer seen.
        s.Admit(Clock::now());
        if (pipeReady || s.commandSeen) {
            s.commandSeen = false;
            running = s.Commands(pipe);
        }
    }
    s.EndClosingAtTheEnd();
    for (Watched& w : s.watched)
        zsock_destroy(&w.monitor);
    s.watched.clear();
}
