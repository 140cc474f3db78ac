// peer-attack: what a hostile peer makes one program of the unit hold, and
// whether the program keeps its heartbeat and its peers. Runs the program
// in a run root of its own, with the log sink and the heartbeat monitor
// faked, hostile publishers (XPUB: they learn what the program subscribes)
// bound where it connects, and prints one line of figures. For the figures
// of a change, run it on a Release build before and after, inside the
// network sandbox (tools/peer-attack-figures.sh runs the usual set).
//
// Attacks:
//   frames       one message whose frames never end, written on the wire
//                at the first endpoint: --count frames of --size bytes, as
//                fast as the program reads, until it drops the connection
//                or its memory grew by --cap MiB; then whether it connects
//                again. The tool's writes may block long after the drop, so
//                the drop is also taken from the program's log line about
//                its memory ceiling: when it connected again after it (seen
//                on the port), and its resident size 0.5 to 5 s after it
//   documents    --count documents of --size bytes on the first subscribed
//                topic, sent at once (they queue in the program)
//   large        one document of --size bytes on every topic subscribed on
//                every hostile publisher
//   connections  --count ZeroMQ connections to --connect (a port the
//                program binds), then the program's CPU share and whether a
//                new subscriber still completes its handshake
//   subscriptions  --count distinct subscriptions of --size bytes (127 by
//                default) sent to the publisher at --connect on one
//                connection, as fast as it reads, until it drops the
//                connection or its memory grew by --cap MiB
//   pubframes    one message whose frames never end, sent to the publisher
//                at --connect: --count frames of --size bytes, until it
//                drops the connection or its memory grew by --cap MiB
//   churn        connections to --connect made (through the handshake) and
//                closed, one after the other, for --seconds; then --seconds
//                of quiet
//   idle         --count subscribers of every topic at --connect that never
//                read, for --seconds; then closed, and --seconds of quiet
// Memory is VmRSS (base before the attack, peak while it lasts, end after
// --seconds of quiet); heartbeat gaps are those seen by the fake monitor
// from the attack's start to the end. --verbose also prints, on standard
// error, the subscriptions learnt, every beat and log line on one time line
// (seconds from the attack's start, which it gives on the monotonic clock
// that perf -k CLOCK_MONOTONIC records on) and the program's output.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RawZmtpSubscriber.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqSock.h"

#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

struct Args
{
    std::vector<std::string> binds;
    std::string board;    // "main" or "card": simulated board made first
    std::string simboard; // the simboard program
    std::string hbKey;
    std::string hbTcp;
    std::string attack;
    std::string connect;
    size_t size = 8 << 20;
    int count = 1;
    int seconds = 10;
    long capMiB = 1024;
    int wait = 3;       // seconds from the program's subscriptions to the attack
    int again = 0;      // frames: seconds of a flood begun again after each drop
    double rateMiB = 0; // frames: MiB a second, 0 as fast as the program reads
    bool verbose = false;
    std::vector<std::string> env;
    std::vector<std::string> program;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: peer-attack --attack frames|documents|large|connections|subscriptions|pubframes|churn|idle\n"
                 "         [--bind ENDPOINT]...\n"
                 "         [--size BYTES] [--count N] [--seconds S] [--cap MIB] [--connect ENDPOINT]\n"
                 "         [--wait S] [--again S [--rate MIB]]\n"
                 "         [--board main|card --simboard PATH] [--hb KEY] [--hb-tcp ADDRESS]\n"
                 "         [--env NAME=VALUE]... [--verbose] -- PROGRAM [ARGS...]\n"
                 "ENDPOINT: tcp://ADDRESS:PORT, or ipc:NAME for NAME in the run root's message folder;\n"
                 "ENDPOINT@BYTES: that publisher's documents are of BYTES, not --size.\n");
}

