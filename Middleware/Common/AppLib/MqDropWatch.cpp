#include "MqDropWatch.h"

#include "LogRate.h"
#include "MqHeapCeiling.h"
#include "MqSock.h"
#include "MqWatchLoop.h"

#include <czmq.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <vector>

Logger* cMqDropWatch::mpLogger = nullptr;
LogLevel_e cMqDropWatch::mLogLevel = MsgLevel_Warn;

namespace {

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
    // The thread logs, through the program's log gates too (the ledger's
    // refusals), until the instance is deleted: both are made before it, so
    // exit deletes them after it. Gates made later by the thread itself were
    // deleted first at exit while a crowd was still being refused: a use
    // after free, or gates made again for the next line during the exit.
    mpLogger = Logger::GetInstance();
    (void)cLogRates::GetInstance();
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
    // when the heap passes its ceiling (and a publisher's to judge them); a
    // SUB socket's are also followed to libzmq's retry, to find those it
    // gives up on.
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
    // The thread ends a publisher's connections still open kMqCloseLingerMs
    // after its close, before libzmq's timer would (MqSock.h says why); any
    // other socket keeps its linger.
    const std::string key = std::to_string(reinterpret_cast<uintptr_t>(sock));
    if (WithSignalsHeld([&] {
            return zstr_sendx(mpActor.get(), "CLOSING", "", "", key.c_str(), nullptr) == 0 &&
                   zsock_wait(mpActor.get()) == 0;
        }))
        zsock_set_linger(sock, kMqWatchedCloseLingerMs);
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

void cMqDropWatch::Run(zsock_t* pipe, void* arg)
{
    // This thread takes no signal (it starts with the creator's signals
    // held, WithSignalsHeld): a stop is for the program's threads, and one
    // taken here would end a wait early; a monitor without its reader then
    // stalls its socket's close for good. It ends when the instance is
    // deleted.
    cMqDropWatch* self = static_cast<cMqDropWatch*>(arg);
    cMqWatchLoop::Hooks hooks;
    hooks.abandoned = [self](zsock_t* sock, const std::string& endpoint) { self->Abandoned(sock, endpoint); };
    hooks.ledger = [self](zsock_t* sock) { return self->TakeLedger(sock); };
    cMqWatchLoop loop(mpLogger, mLogLevel, self->mCeilingSettings, self->mSamples, self->mCeiling, std::move(hooks));
    loop.Run(pipe);
}
