#include "MqDropWatch.h"

#include "LogRate.h"
#include "LogText.h"
#include "MqHeapCeiling.h"
#include "MqPeerLedger.h"
#include "MqSock.h"

#include <czmq.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <vector>

Logger* cMqDropWatch::mpLogger = nullptr;
LogLevel_e cMqDropWatch::mLogLevel = MsgLevel_Warn;

namespace {

using Clock = cLogRate::Clock;

// One watched socket: the thread's end of its monitor, the gates of its
// drop and give-up lines (the socket is the lines' kind), its open
// connections and, for a SUB socket, the connections it made and those that
// ended without a retry so far.
struct Watched
{
    zsock_t* monitor;
    int type;      // the socket's ZeroMQ type: its frame limit depends on the endpoint
    zsock_t* sock; // the socket watched: only a key, never used here
    cLogRate drops;
    cLogRate abandons;
    std::set<std::string> made;                     // endpoints it connected
    std::map<std::string, Clock::time_point> ended; // awaiting libzmq's retry since
    std::map<int, ino_t> open;                      // descriptor -> its socket's inode
    std::set<int> shut;                             // open ones this thread shut down
    std::shared_ptr<cMqPeerLedger> ledger;          // a publisher's, weighing its connections
    std::set<int> weighed;                          // its open TCP connections
};

// Monitor event frame: 16-bit event, 32-bit value (libzmq's layout).
uint16_t EventOf(zframe_t* frame)
{
    uint16_t event = 0;
    if (frame != nullptr && zframe_size(frame) >= sizeof event)
        std::memcpy(&event, zframe_data(frame), sizeof event);
    return event;
}

// The event's value: the connection's descriptor for a connection's start
// and end.
uint32_t ValueOf(zframe_t* frame)
{
    uint32_t value = 0;
    if (frame != nullptr && zframe_size(frame) >= sizeof(uint16_t) + sizeof value)
        std::memcpy(&value, zframe_data(frame) + sizeof(uint16_t), sizeof value);
    return value;
}

// Guards the instance's set of watched sockets, and its life against a
// socket's closer that is stopping a monitor.
std::recursive_mutex& WatchLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A round trip with the watch's thread, with the calling thread's signals
// held (another thread, or this one afterwards, takes them): a signal would
// end the wait for the answer early (EINTR), and the two threads would no
// longer agree on which answer is whose; at the end, the thread's sockets
// would outlive the context. The faults a thread raises itself stay open.
template <class RoundTrip>
auto WithSignalsHeld(RoundTrip roundTrip)
{
    sigset_t held;
    sigfillset(&held);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&held, fault);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    auto result = roundTrip();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

// Before a socket closes (MqCloseSock): its watch ends. The lock is held
// from the look-up to the end of the stop: the instance (and its thread, the
// reader of the monitor's last event) cannot go between.
void EndWatch(zsock_t* sock)
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    if (cMqDropWatch* watch = cSingleton<cMqDropWatch>::Existing())
        watch->Unwatch(sock);
}

} // namespace

zsock_t* MqNewWatchedSock(int type, std::shared_ptr<cMqPeerLedger> ledger)
{
    zsock_t* sock = MqNewSock(type);
    if (sock == nullptr || type == ZMQ_PUSH)
        return sock;
    cMqDropWatch* watch = cMqDropWatch::GetInstance();
    // A socket without its watch still works: only its drops go unlogged.
    if (watch == nullptr || !watch->Watch(sock, type, std::move(ledger)))
        Logger::Fprintf(stderr, "%s|%u| \"Dropped connections of a socket are not logged\"", __FILE_NAME__,
                        __LINE__);
    return sock;
}

cMqDropWatch* cMqDropWatch::GetInstance()
{
    return cSingleton<cMqDropWatch>::GetOrCreate(
        [] {
            cMqDropWatch* watch = new cMqDropWatch();
            if (watch->mpActor == nullptr) {
                delete watch;
                watch = nullptr;
            }
            return watch;
        },
        nullptr);
}

void cMqDropWatch::DeleteInstance()
{
    cSingleton<cMqDropWatch>::Delete();
}

void cMqDropWatch::ActorCloser::operator()(zactor_t* actor) const
{
    // zactor_destroy waits for the thread's end.
    (void)WithSignalsHeld([&actor] {
        zactor_destroy(&actor);
        return true;
    });
}