bool Parse(int argc, char** argv, Args* a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--") {
            a->program.assign(argv + i + 1, argv + argc);
            break;
        }
        if (o == "--verbose") {
            a->verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (o == "--bind")
            a->binds.push_back(v);
        else if (o == "--board")
            a->board = v;
        else if (o == "--simboard")
            a->simboard = v;
        else if (o == "--hb")
            a->hbKey = v;
        else if (o == "--hb-tcp")
            a->hbTcp = v;
        else if (o == "--attack")
            a->attack = v;
        else if (o == "--connect")
            a->connect = v;
        else if (o == "--size")
            a->size = std::strtoull(v.c_str(), nullptr, 0);
        else if (o == "--count")
            a->count = std::atoi(v.c_str());
        else if (o == "--seconds")
            a->seconds = std::atoi(v.c_str());
        else if (o == "--cap")
            a->capMiB = std::atol(v.c_str());
        else if (o == "--wait")
            a->wait = std::atoi(v.c_str());
        else if (o == "--again")
            a->again = std::atoi(v.c_str());
        else if (o == "--rate")
            a->rateMiB = std::atof(v.c_str());
        else if (o == "--env")
            a->env.push_back(v);
        else
            return false;
    }
    return !a->program.empty() && !a->attack.empty();
}

std::string Endpoint(const std::string& text)
{
    return text.rfind("ipc:", 0) == 0 && text.rfind("ipc://", 0) != 0 ? MqIpcEndpoint(text.substr(4).c_str()) : text;
}

// Hands each frame waiting on sock to take, without waiting.
void Drain(void* sock, const std::function<void(const char* data, size_t size)>& take)
{
    for (;;) {
        zmq_msg_t msg;
        zmq_msg_init(&msg);
        if (zmq_msg_recv(&msg, sock, ZMQ_DONTWAIT) < 0) {
            zmq_msg_close(&msg);
            return;
        }
        take(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
        zmq_msg_close(&msg);
    }
}

// One hostile publisher, on a context of the tool's own.
class cHostile
{
public:
    explicit cHostile(void* ctx) : mpSock(zmq_socket(ctx, ZMQ_XPUB))
    {
        const int on = 1, none = 0, linger = kMqCloseLingerMs; // see MqSock.h
        zmq_setsockopt(mpSock, ZMQ_XPUB_VERBOSE, &on, sizeof on);
        zmq_setsockopt(mpSock, ZMQ_SNDHWM, &none, sizeof none);
        zmq_setsockopt(mpSock, ZMQ_LINGER, &linger, sizeof linger);
    }
    ~cHostile() { zmq_close(mpSock); }

    bool Bind(const std::string& endpoint) { return zmq_bind(mpSock, endpoint.c_str()) == 0; }

    // Takes the subscriptions that arrived; true when a new one came.
    bool Learn()
    {
        bool fresh = false;
        Drain(mpSock, [&](const char* data, size_t length) {
            if (length > 0 && data[0] == 1) {
                mTopics.insert(std::string(data + 1, length - 1));
                fresh = true;
            }
        });
        return fresh;
    }
    const std::set<std::string>& Topics() const { return mTopics; }
    size_t size = 0; // of its large documents

    // Sends bytes that stay valid until the tool ends, without a copy.
    bool Send(const std::string& bytes, bool more)
    {
        return zmq_send(mpSock, bytes.data(), bytes.size(), more ? ZMQ_SNDMORE : 0) >= 0;
    }

private:
    void* mpSock;
    std::set<std::string> mTopics;
};

struct Sampler
{
    pid_t pid;
    long base = 0;
    long peak = 0;
    void Sample()
    {
        const long rss = StatusKb(pid, "VmRSS");
        peak = std::max(peak, rss);
    }
};

std::string SoftFileLimit(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (line.rfind("Max open files", 0) == 0) {
            char soft[32] = {}, hard[32] = {};
            if (std::sscanf(line.c_str() + 14, "%31s %31s", soft, hard) == 2)
                return std::string(soft) + "/" + hard;
        }
    }
    return "?";
}

// The longest time without a beat of `key` from `from` to `to`, in seconds.
double MaxBeatGap(const cFakeHbMon& mon, const std::string& key, Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(mon.LongestBeatGap(key, from, to)).count();
}

// Watches for `seconds`, sampling; calls `step` each round (false stops).
void Watch(Sampler* s, int seconds, const std::function<bool()>& step = nullptr)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        s->Sample();
        if (step && !step())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the sampling pace
    }
}

