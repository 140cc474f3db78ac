#include "MqDropWatch.h"

#include "MqSock.h"

#include <czmq.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

Logger* cMqDropWatch::mpLogger = nullptr;
LogLevel_e cMqDropWatch::mLogLevel = MsgLevel_Warn;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReportEvery = std::chrono::seconds(10);

// One watched socket: the thread's end of its monitor and the drops not yet
// reported.
struct Watched
{
    zsock_t* monitor;
    int type; // the socket's ZeroMQ type: its frame limit depends on the endpoint
    Clock::time_point lastReport;
    bool reported;
    unsigned unreported;
};

// Monitor event frame: 16-bit event, 32-bit value (libzmq's layout).
uint16_t EventOf(zframe_t* frame)
{
    uint16_t event = 0;
    if (frame != nullptr && zframe_size(frame) >= sizeof event)
        std::memcpy(&event, zframe_data(frame), sizeof event);
    return event;
}

// Guards the instance's set of watched sockets, and its life against a
// socket's closer that is stopping a monitor.
std::recursive_mutex& WatchLock()
{
    static std::recursive_mutex lock;
    return lock;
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

zsock_t* MqNewWatchedSock(int type)
{
    zsock_t* sock = MqNewSock(type);
    if (sock == nullptr || type == ZMQ_PUSH)
        return sock;
    cMqDropWatch* watch = cMqDropWatch::GetInstance();
    // A socket without its watch still works: only its drops go unlogged.
    if (watch == nullptr || !watch->Watch(sock, type))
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
    zactor_destroy(&actor);
}

cMqDropWatch::cMqDropWatch()
{
    zsys_init(); // before the instance registers: see Singleton.h
    mpLogger = Logger::GetInstance();
    mpActor.reset(zactor_new(&cMqDropWatch::Run, nullptr));
    MqSetBeforeCloseHook(&EndWatch); // stays: it does nothing without an instance
}

bool cMqDropWatch::Watch(zsock_t* sock, int type)
{
    static std::atomic<unsigned> next{0};
    const std::string endpoint = "inproc://mq-drop-watch-" + std::to_string(next++);
    // Also keeps the actor's pipe to one thread at a time.
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    if (sock == nullptr || zmq_socket_monitor(zsock_resolve(sock), endpoint.c_str(),
                                              ZMQ_EVENT_DISCONNECTED | ZMQ_EVENT_MONITOR_STOPPED) != 0)
        return false;
    // The thread connects before this returns: the socket may close at once.
    if (zstr_sendx(mpActor.get(), "WATCH", endpoint.c_str(), std::to_string(type).c_str(), nullptr) != 0)
        return false;
    if (zsock_wait(mpActor.get()) != 0)
        return false;
    mWatched.insert(sock);
    return true;
}

void cMqDropWatch::Unwatch(zsock_t* sock)
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    if (mWatched.erase(sock) == 0)
        return;
    // Sends the monitor's last event to the thread, which reads it: the
    // thread's end is connected for as long as the instance lives.
    (void)zmq_socket_monitor(zsock_resolve(sock), nullptr, 0);
}

bool cMqDropWatch::IsWatching(zsock_t* sock) const
{
    std::lock_guard<std::recursive_mutex> lock(WatchLock());
    return mWatched.count(sock) != 0;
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
    const Clock::time_point now = Clock::now();
    if (watched->reported && now - watched->lastReport < kReportEvery) {
        ++watched->unreported;
        return;
    }
    SITE_WARN("Connection on %s dropped: the peer left or sent a message over %lld bytes (%u more drops "
              "since the last line)",
              address, static_cast<long long>(MqMaxMessageOf(watched->type, address)), watched->unreported);
    watched->reported = true;
    watched->lastReport = now;
    watched->unreported = 0;
}

// Reads one monitor event; false when the monitor has stopped.
bool ReadEvent(Watched* watched, Logger* mpLogger, LogLevel_e mLogLevel)
{
    zmsg_t* msg = zmsg_recv(watched->monitor);
    if (msg == nullptr)
        return true;
    zframe_t* head = zmsg_first(msg);
    const uint16_t event = EventOf(head);
    zframe_t* address = zmsg_next(msg);
    if (event == ZMQ_EVENT_DISCONNECTED) {
        char* text = address != nullptr ? zframe_strdup(address) : nullptr;
        Report(watched, text != nullptr ? text : "?", mpLogger, mLogLevel);
        zstr_free(&text);
    }
    zmsg_destroy(&msg);
    return event != ZMQ_EVENT_MONITOR_STOPPED;
}

// Handles a command on the pipe; false on "$TERM".
bool Command(zsock_t* pipe, zpoller_t* poller, std::vector<Watched>* watched)
{
    char* command = nullptr;
    char* endpoint = nullptr;
    char* type = nullptr;
    if (zstr_recvx(pipe, &command, &endpoint, &type, nullptr) < 0)
        return false;
    const bool term = command == nullptr || std::strcmp(command, "$TERM") == 0;
    if (!term && endpoint != nullptr && type != nullptr) {
        zsock_t* monitor = zsock_new(ZMQ_PAIR);
        if (monitor != nullptr && zsock_connect(monitor, "%s", endpoint) == 0 &&
            zpoller_add(poller, monitor) == 0) {
            watched->push_back(Watched{monitor, std::atoi(type), Clock::time_point(), false, 0});
            monitor = nullptr;
        }
        zsock_destroy(&monitor);
        zsock_signal(pipe, 0);
    }
    zstr_free(&command);
    zstr_free(&endpoint);
    zstr_free(&type);
    return !term;
}

} // namespace

void cMqDropWatch::Run(zsock_t* pipe, void*)
{
    std::vector<Watched> watched;
    zpoller_t* poller = zpoller_new(pipe, nullptr);
    // An interrupt (SIGINT/SIGTERM) ends the program's loop, not the watch:
    // it ends when the instance is deleted.
    zpoller_set_nonstop(poller, true);
    zsock_signal(pipe, 0);
    bool running = poller != nullptr;
    while (running) {
        void* which = zpoller_wait(poller, -1);
        if (which == pipe) {
            running = Command(pipe, poller, &watched);
            continue;
        }
        if (which == nullptr) {
            running = !zpoller_terminated(poller);
            continue;
        }
        for (auto it = watched.begin(); it != watched.end(); ++it) {
            if (it->monitor != which || ReadEvent(&*it, mpLogger, mLogLevel))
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