cMqDropWatch::cMqDropWatch()
{
    zsys_init(); // before the instance registers: see Singleton.h
    mpLogger = Logger::GetInstance();
    mCeilingSettings = MqCeilingSettingsFromEnvironment();
    // zactor_new waits for the thread's start; the thread keeps the held
    // signals (Run).
    mpActor.reset(WithSignalsHeld([this] { return zactor_new(&cMqDropWatch::Run, this); }));
    (void)MqAddBeforeCloseHook(&EndWatch); // stays: it does nothing without an instance
}

bool cMqDropWatch::Watch(zsock_t* sock, int type, std::shared_ptr<cMqPeerLedger> ledger)
{
    static std::atomic<unsigned> next{0};
    const std::string endpoint = "inproc://mq-drop-watch-" + std::to_string(next++);
    // Also keeps the actor's pipe to one thread at a time.
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    // Every socket's connections are known from start to end, to drop them
    // when the heap passes its ceiling; a SUB socket's are also followed to
    // libzmq's retry, to find those it gives up on.
    const int events = ZMQ_EVENT_CONNECTED | ZMQ_EVENT_ACCEPTED | ZMQ_EVENT_DISCONNECTED |
                       ZMQ_EVENT_MONITOR_STOPPED | (type == ZMQ_SUB ? ZMQ_EVENT_CONNECT_RETRIED : 0);
    // The thread connects before this returns: the socket may close at once.
    const std::string key = std::to_string(reinterpret_cast<uintptr_t>(sock));
    if (ledger != nullptr) {
        std::lock_guard<std::mutex> ledgers(mAbandonedLock);
        mLedgers[sock] = std::move(ledger);
    }
    const bool watched = sock != nullptr && WithSignalsHeld([&] {
        return zmq_socket_monitor(zsock_resolve(sock), endpoint.c_str(), events) == 0 &&
               zstr_sendx(mpActor.get(), "WATCH", endpoint.c_str(), std::to_string(type).c_str(), key.c_str(),
                          nullptr) == 0 &&
               zsock_wait(mpActor.get()) == 0;
    });
    std::lock_guard<std::mutex> abandoned(mAbandonedLock);
    if (!watched) {
        mLedgers.erase(sock);
        return false;
    }
    mWatched.insert(sock);
    mAbandoned[sock].clear();
    return true;
}

void cMqDropWatch::Unwatch(zsock_t* sock)
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    if (mWatched.erase(sock) == 0)
        return;
    {
        // The address may serve a new socket later.
        std::lock_guard<std::mutex> abandoned(mAbandonedLock);
        mAbandoned.erase(sock);
        mLedgers.erase(sock); // when the thread could not take it
    }
    // Sends the monitor's last event to the thread, which reads it: the
    // thread's end is connected for as long as the instance lives.
    (void)zmq_socket_monitor(zsock_resolve(sock), nullptr, 0);
}

size_t cMqDropWatch::MemoryCeiling() const
{
    return mCeiling.load();
}

uint64_t cMqDropWatch::MemorySamples() const
{
    return mSamples.load();
}

bool cMqDropWatch::IsWatching(zsock_t* sock) const
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    return mWatched.count(sock) != 0;
}

std::vector<std::string> cMqDropWatch::TakeAbandoned(zsock_t* sock)
{
    std::lock_guard<std::mutex> lock(mAbandonedLock);
    const auto it = mAbandoned.find(sock);
    if (it == mAbandoned.end())
        return {};
    std::vector<std::string> endpoints(it->second.begin(), it->second.end());
    it->second.clear();
    return endpoints;
}

void cMqDropWatch::Abandoned(zsock_t* sock, const std::string& endpoint)
{
    std::lock_guard<std::mutex> lock(mAbandonedLock);
    // Only for a socket still watched: a closed socket's address may be
    // reused by a new one.
    const auto it = mAbandoned.find(sock);
    if (it != mAbandoned.end())
        it->second.insert(endpoint);
}

std::shared_ptr<cMqPeerLedger> cMqDropWatch::TakeLedger(zsock_t* sock)
{
    std::lock_guard<std::mutex> lock(mAbandonedLock);
    const auto it = mLedgers.find(sock);
    if (it == mLedgers.end())
        return nullptr;
    std::shared_ptr<cMqPeerLedger> ledger = std::move(it->second);
    mLedgers.erase(it);
    return ledger;
}

std::vector<std::string> MqAbandonedEndpoints(zsock_t* sock)
{
    // Held while the instance is used: it cannot be deleted meanwhile.
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    cMqDropWatch* watch = cSingleton<cMqDropWatch>::Existing();
    return watch != nullptr ? watch->TakeAbandoned(sock) : std::vector<std::string>();
}

