#include "MqWatchLoop.h"

#include "LogSite.h"
#include "LogText.h"
#include "MqPeerLedger.h"
#include "MqSock.h"
#include "MqDropWatch.h" // kMqRetryWait, kMqPeerCheckEvery

#include <czmq.h>
#include <linux/filter.h>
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
    zsock_t* monitor = nullptr;
    int type = 0;            // the socket's ZeroMQ type: its frame limit depends on the endpoint
    zsock_t* sock = nullptr; // the socket watched: only a key, never used here
    cLogRate drops;
    cLogRate abandons;
    std::set<std::string> made;                     // endpoints it connected
    std::map<std::string, Clock::time_point> ended; // awaiting libzmq's retry since
    std::map<int, ino_t> open;                      // descriptor -> its socket's inode
    std::set<int> shut;                             // open ones this thread ended
    std::shared_ptr<cMqPeerLedger> ledger;          // a publisher's, weighing its connections
    std::set<int> weighed;                          // its open TCP connections
    std::map<int, ino_t> listeners;                 // a publisher's listening TCP sockets
    bool gated = false;                             // they take no new connection now
    cLogRate gates;
};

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

bool IsTcp(const std::string& address)
{
    return address.compare(0, 6, "tcp://") == 0;
}

// The publishers' TCP connections on which data arrived since they were
// last looked at: an edge-triggered epoll set. The kernel forgets a
// descriptor once it is closed, so only new connections are added.
class cArrivals
{
public:
    cArrivals() : mFd(epoll_create1(EPOLL_CLOEXEC)) {}
    ~cArrivals()
    {
        if (mFd >= 0)
            close(mFd);
    }
    cArrivals(const cArrivals&) = delete;
    cArrivals& operator=(const cArrivals&) = delete;

    int Fd() const { return mFd; }
    void Add(int fd) const
    {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = fd;
        if (epoll_ctl(mFd, EPOLL_CTL_ADD, fd, &event) != 0 && errno == EEXIST)
            (void)epoll_ctl(mFd, EPOLL_CTL_MOD, fd, &event);
    }
    // Up to `most` descriptors with new data, without waiting.
    std::vector<int> Take(int most) const
    {
        std::vector<epoll_event> events(static_cast<size_t>(most));
        const int got = mFd >= 0 ? epoll_wait(mFd, events.data(), most, 0) : 0;
        std::vector<int> fds;
        for (int i = 0; i < got; ++i)
            fds.push_back(events[static_cast<size_t>(i)].data.fd);
        return fds;
    }

private:
    int mFd;
};

} // namespace mqwatchloop

using namespace mqwatchloop;