// The local ports of the TCP connections made to `port` in this network
// namespace (/proc/net/tcp, in any state but a listening one).
std::set<unsigned> ConnectionsTo(unsigned port)
{
    std::set<unsigned> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        unsigned local = 0, remote = 0, state = 0;
        if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%x %x", &local, &remote, &state) == 3 && remote == port &&
            state != 0x0A)
            ports.insert(local);
    }
    return ports;
}

// The program's memory, and the connections it makes to the frame flood's
// port, sampled every 10 ms on a thread of their own while the flood's
// writes may block: when the program dropped the flood, when it connected
// again, and what it kept meanwhile.
class cFloodWatch
{
public:
    cFloodWatch(pid_t pid, unsigned port) : mPid(pid), mPort(port), mFirst(ConnectionsTo(port))
    {
        mThread = std::thread([this] { Run(); });
    }
    ~cFloodWatch()
    {
        mbStop = true;
        mThread.join();
    }
    // The first time after `after` that the program had a connection to the
    // port other than those it had when the watch began.
    std::optional<Clock::time_point> ConnectedAgain(Clock::time_point after)
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (const auto& c : mConnected)
            if (c >= after)
                return c;
        return std::nullopt;
    }
    // The resident size nearest to `at` that was sampled; -1 before any.
    long RssAt(Clock::time_point at)
    {
        std::lock_guard<std::mutex> lock(mLock);
        long rss = -1;
        for (const auto& r : mRss)
            if (r.first <= at)
                rss = r.second;
        return rss;
    }

private:
    void Run()
    {
        while (!mbStop) {
            const long rss = StatusKb(mPid, "VmRSS");
            std::set<unsigned> now = ConnectionsTo(mPort);
            const bool fresh =
                std::any_of(now.begin(), now.end(), [&](unsigned p) { return mFirst.count(p) == 0; });
            {
                std::lock_guard<std::mutex> lock(mLock);
                mRss.emplace_back(Clock::now(), rss);
                if (fresh && (mConnected.empty() || now != mLast))
                    mConnected.push_back(Clock::now());
            }
            mLast = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    pid_t mPid;
    unsigned mPort;
    std::set<unsigned> mFirst;
    std::set<unsigned> mLast;
    std::mutex mLock;
    std::vector<std::pair<Clock::time_point, long>> mRss;
    std::vector<Clock::time_point> mConnected;
    std::atomic<bool> mbStop{false};
    std::thread mThread;
};

// The port of a TCP endpoint ("tcp://ADDRESS:PORT"); 0 for another.
unsigned TcpPort(const std::string& endpoint)
{
    const size_t colon = endpoint.rfind(':');
    return endpoint.rfind("tcp://", 0) == 0 && colon != std::string::npos
               ? static_cast<unsigned>(std::strtoul(endpoint.c_str() + colon + 1, nullptr, 10))
               : 0;
}

// The memory ceiling's lines in the sink: when the first came, and the
// drops they tell of (each line one, plus the count it carries of those not
// logged in between).
struct CeilingDrops
{
    std::optional<Clock::time_point> first;
    unsigned drops = 0;
    unsigned ceilingMiB = 0; // as the last line gives it
};

CeilingDrops CeilingLines(const cFakeLogSink& sink)
{
    CeilingDrops d;
    for (const SinkRecord& r : sink.Records()) {
        const size_t at = r.message.find("past its ceiling");
        if (at == std::string::npos)
            continue;
        if (!d.first)
            d.first = r.received;
        unsigned more = 0;
        const size_t paren = r.message.find(" (", at);
        if (paren != std::string::npos)
            (void)std::sscanf(r.message.c_str() + paren, " (%u more times", &more);
        d.drops += 1 + more;
        (void)std::sscanf(r.message.c_str() + at, "past its ceiling of %u MiB", &d.ceilingMiB);
    }
    return d;
}

// Frames of `size` bytes written at once: about a mebibyte.
long Batch(size_t size)
{
    return std::max<long>(1, static_cast<long>((1u << 20) / (size + 9)));
}

std::string Elapsed(Clock::time_point since)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(Clock::now() - since).count());
    return text;
}