cMqDropWatch::~cMqDropWatch()
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    // Not on the sockets' own threads: libzmq guards a socket's monitor with
    // a lock of its own (its I/O thread and reaper send the events), and the
    // lock held here keeps each socket from closing meanwhile.
    for (zsock_t* sock : mWatched)
        (void)zmq_socket_monitor(zsock_resolve(sock), nullptr, 0);
    mWatched.clear();
}

namespace {

// Logs a drop now or counts it for a later line.
void Report(Watched* watched, const char* address, Logger* mpLogger, LogLevel_e mLogLevel)
{
    unsigned held = 0;
    if (!watched->drops.Admit(Clock::now(), &held))
        return;
    SITE_WARN("Connection on %s dropped: the peer left or sent a message over %lld bytes (%u more drops "
              "since the last line)",
              LogShownText(address).c_str(), static_cast<long long>(MqMaxMessageOf(watched->type, address)), held);
}

// Follows the life of a connection the socket made: libzmq reports each
// start (connected) and each retry it schedules (retried), and a drop not
// followed by a retry is one it gave up on.
void Follow(Watched* watched, uint16_t event, const std::string& address)
{
    if (watched->type != ZMQ_SUB)
        return;
    switch (event) {
    case ZMQ_EVENT_CONNECTED:
        watched->made.insert(address);
        watched->ended.erase(address);
        break;
    case ZMQ_EVENT_CONNECT_RETRIED:
        watched->ended.erase(address);
        break;
    case ZMQ_EVENT_DISCONNECTED:
        if (watched->made.count(address) != 0)
            watched->ended.emplace(address, Clock::now());
        break;
    default:
        break;
    }
}

// The ended connections whose retry did not come within kMqRetryWait, each
// logged now or counted for a later line; they are forgotten until the
// owner connects them again.
std::vector<std::string> GivenUp(Watched* watched, Clock::time_point now, Logger* mpLogger,
                                 LogLevel_e mLogLevel)
{
    std::vector<std::string> given;
    for (auto it = watched->ended.begin(); it != watched->ended.end();) {
        if (now - it->second < kMqRetryWait) {
            ++it;
            continue;
        }
        unsigned held = 0;
        if (watched->abandons.Admit(now, &held))
            SITE_WARN("Connection to %s ended on a protocol error (a frame over %lld bytes or a peer that is not "
                      "ZeroMQ) and is connected again (%u more since the last line)",
                      LogShownText(it->first).c_str(), static_cast<long long>(MqMaxMessageOf(watched->type, it->first.c_str())),
                      held);
        given.push_back(it->first);
        watched->made.erase(it->first);
        it = watched->ended.erase(it);
    }
    return given;
}

// Milliseconds until the first ended connection counts as given up; -1
// when none is waiting.
int NextWait(const std::vector<Watched>& watched, Clock::time_point now)
{
    int wait = -1;
    for (const Watched& w : watched) {
        for (const auto& ended : w.ended) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(ended.second + kMqRetryWait - now);
            const int ms = static_cast<int>(std::max<long long>(0, left.count()));
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
    }
    return wait;
}

// The heap against its ceiling (MqHeapCeiling.h), and the return of freed
// pages once connections ended: the allocator keeps the pages unless asked.
// When libzmq frees what an ended connection held is not seen from here: a
// publisher's, when the socket's owner next serves it (MqPublishers.h); a
// subscriber's unfinished message, on libzmq's I/O thread once it has read
// what the kernel still held of the connection. Pages freed after the last
// return would stay with the program for good while its memory is under the
// ceiling, so they are asked for again every kReturnAgain until kReturnFor
// after the end.
struct HeapWatch
{
    // Pages go back this long after the last connection ended, or this
    // often while connections keep ending.
    static constexpr auto kReturnAfter = std::chrono::milliseconds(500);
    static constexpr auto kReturnEvery = std::chrono::seconds(2);
    // Then again this often, for this long after the last end.
    static constexpr auto kReturnAgain = std::chrono::seconds(1);
    static constexpr auto kReturnFor = std::chrono::seconds(10);

    HeapWatch(MqCeilingSettings settings, std::atomic<uint64_t>& s, std::atomic<size_t>& p)
        : ceiling(settings), samples(s), published(p)
    {
    }