namespace {

// Closes (or opens again) a listening TCP socket to new connections: a
// filter that takes no packet drops every SYN before the kernel answers
// it, so a peer cannot make a connection that libzmq would take, handshake
// and feed before it could be ended. Those already waiting to be accepted
// still come (and are ended as they come, cMqPeerLedger::Accepted).
bool Gate(int fd, bool closed)
{
    if (!closed) {
        const int unused = 0; // the kernel wants an int's room here too
        return setsockopt(fd, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused) == 0 || errno == ENOENT;
    }
    sock_filter none[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
    const sock_fprog program{1, none};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// Milliseconds from now until `at` (0 when past).
int MsUntil(Clock::time_point at, Clock::time_point now)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The sooner of two waits in milliseconds, -1 standing for none.
int Sooner(int a, int b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

} // namespace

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
    cArrivals arrivals;
    std::set<int> recheck; // weighed again on the next pass
    Clock::time_point nextWeigh{};

    cMqHeapCeiling ceiling;
    std::atomic<uint64_t>& samples;  // the instance's count of samples taken
    std::atomic<size_t>& published;  // the instance's copy of the settled ceiling
    Clock::time_point nextSample{};
    Clock::time_point lastEnd{};
    Clock::time_point lastReturn{};
    Clock::time_point lastTrimPast{};
    cLogRate lines;
    Hooks hooks;

    bool Command(zsock_t* pipe);
    int Drain(Watched* w);
    bool Handle(Watched* w, const Event& e);
    bool Track(Watched* w, const Event& e);
    void Report(Watched* w, const std::string& address);
    void Listen(Watched* w, const Event& e);
    void GateListeners(Watched* w);
    void Follow(Watched* w, uint16_t event, const std::string& address);
    std::vector<std::string> GivenUp(Watched* w, Clock::time_point now);
    int NextRetryWait(Clock::time_point now) const;
    bool WeighDue(Clock::time_point now) const { return now >= nextWeigh; }
    void Weigh(Clock::time_point now);
    int WatchHeap(Clock::time_point now);
    size_t SampleMemory(Clock::time_point now);
    size_t DropAll();
    bool ReturnDue(Clock::time_point now) const;
};

cMqWatchLoop::cMqWatchLoop(Logger*& logger, LogLevel_e& level, MqCeilingSettings settings,
                           std::atomic<uint64_t>& samples, std::atomic<size_t>& ceiling, Hooks hooks)
    : mpLogger(logger), mLogLevel(level),
      mpState(std::make_unique<State>(logger, level, settings, samples, ceiling, std::move(hooks)))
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
    if (!term && endpoint != nullptr && type != nullptr && key != nullptr) {
        zsock_t* monitor = zsock_new(ZMQ_PAIR);
        // No limit on this end's queue: libzmq's threads send the events
        // blocking, and a full queue would stop them (the file's header).
        if (monitor != nullptr) {
            zsock_set_rcvhwm(monitor, 0);
            if (zsock_connect(monitor, "%s", endpoint) == 0) {
                zsock_t* sock = reinterpret_cast<zsock_t*>(static_cast<uintptr_t>(std::strtoull(key, nullptr, 10)));
                Watched added{};
                added.monitor = monitor;
                added.type = std::atoi(type);
                added.sock = sock;
                added.ledger = hooks.ledger(sock);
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
            wait = Sooner(wait, MsUntil(ended.second + kMqRetryWait, now));
    }
    return wait;
}

// Notes a connection's start or end in the socket's open connections; a
// publisher's ledger hears of both, and may refuse a new one at once. True
// for the end of one this thread ended: libzmq takes that as the peer
// leaving and connects again by itself, and the line about the heap or the
// ledger's said why.
bool cMqWatchLoop::State::Track(Watched* w, const Event& e)
{
    const int fd = static_cast<int>(e.value);
    ino_t inode = 0;
    if ((e.event == ZMQ_EVENT_CONNECTED || e.event == ZMQ_EVENT_ACCEPTED) && MqSocketInode(fd, &inode)) {
        w->open[fd] = inode;
        w->shut.erase(fd);
        if (w->ledger != nullptr && e.event == ZMQ_EVENT_ACCEPTED) {
            if (w->ledger->Accepted(fd, inode, w->open.size()) == cMqPeerLedger::eVerdict::kDropped) {
                w->shut.insert(fd);
            } else if (IsTcp(e.address)) {
                // Only TCP tells how much libzmq read.
                w->weighed.insert(fd);
                arrivals.Add(fd);
            }
        }
    }
    if (e.event != ZMQ_EVENT_DISCONNECTED)
        return false;
    const auto open = w->open.find(fd);
    if (open != w->open.end()) {
        if (w->ledger != nullptr)
            w->ledger->Ended(fd, open->second);
        w->open.erase(open);
    }
    w->weighed.erase(fd);
    recheck.erase(fd);
    lastEnd = Clock::now();
    return w->shut.erase(fd) != 0;
}

// A publisher's listening TCP sockets, from their start to their close.
void cMqWatchLoop::State::Listen(Watched* w, const Event& e)
{
    const int fd = static_cast<int>(e.value);
    ino_t inode = 0;
    if (e.event == ZMQ_EVENT_LISTENING && IsTcp(e.address) && MqSocketInode(fd, &inode)) {
        w->listeners[fd] = inode;
        if (w->gated)
            (void)Gate(fd, true);
    } else if (e.event == ZMQ_EVENT_CLOSED) {
        w->listeners.erase(fd);
    }
}

// Closes a publisher's listening sockets to new connections while its
// ledger says it is full, and opens them again once it is not.
void cMqWatchLoop::State::GateListeners(Watched* w)
{
    if (w->ledger == nullptr || w->listeners.empty())
        return;
    const bool full = w->ledger->Full(w->open.size());
    if (full == w->gated)
        return;
    w->gated = full;
    for (const auto& listener : w->listeners) {
        ino_t inode = 0;
        if (MqSocketInode(listener.first, &inode) && inode == listener.second)
            (void)Gate(listener.first, full);
    }
    unsigned held = 0;
    if (w->gates.Admit(Clock::now(), &held))
        SITE_WARN("A publisher %s: %zu connections, %zu bytes of subscriptions (%u more changes since the last "
                  "line)",
                  full ? "takes no new connection" : "takes new connections again", w->open.size(),
                  w->ledger->HeldByAll(), held);
}

// Handles one event; false when the monitor has stopped.
bool cMqWatchLoop::State::Handle(Watched* w, const Event& e)
{
    Listen(w, e);
    if (Track(w, e))
        return true;
    if (e.event == ZMQ_EVENT_DISCONNECTED)
        Report(w, e.address.empty() ? "?" : e.address);
    Follow(w, e.event, e.address);
    return e.event != ZMQ_EVENT_MONITOR_STOPPED;
}

// Reads up to kEventsPerPass events of w's monitor: 1 when it read some, 0
// when none waited, -1 when the monitor stopped.
int cMqWatchLoop::State::Drain(Watched* w)
{
    Event e;
    int read = 0;
    for (; read < kEventsPerPass && NextEvent(w->monitor, &e); ++read) {
        if (!Handle(w, e))
            return -1;
    }
    return read > 0 ? 1 : 0;
}

// Weighs the publishers' TCP connections on which data arrived (and those
// to be weighed again) against their budgets.
void cMqWatchLoop::State::Weigh(Clock::time_point now)
{
    std::set<int> due;
    due.swap(recheck);
    for (int fd : arrivals.Take(kWeighedPerPass))
        due.insert(fd);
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
            if (w.ledger->CheckRead(fd, open->second, &again) == cMqPeerLedger::eVerdict::kKept && again)
                recheck.insert(fd);
        }
    }
}

// Shuts every open connection of the watched sockets down beneath libzmq,
// which ends each as if the peer had left. A descriptor whose socket is no
// longer the connection's (libzmq closed it and the number went to
// something else) is left alone. The number shut down.
size_t cMqWatchLoop::State::DropAll()
{
    size_t dropped = 0;
    for (Watched& w : watched) {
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
            const size_t dropped = DropAll();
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
    return MsUntil(nextSample, now);
}

void cMqWatchLoop::Run(zsock_t* pipe)
{
    State& s = *mpState;
    // Its own name, so that a per-thread profile of the program (top -H,
    // /proc/<pid>/task) tells its time from the program's.
    (void)pthread_setname_np(pthread_self(), kMqWatchThreadName);
    zsock_signal(pipe, 0);
    bool running = true;
    int sampleWait = 0;
    std::vector<zmq_pollitem_t> items;
    while (running) {
        Clock::time_point now = Clock::now();
        // The arrivals are looked at no more often than kMqPeerCheckEvery:
        // until then their descriptor stays out of the poll.
        const bool weigh = s.WeighDue(now);
        int wait = Sooner(s.NextRetryWait(now), sampleWait);
        wait = weigh ? (s.recheck.empty() ? wait : 0) : Sooner(wait, MsUntil(s.nextWeigh, now));
        items.clear();
        items.push_back(zmq_pollitem_t{zsock_resolve(pipe), 0, ZMQ_POLLIN, 0});
        for (const Watched& w : s.watched)
            items.push_back(zmq_pollitem_t{zsock_resolve(w.monitor), 0, ZMQ_POLLIN, 0});
        if (weigh)
            items.push_back(zmq_pollitem_t{nullptr, s.arrivals.Fd(), ZMQ_POLLIN, 0});
        if (zmq_poll(items.data(), static_cast<int>(items.size()), wait) < 0 && zmq_errno() == ETERM)
            break;
        now = Clock::now();
        if (s.WeighDue(now))
            s.Weigh(now);
        for (Watched& w : s.watched) {
            for (const std::string& endpoint : s.GivenUp(&w, now))
                s.hooks.abandoned(w.sock, endpoint);
        }
        sampleWait = s.WatchHeap(now);
        // The monitors polled, in the order of the items; a stopped one goes.
        for (size_t i = 0, item = 1; i < s.watched.size(); ++item) {
            if ((items[item].revents & ZMQ_POLLIN) == 0 || s.Drain(&s.watched[i]) >= 0) {
                // The owner's reads change what the publisher holds too.
                s.GateListeners(&s.watched[i]);
                ++i;
                continue;
            }
            zsock_destroy(&s.watched[i].monitor);
            s.watched.erase(s.watched.begin() + static_cast<long>(i));
        }
        if (items[0].revents & ZMQ_POLLIN)
            running = s.Command(pipe);
    }
    for (Watched& w : s.watched)
        zsock_destroy(&w.monitor);
    s.watched.clear();
}