// A message that never ends, begun again each time the program connects
// again after a drop, for --again seconds at --rate: how often the ceiling
// dropped it, the peak, the longest time between two beats, and what the
// program keeps once the flood stops.
std::string FloodAgain(const Args& a, cRawZmtpPublisher* raw, Sampler* s, const cFakeHbMon& mon,
                       const cFakeLogSink& sink, Clock::time_point start)
{
    const double frameBytes = static_cast<double>(a.size + 9);
    const long batch = a.rateMiB > 0 ? std::max<long>(1, static_cast<long>(a.rateMiB * (1 << 20) / 10 / frameBytes))
                                     : Batch(a.size);
    const Clock::time_point end = start + std::chrono::seconds(a.again);
    long sent = 0;
    int again = 0;
    bool open = raw->SendMore({"Hostile"});
    while (Clock::now() < end) {
        if (!open || raw->SendMoreUnending(a.size, batch) < batch) {
            open = raw->Accept(Millis(10000)) && raw->SendMore({"Hostile"});
            if (!open)
                break;
            ++again;
            continue;
        }
        sent += batch;
        s->Sample();
        if (a.rateMiB > 0)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(sent * frameBytes / (a.rateMiB * (1 << 20)))));
    }
    const Clock::time_point stopped = Clock::now();
    char gap[64] = "beats not watched";
    if (!a.hbKey.empty())
        std::snprintf(gap, sizeof gap, "longest beat gap %.2f s", MaxBeatGap(mon, a.hbKey, start, stopped));
    const long peak = s->peak;
    const CeilingDrops ceiling = CeilingLines(sink);
    // The open message's connection closed; the program connects again.
    const bool back = raw->Accept(Millis(10000));
    Watch(s, 5);
    char pace[32] = "full speed";
    if (a.rateMiB > 0)
        std::snprintf(pace, sizeof pace, "%g MiB/s", a.rateMiB);
    char line[640];
    std::snprintf(line, sizeof line,
                  "flood of %zu B frames begun again after each drop for %.1f s at %s: %ld frames, connected again "
                  "%d times%s; drops at the ceiling %u (ceiling %u MiB); RSS base %ld kB, peak %ld kB (+%ld kB); "
                  "%s; 5 s after the flood stopped: RSS %ld kB, %s",
                  a.size, std::chrono::duration<double>(stopped - start).count(), pace, sent, again,
                  open ? "" : " (then never)", ceiling.drops, ceiling.ceilingMiB, s->base, peak, peak - s->base, gap,
                  StatusKb(s->pid, "VmRSS"), back ? "connected again" : "not connected again");
    return line;
}