    cMqHeapCeiling ceiling;
    std::atomic<uint64_t>& samples;  // the instance's count of samples taken
    std::atomic<size_t>& published;  // the instance's copy of the settled ceiling
    Clock::time_point nextSample{};
    Clock::time_point lastEnd{};
    Clock::time_point lastReturn{};
    cLogRate lines;
};

// Notes a connection's start or end in the socket's open connections. True
// for the end of one this thread shut down: libzmq takes that as the peer
// leaving and connects again by itself, however long it first takes to
// free what the connection held, and the line about the heap said why.
bool Track(Watched* watched, uint16_t event, uint32_t value, HeapWatch* heap)
{
    const int fd = static_cast<int>(value);
    ino_t inode = 0;
    if ((event == ZMQ_EVENT_CONNECTED || event == ZMQ_EVENT_ACCEPTED) && MqSocketInode(fd, &inode)) {
        watched->open[fd] = inode;
        watched->shut.erase(fd);
    }
    if (event != ZMQ_EVENT_DISCONNECTED)
        return false;
    watched->open.erase(fd);
    watched->weighed.erase(fd);
    heap->lastEnd = Clock::now();
    return watched->shut.erase(fd) != 0;
}

// Reads one monitor event; false when the monitor has stopped.
bool ReadEvent(Watched* watched, HeapWatch* heap, Logger* mpLogger, LogLevel_e mLogLevel)
{
    zmsg_t* msg = zmsg_recv(watched->monitor);
    if (msg == nullptr)
        return true;
    zframe_t* head = zmsg_first(msg);
    const uint16_t event = EventOf(head);
    if (Track(watched, event, ValueOf(head), heap)) {
        zmsg_destroy(&msg);
        return true;
    }
    zframe_t* address = zmsg_next(msg);
    char* text = address != nullptr ? zframe_strdup(address) : nullptr;
    const char* name = text != nullptr ? text : "?";
    // Only TCP tells how much libzmq read.
    if (event == ZMQ_EVENT_ACCEPTED && watched->ledger != nullptr && std::strncmp(name, "tcp://", 6) == 0)
        watched->weighed.insert(static_cast<int>(ValueOf(head)));
    if (event == ZMQ_EVENT_DISCONNECTED)
        Report(watched, name, mpLogger, mLogLevel);
    Follow(watched, event, name);
    zstr_free(&text);
    zmsg_destroy(&msg);
    return event != ZMQ_EVENT_MONITOR_STOPPED;
}

// Shuts every open connection of the watched sockets down beneath libzmq,
// which ends each as if the peer had left. A descriptor whose socket is no
// longer the connection's (libzmq closed it and the number went to
// something else) is left alone. The number shut down.
size_t DropAll(std::vector<Watched>* watched)
{
    size_t dropped = 0;
    for (Watched& w : *watched) {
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
// freed meanwhile went back (the allocator may keep many after a drop).
size_t SampleMemory(const cMqHeapCeiling& ceiling)
{
    const size_t inUse = MqMemoryInUse();
    if (ceiling.Ceiling() == 0 || inUse <= ceiling.Ceiling())
        return inUse;
    MqReturnFreedMemory();
    return MqMemoryInUse();
}

// Whether freed pages are to go back now (HeapWatch).
bool ReturnDue(const HeapWatch& heap, Clock::time_point now)
{
    if (heap.lastEnd == Clock::time_point{})
        return false;
    const auto sinceReturn = now - heap.lastReturn;
    if (heap.lastEnd > heap.lastReturn)
        return now - heap.lastEnd >= HeapWatch::kReturnAfter || sinceReturn >= HeapWatch::kReturnEvery;
    return now - heap.lastEnd <= HeapWatch::kReturnFor && sinceReturn >= HeapWatch::kReturnAgain;
}

// Samples the program's memory when due and drops every connection past its
// ceiling; gives freed pages back when due. Milliseconds until the next
// sample.
int WatchHeap(std::vector<Watched>* watched, HeapWatch* heap, Clock::time_point now, Logger* mpLogger,
              LogLevel_e mLogLevel)
{
    if (now >= heap->nextSample) {
        heap->nextSample = now + kMqHeapSampleEvery;
        const size_t inUse = SampleMemory(heap->ceiling);
        const bool past = heap->ceiling.Past(inUse, now);
        heap->samples.fetch_add(1);
        heap->published.store(heap->ceiling.Settled() ? heap->ceiling.Ceiling() : 0);
        if (past) {
            const size_t dropped = DropAll(watched);
            heap->lastEnd = now;
            unsigned held = 0;
            if (heap->lines.Admit(now, &held))
                SITE_WARN("Memory at %zu MiB, past its ceiling of %zu MiB: %zu connections dropped and made again, "
                          "what they held in flight is lost (%u more times since the last line)",
                          inUse >> 20, heap->ceiling.Ceiling() >> 20, dropped, held);
        }
    }
    if (ReturnDue(*heap, now)) {
        MqReturnFreedMemory();
        heap->lastReturn = now;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(heap->nextSample - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Weighs the publishers' TCP connections against their budgets when due.
void WeighReads(std::vector<Watched>* watched, Clock::time_point* next, Clock::time_point now)
{
    if (now < *next)
        return;
    *next = now + kMqPeerCheckEvery;
    for (Watched& w : *watched) {
        for (const int fd : w.weighed) {
            const auto open = w.open.find(fd);
            if (open != w.open.end())
                (void)w.ledger->CheckRead(fd, open->second);
        }
    }
}

// Milliseconds until the next look at the publishers' TCP connections; -1
// while there is none (a new one is looked at from its first event on).
int WeighWait(const std::vector<Watched>& watched, Clock::time_point next, Clock::time_point now)
{
    const bool any = std::any_of(watched.begin(), watched.end(), [](const Watched& w) { return !w.weighed.empty(); });
    if (!any)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The sooner of two waits in milliseconds, -1 standing for none.
int Sooner(int a, int b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// Handles a command on the pipe; false on "$TERM".
bool Command(zsock_t* pipe, zpoller_t* poller, std::vector<Watched>* watched)
{
    char* command = nullptr;
    char* endpoint = nullptr;
    char* type = nullptr;
    char* key = nullptr;
    if (zstr_recvx(pipe, &command, &endpoint, &type, &key, nullptr) < 0)
        return false;
    const bool term = command == nullptr || std::strcmp(command, "$TERM") == 0;
    if (!term && endpoint != nullptr && type != nullptr && key != nullptr) {
        zsock_t* monitor = zsock_new(ZMQ_PAIR);
        if (monitor != nullptr && zsock_connect(monitor, "%s", endpoint) == 0 &&
            zpoller_add(poller, monitor) == 0) {
            Watched added{monitor, std::atoi(type),
                          reinterpret_cast<zsock_t*>(static_cast<uintptr_t>(std::strtoull(key, nullptr, 10))),
                          {}, {}, {}, {}, {}, {}, nullptr, {}};
            watched->push_back(std::move(added));
            monitor = nullptr;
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

} // namespace

void cMqDropWatch::Run(zsock_t* pipe, void* arg)
{
    // This thread takes no signal (it starts with the creator's signals
    // held, WithSignalsHeld): a stop is for the program's threads, and one
    // taken here would end the wait below with EINTR, which the poller
    // reports as its end; a monitor without its reader then stalls its
    // socket's close for good.
    cMqDropWatch* self = static_cast<cMqDropWatch*>(arg);
    std::vector<Watched> watched;
    zpoller_t* poller = zpoller_new(pipe, nullptr);
    // An interrupt (SIGINT/SIGTERM) ends the program's loop, not the watch:
    // it ends when the instance is deleted.
    zpoller_set_nonstop(poller, true);
    zsock_signal(pipe, 0);
    HeapWatch heap(self->mCeilingSettings, self->mSamples, self->mCeiling);
    int sampleWait = 0;
    Clock::time_point nextWeigh{};
    bool running = poller != nullptr;
    while (running) {
        const Clock::time_point start = Clock::now();
        const int retryWait = NextWait(watched, start);
        const int weighWait = WeighWait(watched, nextWeigh, start);
        void* which = zpoller_wait(poller, Sooner(Sooner(retryWait, sampleWait), weighWait));
        const Clock::time_point now = Clock::now();
        WeighReads(&watched, &nextWeigh, now);
        for (Watched& w : watched) {
            for (const std::string& endpoint : GivenUp(&w, now, mpLogger, mLogLevel))
                self->Abandoned(w.sock, endpoint);
        }
        sampleWait = WatchHeap(&watched, &heap, now, mpLogger, mLogLevel);
        if (which == pipe) {
            const size_t before = watched.size();
            running = Command(pipe, poller, &watched);
            if (watched.size() > before)
                watched.back().ledger = self->TakeLedger(watched.back().sock);
            continue;
        }
        if (which == nullptr) {
            running = !zpoller_terminated(poller);
            continue;
        }
        for (auto it = watched.begin(); it != watched.end(); ++it) {
            if (it->monitor != which || ReadEvent(&*it, &heap, mpLogger, mLogLevel))
                continue;
            zpoller_remove(poller, it->monitor);
            zsock_destroy(&it->monitor);
            watched.erase(it);
            break;
        }
    }
    for (Watched& w : watched)
        zsock_destroy(&w.monitor);
    zpoller_destroy(&poller);
}