// subscriptions, pubframes: one hostile subscriber on the publisher at
// --connect, until the program drops it or grew by --cap MiB.
std::string AttackPublisher(const Args& a, Sampler* s, const cFakeHbMon& mon, Clock::time_point start)
{
    cRawZmtpSubscriber peer;
    if (!peer.Connect(Endpoint(a.connect), Millis(10000)))
        return "cannot connect to " + a.connect;
    const bool subscriptions = a.attack == "subscriptions";
    const size_t size = subscriptions && a.size == (8u << 20) ? 127 : a.size;
    const std::string topic(size, 't');
    long sent = 0;
    bool dropped = false;
    const long batch = subscriptions ? 100 : Batch(size);
    while (!dropped && sent < a.count && s->peak - s->base <= a.capMiB * 1024) {
        const long want = std::min<long>(batch, a.count - sent);
        if (subscriptions) {
            std::vector<std::string> topics;
            for (long i = 0; i < want; ++i) {
                std::string distinct = topic;
                const std::string serial = std::to_string(sent + i).substr(0, size);
                distinct.replace(0, serial.size(), serial);
                topics.push_back(distinct);
            }
            dropped = !peer.Subscribe(topics);
            sent += dropped ? 0 : want;
        } else {
            const long took = peer.SendUnending(size, want);
            dropped = took < want;
            sent += took;
        }
        s->Sample();
    }
    const std::string took = Elapsed(start);
    // What was sent reaches the publisher in its own time.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(a.seconds);
    while (!dropped && Clock::now() < end) {
        dropped = subscriptions ? !peer.Subscribe({"More"}) : peer.SendUnending(size, 1) < 1;
        s->Sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Watch(s, 2);
    const double gap = a.hbKey.empty() ? -1 : MaxBeatGap(mon, a.hbKey, start, Clock::now());
    char line[640];
    std::snprintf(line, sizeof line,
                  "%s sent %ld x %zu B in %s (%s); RSS base %ld kB, peak %ld kB (+%ld kB), end %ld kB; largest beat "
                  "gap %.2f s",
                  subscriptions ? "subscriptions" : "frames", sent, size, took.c_str(),
                  dropped ? "then the program dropped the connection" : "all taken", s->base, s->peak,
                  s->peak - s->base, StatusKb(s->pid, "VmRSS"), gap);
    return line;
}

// churn: connections through the handshake, closed at once, for --seconds.
std::string Churn(const Args& a, Sampler* s)
{
    const std::string target = Endpoint(a.connect);
    long cycles = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(a.seconds);
    while (Clock::now() < end) {
        cRawZmtpSubscriber peer;
        if (peer.Connect(target, Millis(10000)))
            ++cycles;
        if (cycles % 100 == 0)
            s->Sample();
    }
    const long after = StatusKb(s->pid, "VmRSS");
    Watch(s, a.seconds);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%ld connections made and closed in %d s; RSS base %ld kB, at the end %ld kB (+%ld kB, %.1f kB a "
                  "connection), peak %ld kB, after %d s of quiet %ld kB (+%ld kB)",
                  cycles, a.seconds, s->base, after, after - s->base,
                  cycles > 0 ? double(after - s->base) / double(cycles) : 0.0, s->peak, a.seconds,
                  StatusKb(s->pid, "VmRSS"), StatusKb(s->pid, "VmRSS") - s->base);
    return line;
}

// idle: subscribers of everything that never read, for --seconds.
std::string Idle(const Args& a, void* ctx, Sampler* s)
{
    const std::string target = Endpoint(a.connect);
    std::vector<void*> subs;
    for (int i = 0; i < a.count; ++i) {
        void* sub = zmq_socket(ctx, ZMQ_SUB);
        if (sub == nullptr)
            break;
        // Its own side holds next to nothing: the program's queue fills.
        const int none = 0, one = 1, small = 4096;
        zmq_setsockopt(sub, ZMQ_LINGER, &none, sizeof none);
        zmq_setsockopt(sub, ZMQ_RCVBUF, &small, sizeof small);
        zmq_setsockopt(sub, ZMQ_RCVHWM, &one, sizeof one);
        zmq_setsockopt(sub, ZMQ_SUBSCRIBE, "", 0);
        zmq_connect(sub, target.c_str());
        subs.push_back(sub);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the connections are made
    const long connected = StatusKb(s->pid, "VmRSS");
    Watch(s, a.seconds);
    const long held = StatusKb(s->pid, "VmRSS");
    for (void* sub : subs)
        zmq_close(sub);
    const long fds = OpenDescriptors(s->pid);
    Watch(s, a.seconds);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%zu subscribers that never read; RSS base %ld kB, connected %ld kB (%.1f kB each), after %d s "
                  "%ld kB (%.1f kB/s), peak %ld kB; closed: descriptors %ld, after %d s %ld kB (+%ld kB)",
                  subs.size(), s->base, connected, subs.empty() ? 0.0 : double(connected - s->base) / subs.size(),
                  a.seconds, held, double(held - connected) / a.seconds, s->peak, fds, a.seconds,
                  StatusKb(s->pid, "VmRSS"), StatusKb(s->pid, "VmRSS") - s->base);
    return line;
}

std::string Document(size_t size)
{
    std::string doc = "{\"Value\":\"";
    doc.append(size > doc.size() + 2 ? size - doc.size() - 2 : 0, 'x');
    return doc + "\"}";
}

int Run(const Args& a)
{
    cTestRunRoot root;
    if (!root.Ok()) {
        std::fprintf(stderr, "run root: %s\n", root.Error().c_str());
        return 2;
    }
    std::vector<std::string> env = {"UNIT_SIM=1"};
    if (!a.board.empty()) {
        cProcess simboard;
        if (!simboard.Start({a.simboard, "--board", a.board, "create", "--no-access-log"})) {
            std::fprintf(stderr, "simboard: %s\n", simboard.StartError().c_str());
            return 2;
        }
        const auto made = simboard.WaitExit(Millis(30000));
        if (!made || !made->CleanExit()) {
            std::fprintf(stderr, "simboard: %s\n", simboard.Describe().c_str());
            return 2;
        }
        env.push_back("UNIT_SIM_BOARD=" + a.board);
    }
    env.insert(env.end(), a.env.begin(), a.env.end());

    cFakeLogSink sink;
    cFakeHbMon mon;
    cFakeHbMon::Options hb;
    hb.tcpAddress = a.hbTcp;
    if (!sink.Start() || !mon.Start(hb)) {
        std::fprintf(stderr, "fakes: %s %s\n", sink.Error().c_str(), mon.Error().c_str());
        return 2;
    }
    void* ctx = zmq_ctx_new();
    zmq_ctx_set(ctx, ZMQ_MAX_SOCKETS, 8192);
    // The frame flood writes the wire itself at the first endpoint: libzmq
    // would hold an unfinished message in the sender.
    const bool frames = a.attack == "frames";
    cRawZmtpPublisher raw;
    if (frames && (a.binds.empty() || !WaitUntil([&] { return raw.Listen(Endpoint(a.binds.front())); }, Millis(10000)))) {
        std::fprintf(stderr, "cannot listen on the first endpoint\n");
        return 2;
    }
    std::vector<std::unique_ptr<cHostile>> hostile;
    for (const std::string& b : a.binds) {
        if (frames)
            break;
        hostile.push_back(std::make_unique<cHostile>(ctx));
        const size_t at = b.find('@');
        const std::string endpoint = Endpoint(b.substr(0, at));
        hostile.back()->size = at == std::string::npos ? a.size : std::strtoull(b.c_str() + at + 1, nullptr, 0);
        if (!WaitUntil([&] { return hostile.back()->Bind(endpoint); }, Millis(10000))) {
            std::fprintf(stderr, "cannot bind %s\n", b.c_str());
            return 2;
        }
    }

    cProcess program;
    cProcess::Options options;
    options.env = env;
    if (!program.Start(a.program, options)) {
        std::fprintf(stderr, "%s\n", program.StartError().c_str());
        return 2;
    }
    if (!a.hbKey.empty() && !mon.WaitForBeat(a.hbKey, Millis(60000))) {
        std::fprintf(stderr, "no beat\n%s\n", program.Describe().c_str());
        return 2;
    }
    // Every publisher's subscriptions, or 20 s: a program may subscribe to
    // only some of them; the first must have some.
    WaitUntil(
        [&] {
            bool all = true;
            for (auto& h : hostile)
                all = (h->Learn() || !h->Topics().empty()) && all;
            return all;
        },
        Millis(20000));
    std::this_thread::sleep_for(std::chrono::seconds(a.wait)); // start-up settles
    size_t topics = 0;
    for (auto& h : hostile) {
        h->Learn();
        topics += h->Topics().size();
    }
    if (frames && !raw.Accept(Millis(30000))) {
        std::fprintf(stderr, "the program did not connect\n");
        return 2;
    }
    if (hostile.empty() || hostile.front()->Topics().empty()) {
        if (a.connect.empty() && !frames) {
            std::fprintf(stderr, "no subscription reached the first hostile publisher\n");
            return 2;
        }
    }

    if (a.verbose) {
        for (auto& h : hostile)
            for (const std::string& t : h->Topics())
                std::fprintf(stderr, "subscribed: %s\n", t.c_str());
    }
    Sampler s{program.Pid()};
    s.base = StatusKb(program.Pid(), "VmRSS");
    s.peak = s.base;
    const Clock::time_point start = Clock::now();
    std::string figures;
    if (frames && a.again > 0) {
        figures = FloodAgain(a, &raw, &s, mon, sink, start);
    } else if (frames) {
        // Topic "Hostile": frames are held before any subscription is looked at.
        cFloodWatch flood(program.Pid(), TcpPort(Endpoint(a.binds.front())));
        long sent = 0;
        bool dropped = !raw.SendMore({"Hostile"});
        const long batch = Batch(a.size);
        while (!dropped && sent < a.count && s.peak - s.base <= a.capMiB * 1024) {
            const long want = std::min<long>(batch, a.count - sent);
            const long took = raw.SendMoreUnending(a.size, want);
            dropped = took < want;
            sent += took;
            s.Sample();
        }
        const double attackS = std::chrono::duration<double>(Clock::now() - start).count();
        const long attacked = s.peak;
        // The program's connection again (or, when it took every frame, a
        // new one after this end closes the old).
        const bool back = raw.Accept(Millis(a.seconds * 1000));
        const double backS = std::chrono::duration<double>(Clock::now() - start).count() - attackS;
        Watch(&s, 2);
        // The drop as the program logged it (the flood's writes may block
        // long after it): what it kept from then on, and when it connected
        // again, seen on the port; its later drops, while its memory stayed
        // past the ceiling.
        CeilingDrops ceiling = CeilingLines(sink);
        std::string afterDrop = "no ceiling line";
        if (ceiling.first) {
            const Clock::time_point drop = *ceiling.first;
            while (Clock::now() < drop + std::chrono::seconds(5)) {
                s.Sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ceiling = CeilingLines(sink);
            const auto again = flood.ConnectedAgain(drop - std::chrono::milliseconds(100));
            char text[320];
            std::snprintf(text, sizeof text,
                          "ceiling drop logged after %.1f s, connected again %s; RSS after the drop: 0.5 s %ld kB, "
                          "1 s %ld kB, 2 s %ld kB, 5 s %ld kB; drops at the ceiling %u",
                          std::chrono::duration<double>(drop - start).count(),
                          again ? (std::to_string(std::chrono::duration<double>(*again - drop).count()) + " s after it")
                                      .c_str()
                                : "not seen",
                          flood.RssAt(drop + std::chrono::milliseconds(500)), flood.RssAt(drop + std::chrono::seconds(1)),
                          flood.RssAt(drop + std::chrono::seconds(2)), flood.RssAt(drop + std::chrono::seconds(5)),
                          ceiling.drops);
            afterDrop = text;
        }
        char line[960];
        std::snprintf(line, sizeof line,
                      "frames sent %ld x %zu B in %.1f s (%s); RSS base %ld kB, peak %ld kB (+%ld kB, %.0f MB/s); "
                      "connected again %s; RSS end %ld kB; %s",
                      sent, a.size, attackS, dropped ? "then the program dropped the connection" : "all taken",
                      s.base, attacked, attacked - s.base, (attacked - s.base) / 1024.0 / std::max(attackS, 0.001),
                      back ? ("after " + std::to_string(backS) + " s").c_str() : "never",
                      StatusKb(program.Pid(), "VmRSS"), afterDrop.c_str());
        figures = line;
    } else if (a.attack == "documents" || a.attack == "large") {
        static std::vector<std::string> documents; // one per publisher, kept until the tool ends
        int sent = 0;
        size_t bytes = 0;
        for (auto& h : hostile)
            documents.push_back(Document(h->size));
        if (a.attack == "documents") {
            cHostile& h = *hostile.front();
            for (int i = 0; i < a.count; ++i)
                sent += h.Send(*h.Topics().begin(), true) && h.Send(documents.front(), false) ? 1 : 0;
            bytes = size_t(sent) * h.size;
        } else {
            for (size_t i = 0; i < hostile.size(); ++i)
                for (const std::string& topic : hostile[i]->Topics()) {
                    const bool ok = hostile[i]->Send(topic, true) && hostile[i]->Send(documents[i], false);
                    sent += ok ? 1 : 0;
                    bytes += ok ? hostile[i]->size : 0;
                }
        }
        Watch(&s, a.seconds);
        const double gap = a.hbKey.empty() ? -1 : MaxBeatGap(mon, a.hbKey, start, Clock::now());
        char line[640];
        std::snprintf(line, sizeof line,
                      "%d documents (%zu topics subscribed) of %zu MB in all; RSS base %ld kB, peak %ld kB (+%ld kB), "
                      "after %d s %ld kB (+%ld kB); largest beat gap %.2f s",
                      sent, topics, bytes >> 20, s.base, s.peak, s.peak - s.base, a.seconds,
                      StatusKb(program.Pid(), "VmRSS"), StatusKb(program.Pid(), "VmRSS") - s.base, gap);
        figures = line;
    } else if (a.attack == "connections") {
        std::vector<void*> peers;
        const std::string target = Endpoint(a.connect);
        for (int i = 0; i < a.count; ++i) {
            void* sub = zmq_socket(ctx, ZMQ_SUB);
            if (sub == nullptr)
                break;
            const int none = 0;
            zmq_setsockopt(sub, ZMQ_LINGER, &none, sizeof none);
            zmq_setsockopt(sub, ZMQ_SUBSCRIBE, "\x7f", 1); // matches nothing the program sends
            zmq_connect(sub, target.c_str());
            peers.push_back(sub);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the connections are made
        const long fds = OpenDescriptors(program.Pid());
        const double share = CoreShare(program.Pid(), 5);
        // A newcomer: does the program still take and greet it?
        void* late = zmq_socket(ctx, ZMQ_SUB);
        void* events = zmq_socket(ctx, ZMQ_PAIR);
        zmq_socket_monitor(late, "inproc://peer-attack-late", ZMQ_EVENT_HANDSHAKE_SUCCEEDED);
        zmq_connect(events, "inproc://peer-attack-late");
        zmq_connect(late, target.c_str());
        zmq_pollitem_t item{events, 0, ZMQ_POLLIN, 0};
        const Clock::time_point asked = Clock::now();
        const bool greeted = zmq_poll(&item, 1, 10000) > 0;
        const double greetS = std::chrono::duration<double>(Clock::now() - asked).count();
        char line[512];
        std::snprintf(line, sizeof line,
                      "%zu connections to %s; program's descriptors %ld (limit soft/hard %s); CPU %.0f %% of a core; "
                      "a new subscriber %s",
                      peers.size(), a.connect.c_str(), fds, SoftFileLimit(program.Pid()).c_str(), share * 100,
                      greeted ? ("was greeted after " + std::to_string(greetS) + " s").c_str()
                              : "was not greeted within 10 s");
        figures = line;
        zmq_socket_monitor(late, nullptr, 0);
        zmq_close(events);
        zmq_close(late);
        for (void* p : peers)
            zmq_close(p);
    } else if (a.attack == "subscriptions" || a.attack == "pubframes") {
        figures = AttackPublisher(a, &s, mon, start);
    } else if (a.attack == "churn") {
        figures = Churn(a, &s);
    } else if (a.attack == "idle") {
        figures = Idle(a, ctx, &s);
    } else {
        Usage();
        return 2;
    }
    const bool alive = program.Running();
    if (a.verbose) {
        // The beats and the log lines on one time line, in seconds from the
        // attack's start.
        auto at = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };
        std::fprintf(stderr, "start: %.6f s of the monotonic clock\n",
                     std::chrono::duration<double>(start.time_since_epoch()).count());
        if (!a.hbKey.empty()) {
            Clock::time_point last = start;
            for (const HbMessage& m : mon.Messages()) {
                if (!m.IsBeat() || m.hbKey != a.hbKey || m.received < start)
                    continue;
                std::fprintf(stderr, "beat: %8.3f s (%.3f s after the last)\n", at(m.received),
                             std::chrono::duration<double>(m.received - last).count());
                last = m.received;
            }
        }
        for (const SinkRecord& r : sink.Records())
            std::fprintf(stderr, "log: %8.3f s %s\n", at(r.received), r.message.c_str());
        std::fprintf(stderr, "%s\n", program.Describe().c_str());
    }
    std::printf("%s: %s; %s\n", a.program.front().c_str(), figures.c_str(), alive ? "running" : "ENDED");
    std::fflush(stdout);
    program.Stop();
    hostile.clear();
    zmq_ctx_term(ctx);
    return alive ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!Parse(argc, argv, &a)) {
        Usage();
        return 2;
    }
    return Run(a);
}
