// Message path cost of MqPubHandler -> MqReactor against the same exchange
// over raw libzmq sockets, over ipc in a private run root, and what the drop
// watch (MqDropWatch.h) costs a program.
//
// Each benchmark keeps both paths open and alternates them sample by sample
// (or samples both in one window, when both run side by side), so both see
// the same machine load; it reports the median of each path's samples and
// their ratio (ours/raw).
//   Throughput: a publisher thread sends a batch of messages as fast as it
//   can; the reader counts them; a sample is the time for one batch.
//   Round trip: the benchmark thread publishes one message, the reader (in
//   its own thread) answers on a PUSH socket, the benchmark thread waits for
//   the answer; a sample is one round trip.
// Both paths use the same ZeroMQ context (one I/O thread), but where peers
// or programs are processes of their own (the weighed connections'
// subscribers, the program watch).
//   Publisher: the throughput of the reactor path with the core's own
//   publisher (MqPublishers.h: an XPUB socket whose subscriptions are read,
//   and counted per connection, at every send) against the same path with
//   a plain PUB socket, as the programs published before.
//   Weighed connections: the share of a core of the publisher's process
//   (this one: the sending thread, libzmq's I/O thread and the drop watch's)
//   while one publisher bound over TCP on the loopback sends at the unit's
//   rate to its subscribers, each of which trickles: one message every
//   kTrickleEvery, alternately a subscription and its cancellation, within
//   its budget however long it goes on. The subscribers are processes of
//   their own of at most kMqProcessPeers connections each (PeersMain): the
//   ledger judges a peer on this host by its process, so every one of them
//   is served, as the unit's own programs are. Four paths, each sample
//   making its path (and its subscriber processes) and ending it: the
//   core's publisher, with the drop watch weighing each connection on
//   which data arrived every kMqPeerCheckEvery (CheckRead) and the owner
//   counting what it reads (MqPeerLedger.h), against the same XPUB socket
//   watched without a ledger, its subscriptions read in the loop (ratio),
//   and both again with subscribers that only subscribe (quiet_*): the
//   trickle's cost to each is its share over its quiet one's
//   (trickle_core_ppm, trickle_plain_ppm). Rows: kWeighedSubscribers
//   subscribers, and kTricklingConnections (the trickle's cost with that
//   many). watch_ppm is the watch thread's share on the core's path,
//   watch_wakes its wakes a second, rest_ratio the core's process without
//   the watch's thread against the plain path (what weighing costs the
//   watch is then apart from what the publisher's owner pays). One
//   watched socket: the watch as a program runs it is the program
//   watch's.
//   Memory sample: what one sample of the program's memory costs the drop
//   watch's thread timed alone (MqMemoryInUse, MqHeapCeiling.h), on a heap
//   of a program's size, against the allocator's own count that it replaced
//   (MqHeapInUse: glibc walks its arenas), and that time's share of a core
//   at one sample every kMqHeapSampleEvery, without the wake around it (the
//   sample as the watch pays it is the program watch's local_only row).
//   Program watch: a program's process with Rackd's sockets (its reactor's
//   SUB socket on four local publishers and two over TCP, its five
//   publishers; boardservice/rackd/ReactorLoop.cpp, PubHandler.cpp) and a
//   heap of a program's size, run by this benchmark as a child process of
//   its own (--program), sending at the unit's pace: made through the core
//   (its reactor and publishers, the drop watch watching every socket)
//   against the same sockets as plain libzmq sockets in a zmq_poll loop,
//   without a watch. Both programs run side by side for the whole case
//   and face the same peers: their local ones in this process (the unit's
//   other programs, and a subscriber of each local publisher), and the
//   remote subscribers of their states over TCP, in processes of their own
//   (the same processes for both programs). Each window samples both
//   programs' CPU time (every thread's, from /proc/<pid>/task/*/schedstat):
//   their shares of a core (core_ppm, plain_ppm, ratio), the watch thread's
//   alone (watch_ppm; watch_per_rest, its time over the rest of its
//   program's; rest_ratio, the core program without it against the plain
//   one), and its wakes and its time per wake. Rows: local peers only
//   (every wake of the watch is then the memory sample's: the sample as
//   the watch pays it); kProgramReceiving remote subscribers taking the
//   states at the unit's pace, in processes of kMqProcessPeers (each a
//   source the core serves whole: the unit's come from the card's host,
//   one source of kMqHostPeers, which the loopback cannot show); and the
//   same receivers facing a crowd of kProgramCrowd idle subscribers in
//   one process, which libzmq connects again every 100 ms when refused
//   (the core serves that process its share, plain libzmq all of them).
//   Both programs are to serve every receiver: joined_core and
//   joined_plain count the receivers that joined, served_core and
//   served_plain those that still had messages at the end,
//   crowd_joined_core and crowd_joined_plain the crowd's that joined.
// String messages are a topic and a JSON text (MqPubHandler::SendJson
// against zmq_send); binary ones a topic and three frames, sent with zmq_send
// on both paths, so the binary figures
// isolate the reactor's binary reader.
//
// Under CTest (--benchmark_min_time below half a second) the windows and
// samples are fewer and shorter, the crowd smaller, and only the rows with
// the most code run: the weighed connections' first, and the program
// watch's with the crowd.

#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "MqNames.h"
#include "MqPeerLedger.h"
#include "MqPubHandler.h"
#include "MqPublishers.h"
#include "MqReactor.h"
#include "MqSock.h"
#include "testsupport/FreePort.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/TestRunRoot.h"

#include <benchmark/benchmark.h>
#include <czmq.h>
#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set from --benchmark_min_time before the run (CTest's short run).
bool gQuick = false;

constexpr int kBatch = 10000;
const char kJson[] = "{\"Value\":511,\"ValueInPrcnt\":5000,\"Mute\":false,\"DimCut\":false}";
const std::string kLevels(64, '\x54'); // 16 int16 meters
const std::string kPeaks(64, '\x55');
const std::string kMask(4, '\x0f');

// The raw sockets live in CZMQ's own context: both paths then share the
// one I/O thread, and only the code above libzmq differs between them.
void* RawContext()
{
    static void* ctx = zsys_init();
    return ctx;
}

std::string NextName()
{
    static int serial = 0;
    return "bench" + std::to_string(++serial) + ".ipc";
}

void SetInt(void* sock, int option, int value)
{
    zmq_setsockopt(sock, option, &value, sizeof(value));
}

void CloseRaw(void* sock)
{
    SetInt(sock, ZMQ_LINGER, 0);
    zmq_close(sock);
}

// Whole milliseconds from now until `until`, rounded up; 0 when past.
long MsLeft(Clock::time_point until)
{
    return std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count());
}

// Reads what waits on the items' sockets until `until`, as a loop would.
void DrainUntil(std::vector<zmq_pollitem_t>& items, Clock::time_point until)
{
    char buf[256];
    for (;;) {
        const long left = MsLeft(until);
        if (zmq_poll(items.data(), static_cast<int>(items.size()), left) > 0) {
            for (const zmq_pollitem_t& item : items) {
                while (zmq_recv(item.socket, buf, sizeof buf, ZMQ_DONTWAIT) >= 0) {
                }
            }
        }
        if (left <= 0)
            return;
    }
}

// A topic and the JSON text, or the topic and three binary frames, sent
// with zmq_send.
void SendRaw(void* handle, const char* topic, bool binary)
{
    zmq_send(handle, topic, strlen(topic), ZMQ_SNDMORE);
    if (!binary) {
        zmq_send(handle, kJson, sizeof(kJson) - 1, 0);
        return;
    }
    zmq_send(handle, kLevels.data(), kLevels.size(), ZMQ_SNDMORE);
    zmq_send(handle, kPeaks.data(), kPeaks.size(), ZMQ_SNDMORE);
    zmq_send(handle, kMask.data(), kMask.size(), 0);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Takes one sample of each path per iteration, in alternating order, and
// gives the median of each path's samples.
template <typename Path>
void AlternateMedians(benchmark::State& state, Path& ours, Path& raw, double (Path::*sample)(),
                      double* oursMedian, double* rawMedian)
{
    std::vector<double> oursSamples;
    std::vector<double> rawSamples;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst)
            oursSamples.push_back((ours.*sample)());
        rawSamples.push_back((raw.*sample)());
        if (!oursFirst)
            oursSamples.push_back((ours.*sample)());
        oursFirst = !oursFirst;
    }
    *oursMedian = Median(oursSamples);
    *rawMedian = Median(rawSamples);
}

// --- publishing ------------------------------------------------------------------

struct Publisher
{
    bool ours;
    bool binary;
    MqSock_t* sock = nullptr; // ours
    void* raw = nullptr;

    // core: ours with the core's own publisher in place of a PUB socket.
    Publisher(bool o, bool b, const std::string& name, bool core = false) : ours(o), binary(b)
    {
        if (ours) {
            sock = core ? cMqPublishers::NewSock() : zsock_new(ZMQ_PUB);
            // A batch must not be dropped. Before the bind: libzmq gives a
            // connection the queue limit its listener had when it was bound.
            zsock_set_sndhwm(sock, 0);
            MqPubHandler::BindMqOverIpc(name.c_str(), sock);
        } else {
            raw = zmq_socket(RawContext(), ZMQ_PUB);
            SetInt(raw, ZMQ_SNDHWM, 0);
            zmq_bind(raw, MqIpcEndpoint(name.c_str()).c_str());
        }
    }
    ~Publisher()
    {
        if (ours)
            MqPubHandler::DestroyMq(&sock);
        else
            CloseRaw(raw);
    }
    void Send(const char* topic)
    {
        if (ours && !binary) {
            MqPubHandler::SendJson(sock, topic, kJson);
            return;
        }
        SendRaw(ours ? zsock_resolve(sock) : raw, topic, binary);
    }
};

// --- reading ---------------------------------------------------------------------

// What a reader does with a message: count it, and answer it when it has a
// reply socket. "Stop" ends its loop.
struct ReaderJob
{
    std::atomic<long> count{0};
    std::atomic<long> until{0};
    void* replySock = nullptr;

    int Handle(const char* topic)
    {
        if (replySock != nullptr)
            zmq_send(replySock, "r", 1, 0);
        if (strcmp(topic, "Stop") == 0)
            return -1;
        const long n = count.fetch_add(1, std::memory_order_relaxed) + 1;
        const long last = until.load(std::memory_order_relaxed);
        return (last != 0 && n >= last) ? -1 : 0;
    }
};

ReaderJob* gOursJob = nullptr; // the reactor's readers are plain functions

int StringReader(const char* topic, const char* data)
{
    benchmark::DoNotOptimize(data);
    return gOursJob->Handle(topic);
}

int BinaryReader(const char* topic, const MqFrames& rest)
{
    size_t bytes = 0;
    for (size_t i = 0; i < rest.Count(); ++i)
        bytes += rest.Size(i);
    benchmark::DoNotOptimize(bytes);
    return gOursJob->Handle(topic);
}

class BenchReactor : public MqReactor
{
public:
    BenchReactor() = default;
};

// Receives every frame of one waiting message and hands the topic on: 1
// when the job says stop, 0 to go on, -1 when nothing was waiting.
int RawMessage(void* sub, ReaderJob* job)
{
    zmq_msg_t frames[8];
    int n = 0;
    int more = 1;
    while (more && n < 8) {
        zmq_msg_init(&frames[n]);
        if (zmq_msg_recv(&frames[n], sub, ZMQ_DONTWAIT) < 0) {
            zmq_msg_close(&frames[n]);
            break;
        }
        more = zmq_msg_more(&frames[n]);
        ++n;
    }
    if (n == 0)
        return -1;
    const std::string topic(static_cast<const char*>(zmq_msg_data(&frames[0])),
                            zmq_msg_size(&frames[0]));
    size_t bytes = 0;
    for (int i = 1; i < n; ++i)
        bytes += zmq_msg_size(&frames[i]);
    benchmark::DoNotOptimize(bytes);
    for (int i = 0; i < n; ++i)
        zmq_msg_close(&frames[i]);
    return job->Handle(topic.c_str()) == -1 ? 1 : 0;
}

// The same work without the library: poll, then take what is waiting, up
// to as many messages per wake as the reactor's readers take.
void RawLoop(void* sub, ReaderJob* job)
{
    constexpr int kPerWake = 32;
    zmq_pollitem_t item{sub, 0, ZMQ_POLLIN, 0};
    while (zmq_poll(&item, 1, -1) >= 0) {
        for (int i = 0; i < kPerWake; ++i) {
            const int r = RawMessage(sub, job);
            if (r == 1)
                return;
            if (r < 0)
                break;
        }
    }
}

// The reading side of one path; Run() serves until the job says stop.
struct Reader
{
    bool ours;
    bool binary;
    ReaderJob* job;
    std::unique_ptr<BenchReactor> reactor;
    void* raw = nullptr;

    Reader(bool o, bool b, const std::string& name, ReaderJob* j) : ours(o), binary(b), job(j)
    {
        char topics[1][kMqTopicRowSize] = {""}; // everything
        if (ours) {
            reactor = std::make_unique<BenchReactor>();
            if (!reactor->SetReceiveHighWaterMark(binary, 0) ||
                !reactor->AddMqSubsOverIpc(name.c_str(), topics, 1, binary))
                std::fprintf(stderr, "bench reader set-up failed\n");
            reactor->SetReactorReader(StringReader);
            reactor->SetReactorReaderForBinaryData(BinaryReader);
        } else {
            raw = zmq_socket(RawContext(), ZMQ_SUB);
            SetInt(raw, ZMQ_RCVHWM, 0);
            zmq_connect(raw, MqIpcEndpoint(name.c_str()).c_str());
            zmq_setsockopt(raw, ZMQ_SUBSCRIBE, "", 0);
        }
    }
    ~Reader()
    {
        if (raw != nullptr)
            CloseRaw(raw);
    }
    void Run()
    {
        if (!ours) {
            RawLoop(raw, job);
            return;
        }
        gOursJob = job;
        reactor->StartLoop(binary ? MQ_DATA_TYPE_BINARY : MQ_DATA_TYPE_STRING);
    }
};

// --- throughput --------------------------------------------------------------------

// One path: its publisher, fed by a sender thread on request, and its reader
// run in the benchmark thread.
struct ThroughputPath
{
    std::string name = NextName();
    ReaderJob job;
    Reader reader;
    std::mutex m;
    std::condition_variable cv;
    int requested = 0;
    bool joined = false;  // the reader has the first ping
    bool pinging = true;  // the sender still sends pings
    bool quit = false;
    std::thread sender;

    // The publisher is made, used and closed by the sender thread alone: the
    // core's publisher is served by the thread that made it, and the
    // reader's loop runs on this one.
    ThroughputPath(bool ours, bool binary, bool core = false) : reader(ours, binary, name, &job)
    {
        // Until the subscription has reached the publisher, messages are lost.
        job.until = 1;
        sender = std::thread([this, ours, binary, core] { Feed(Publisher(ours, binary, name, core)); });
        reader.Run();
        std::unique_lock<std::mutex> lock(m);
        joined = true;
        cv.notify_all();
        cv.wait(lock, [&] { return !pinging; });
    }
    ~ThroughputPath()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            quit = true;
        }
        cv.notify_all();
        sender.join();
    }
    void Feed(Publisher&& pub)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m);
                if (joined || quit)
                    break;
            }
            pub.Send("Ping");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            std::lock_guard<std::mutex> lock(m);
            pinging = false;
        }
        cv.notify_all();
        for (int round = 1;; ++round) {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return requested >= round || quit; });
                if (quit)
                    return;
            }
            for (int i = 0; i < kBatch; ++i)
                pub.Send("HwmMeter");
        }
    }
    // Seconds for one batch, from the request to the last message read.
    double Batch()
    {
        // Late pings of the join may still arrive: drain them first.
        job.until = 0;
        job.count = 0;
        const auto start = Clock::now();
        job.until = kBatch;
        {
            std::lock_guard<std::mutex> lock(m);
            ++requested;
        }
        cv.notify_all();
        reader.Run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

// Times two paths' batches alternately and reports each one's rate under
// its name, their ratio and the time the first adds per message.
void CompareBatches(benchmark::State& state, ThroughputPath& first, ThroughputPath& second, const char* firstName,
                    const char* secondName)
{
    double f = 0;
    double s = 0;
    AlternateMedians(state, first, second, &ThroughputPath::Batch, &f, &s);
    state.counters[std::string(firstName) + "_msg_per_s"] = kBatch / f;
    state.counters[std::string(secondName) + "_msg_per_s"] = kBatch / s;
    state.counters["ratio"] = f / s;
    state.counters["added_us"] = (f - s) / kBatch * 1e6;
}

void BM_Throughput(benchmark::State& state, bool binary)
{
    ThroughputPath ours(true, binary);
    ThroughputPath raw(false, binary);
    CompareBatches(state, ours, raw, "ours", "raw");
}

void BM_Publisher(benchmark::State& state)
{
    ThroughputPath core(true, false, true);
    ThroughputPath pub(true, false);
    CompareBatches(state, core, pub, "core", "pub");
}

// --- a process's time on a core ------------------------------------------------------

// CPU time a process's threads have run (nanoseconds, from the scheduler's
// count: the clock ticks of /proc/<pid>/stat are too coarse for a window),
// and that of its drop watch's thread (kMqWatchThreadName), with the times
// it was put on a core (its wakes).
struct CpuNs
{
    double process = 0;
    double watch = 0;
    double watchRuns = 0;
};

CpuNs ReadCpu(pid_t pid)
{
    CpuNs cpu;
    for (const auto& thread : testsupport::ThreadsUsage(pid)) {
        cpu.process += thread.second.cpuSeconds * 1e9;
        if (thread.first == kMqWatchThreadName) {
            cpu.watch += thread.second.cpuSeconds * 1e9;
            cpu.watchRuns += static_cast<double>(thread.second.runs);
        }
    }
    return cpu;
}

// --- subscribers in processes of their own ----------------------------------------------

// A publisher judges each connection by its source (MqPeerSource.h): a peer
// on this host by its process, which may hold kMqProcessPeers connections of
// one publisher. The subscribers a publisher is to serve are therefore
// spread over processes of their own, as many in each as the share allows
// (as the unit's own programs are, each one a source); a crowd is one
// process.

// A trickle: each connection sends one message every kTrickleEvery,
// alternately a subscription of a topic that is never published and its
// cancellation. It stays within its budget however long it goes on, and
// with some tens of connections data arrives more often than the watch
// weighs (kMqPeerCheckEvery): the watch weighs as often as it may.
constexpr auto kTrickleEvery = std::chrono::milliseconds(50);
// A subscriber process reports every kReportEvery; a subscriber that had a
// message within kServedWithin is served (the states' version info comes
// once a second).
constexpr auto kReportEvery = std::chrono::milliseconds(250);
constexpr auto kServedWithin = std::chrono::seconds(2);
constexpr int kPeerSockets = 4096; // a process's subscribers, whatever their number

// The peers' own context: it may hold thousands of sockets.
void* PeerContext()
{
    static void* ctx = [] {
        void* c = zmq_ctx_new();
        zmq_ctx_set(c, ZMQ_MAX_SOCKETS, kPeerSockets);
        return c;
    }();
    return ctx;
}

void* PeerSocket(int type)
{
    void* sock = zmq_socket(PeerContext(), type);
    SetInt(sock, ZMQ_LINGER, 0);
    return sock;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// One subscriber of a subscriber process.
struct PeerSub
{
    void* sock = nullptr;
    size_t endpoint = 0;
    bool holding = false;      // its trickle's topic is subscribed
    Clock::time_point last{};  // its last message (none yet: the clock's epoch)
};

// Sends a subscriber's next message of its trickle.
void Trickle(PeerSub* sub, size_t index)
{
    const std::string topic = "HwmTrickle" + std::to_string(index);
    zmq_setsockopt(sub->sock, sub->holding ? ZMQ_UNSUBSCRIBE : ZMQ_SUBSCRIBE, topic.data(), topic.size());
    sub->holding = !sub->holding;
}

// "joined <n per endpoint> served <n per endpoint>": the subscribers that
// have had a message, and those that had one within kServedWithin.
void ReportPeers(const std::vector<PeerSub>& subs, size_t endpoints, Clock::time_point now)
{
    std::vector<int> joined(endpoints);
    std::vector<int> served(endpoints);
    for (const PeerSub& sub : subs) {
        joined[sub.endpoint] += sub.last != Clock::time_point{} ? 1 : 0;
        served[sub.endpoint] += sub.last != Clock::time_point{} && now - sub.last <= kServedWithin ? 1 : 0;
    }
    std::string line = "joined";
    for (int n : joined)
        line += " " + std::to_string(n);
    line += " served";
    for (int n : served)
        line += " " + std::to_string(n);
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// The subscribers' process: "--peers <topics, comma-separated> <trickle:
// 0|1> <count> <endpoint>...", `count` subscribers of each endpoint. It
// reports (ReportPeers) every kReportEvery and as soon as more have joined,
// and runs until it is killed.
int PeersMain(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    std::vector<std::string> topics;
    std::istringstream list(argv[2]);
    for (std::string topic; std::getline(list, topic, ',');)
        topics.push_back(topic);
    const bool trickle = strcmp(argv[3], "1") == 0;
    const int count = atoi(argv[4]);
    const size_t endpoints = static_cast<size_t>(argc - 5);
    std::vector<PeerSub> subs;
    for (size_t e = 0; e < endpoints; ++e) {
        for (int i = 0; i < count; ++i) {
            PeerSub sub;
            sub.sock = PeerSocket(ZMQ_SUB);
            sub.endpoint = e;
            for (const std::string& topic : topics)
                zmq_setsockopt(sub.sock, ZMQ_SUBSCRIBE, topic.data(), topic.size());
            zmq_connect(sub.sock, argv[5 + e]);
            subs.push_back(sub);
        }
    }
    if (subs.empty())
        return 2;
    std::vector<zmq_pollitem_t> items;
    for (const PeerSub& sub : subs)
        items.push_back(zmq_pollitem_t{sub.sock, 0, ZMQ_POLLIN, 0});
    // The subscribers take their turns of the trickle one after another.
    const Clock::duration turn =
        std::chrono::duration_cast<Clock::duration>(kTrickleEvery) / static_cast<long>(subs.size());
    size_t next = 0;
    auto nextTurn = Clock::now() + turn;
    auto nextReport = Clock::now();
    char buf[256];
    for (;;) {
        const auto wake = trickle ? std::min(nextTurn, nextReport) : nextReport;
        zmq_poll(items.data(), static_cast<int>(items.size()), MsLeft(wake));
        const auto now = Clock::now();
        bool joinedMore = false;
        for (size_t i = 0; i < subs.size(); ++i) {
            if ((items[i].revents & ZMQ_POLLIN) == 0)
                continue;
            while (zmq_recv(subs[i].sock, buf, sizeof buf, ZMQ_DONTWAIT) >= 0) {
            }
            joinedMore = joinedMore || subs[i].last == Clock::time_point{};
            subs[i].last = now;
        }
        for (; trickle && nextTurn <= now; nextTurn += turn) {
            Trickle(&subs[next], next);
            next = (next + 1) % subs.size();
        }
        if (joinedMore || nextReport <= now) {
            ReportPeers(subs, endpoints, now);
            nextReport = now + kReportEvery;
        }
    }
}

// Subscribers in processes of their own (PeersMain), `count` of each
// endpoint, at most `perProcess` of one endpoint's in one process.
class cPeerProcesses
{
public:
    struct Peers
    {
        std::vector<std::string> endpoints;
        int count = 0;
        std::string topics; // comma-separated
        bool trickle = false;
        int perProcess = static_cast<int>(kMqProcessPeers);
    };

    explicit cPeerProcesses(const Peers& peers);
    ~cPeerProcesses() { End(); }
    cPeerProcesses(const cPeerProcesses&) = delete;
    cPeerProcesses& operator=(const cPeerProcesses&) = delete;

    bool Ok() const { return mOk; }
    int Processes() const { return static_cast<int>(mChildren.size()); }
    // Of the subscribers of endpoint `e`, by their processes' last reports:
    // those that have had a message, and those served (ReportPeers).
    int Joined(size_t e) { return Sum(e, false); }
    int Served(size_t e) { return Sum(e, true); }
    std::string Describe();
    // Kills the processes at once; their destructors reap them.
    void End();

private:
    int Sum(size_t e, bool served);

    size_t mEndpoints;
    bool mOk = true;
    std::vector<std::unique_ptr<testsupport::cProcess>> mChildren;
};

cPeerProcesses::cPeerProcesses(const Peers& peers) : mEndpoints(peers.endpoints.size())
{
    const int processes = peers.count <= 0 ? 0 : (peers.count + peers.perProcess - 1) / peers.perProcess;
    for (int i = 0; i < processes; ++i) {
        // Spread evenly: the first ones take one more when they do not divide.
        const int count = peers.count / processes + (i < peers.count % processes ? 1 : 0);
        std::vector<std::string> argv = {SelfPath(), "--peers", peers.topics, peers.trickle ? "1" : "0",
                                         std::to_string(count)};
        argv.insert(argv.end(), peers.endpoints.begin(), peers.endpoints.end());
        mChildren.push_back(std::make_unique<testsupport::cProcess>());
        mOk = mChildren.back()->Start(argv) && mOk;
    }
}

void cPeerProcesses::End()
{
    for (const auto& child : mChildren)
        child->Signal(SIGKILL);
}

std::string cPeerProcesses::Describe()
{
    std::string text;
    for (const auto& child : mChildren)
        text += child->Describe() + "\n";
    return text;
}

// Sums each process's last whole report.
int cPeerProcesses::Sum(size_t e, bool served)
{
    int sum = 0;
    for (const auto& child : mChildren) {
        const std::string out = child->Stdout();
        const size_t end = out.rfind('\n');
        if (end == std::string::npos)
            continue;
        const size_t before = end == 0 ? std::string::npos : out.rfind('\n', end - 1);
        const size_t begin = before == std::string::npos ? 0 : before + 1;
        std::istringstream line(out.substr(begin, end - begin));
        std::string word;
        std::vector<int> joined(mEndpoints);
        std::vector<int> lately(mEndpoints);
        line >> word;
        for (int& n : joined)
            line >> n;
        line >> word;
        for (int& n : lately)
            line >> n;
        if (line && e < mEndpoints)
            sum += served ? lately[e] : joined[e];
    }
    return sum;
}

// --- weighed connections ------------------------------------------------------------

constexpr int kWeighedSubscribers = 20;
// The trickle's cost is measured with this many connections.
constexpr int kTricklingConnections = 64;
// The unit's publishers send a few tens of messages a second; a busy one
// (meters) about this.
constexpr auto kWeighedSendEvery = std::chrono::milliseconds(10);

// A sample's window, shorter in CTest's short run, and the samples of each
// path.
std::chrono::milliseconds WeighedWindow()
{
    return std::chrono::milliseconds(gQuick ? 100 : 1000);
}
int WeighedSamples()
{
    return gQuick ? 1 : 5;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A publisher bound over TCP on the loopback, sending in the benchmark
// thread, and its subscribers in processes of their own, made for one
// sample.
struct WeighedPath
{
    bool weighed;
    zsock_t* sock = nullptr;
    std::unique_ptr<cPeerProcesses> peers;
    int joined = 0;

    // weighed: the core's publisher; otherwise an XPUB socket made alike
    // whose connections the watch only logs. trickle: the subscribers
    // trickle (kTrickleEvery); otherwise they only subscribe.
    WeighedPath(bool w, bool trickle, int subscribers) : weighed(w)
    {
        sock = weighed ? cMqPublishers::NewSock() : MqNewWatchedSock(ZMQ_XPUB);
        const int port = zsock_bind(sock, "tcp://127.0.0.1:*");
        cPeerProcesses::Peers spec;
        spec.endpoints = {"tcp://127.0.0.1:" + std::to_string(port)};
        spec.count = subscribers;
        spec.topics = "HwmMeter";
        spec.trickle = trickle;
        peers = std::make_unique<cPeerProcesses>(spec);
        // Until every subscriber has had a message.
        const auto deadline = Clock::now() + std::chrono::seconds(gQuick ? 10 : 20);
        for (auto next = Clock::now(); peers->Ok() && peers->Joined(0) < subscribers && next < deadline;
             next += kWeighedSendEvery) {
            Send();
            std::this_thread::sleep_until(next + kWeighedSendEvery);
        }
        joined = peers->Joined(0);
    }
    ~WeighedPath()
    {
        peers.reset();
        MqCloseSock(&sock);
    }
    void Send()
    {
        if (weighed) {
            MqPubHandler::SendJson(sock, "HwmMeter", kJson);
            return;
        }
        void* handle = zsock_resolve(sock);
        char subscription[256];
        while (zmq_recv(handle, subscription, sizeof subscription, ZMQ_DONTWAIT) >= 0) {
        }
        zmq_send(handle, "HwmMeter", 8, ZMQ_SNDMORE);
        zmq_send(handle, kJson, sizeof(kJson) - 1, 0);
    }
    // The process's share of a core over a window of sending, its drop
    // watch's, and the watch's wakes a second.
    struct Shares
    {
        double process;
        double watch;
        double watchWakes;
    };
    Shares Share()
    {
        const auto start = Clock::now();
        const double cpu = ProcessCpuSeconds();
        const CpuNs threads = ReadCpu(getpid());
        for (auto next = start; next < start + WeighedWindow(); next += kWeighedSendEvery) {
            Send();
            std::this_thread::sleep_until(next + kWeighedSendEvery);
        }
        const CpuNs after = ReadCpu(getpid());
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        return {(ProcessCpuSeconds() - cpu) / wall, (after.watch - threads.watch) * 1e-9 / wall,
                (after.watchRuns - threads.watchRuns) / wall};
    }
};

// The samples of one path: (weighed, trickling) as WeighedPath.
struct WeighedPathSamples
{
    bool weighed;
    bool trickle;
    std::vector<double> process;
    std::vector<double> watch;
    std::vector<double> watchWakes;
};

void BM_WeighedConnections(benchmark::State& state, int subscribers)
{
    WeighedPathSamples paths[] = {
        {true, true, {}, {}, {}}, {false, true, {}, {}, {}}, {true, false, {}, {}, {}}, {false, false, {}, {}, {}}};
    constexpr size_t kPaths = sizeof paths / sizeof paths[0];
    int joined = subscribers;
    int processes = 0;
    size_t first = 0;
    for (auto _ : state) {
        // Each iteration starts with another path.
        for (size_t i = 0; i < kPaths; ++i) {
            WeighedPathSamples& p = paths[(first + i) % kPaths];
            WeighedPath path(p.weighed, p.trickle, subscribers);
            if (!path.peers->Ok()) {
                fprintf(stderr, "%s", path.peers->Describe().c_str());
                state.SkipWithError("a subscriber process did not start");
                return;
            }
            const WeighedPath::Shares share = path.Share();
            p.process.push_back(share.process);
            p.watch.push_back(share.watch);
            p.watchWakes.push_back(share.watchWakes);
            joined = std::min(joined, path.joined);
            processes = path.peers->Processes();
        }
        first = (first + 1) % kPaths;
    }
    const double with = Median(paths[0].process);
    const double without = Median(paths[1].process);
    const double quietWith = Median(paths[2].process);
    const double quietWithout = Median(paths[3].process);
    state.counters["subscribers"] = subscribers;
    state.counters["processes"] = processes;
    state.counters["joined_least"] = joined;
    state.counters["weighed_core_ppm"] = with * 1e6;
    state.counters["unweighed_core_ppm"] = without * 1e6;
    state.counters["ratio"] = without > 0 ? with / without : 0;
    state.counters["watch_ppm"] = Median(paths[0].watch) * 1e6;
    // What the watch's weighing costs apart: its wakes, and the publisher's
    // process without its thread against the plain path (the rest).
    state.counters["watch_wakes"] = Median(paths[0].watchWakes);
    state.counters["rest_ratio"] = without > 0 ? (with - Median(paths[0].watch)) / without : 0;
    state.counters["quiet_weighed_ppm"] = quietWith * 1e6;
    state.counters["quiet_unweighed_ppm"] = quietWithout * 1e6;
    state.counters["quiet_ratio"] = quietWithout > 0 ? quietWith / quietWithout : 0;
    // What the trickle adds to the publisher's process, with and without
    // the watch weighing it.
    state.counters["trickle_core_ppm"] = (with - quietWith) * 1e6;
    state.counters["trickle_plain_ppm"] = (without - quietWithout) * 1e6;
}

void RegisterWeighedConnections()
{
    const std::pair<const char*, int> rows[] = {
        {"BM_WeighedConnections/subscribers:20", kWeighedSubscribers},
        {"BM_WeighedConnections/trickling:64", kTricklingConnections},
    };
    for (const auto& row : rows) {
        // CTest's short run: the first row runs the same code.
        if (gQuick && row.second != kWeighedSubscribers)
            continue;
        const int subscribers = row.second;
        benchmark::RegisterBenchmark(row.first,
                                     [subscribers](benchmark::State& state) {
                                         BM_WeighedConnections(state, subscribers);
                                     })
            ->Iterations(WeighedSamples())
            ->Unit(benchmark::kMillisecond);
    }
}

// --- memory sample -----------------------------------------------------------------

// Seconds per call of f, over a batch of calls.
template <typename F>
double PerCall(F f)
{
    constexpr int kCalls = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(Clock::now() - start).count() / kCalls;
}

// A program's heap: tens of thousands of blocks, every other one freed.
std::vector<std::unique_ptr<char[]>> ProgramHeap()
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 40000; ++i)
        blocks.emplace_back(new char[64 + i % 512]);
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].reset();
    return blocks;
}

void BM_MemorySample(benchmark::State& state)
{
    const auto heap = ProgramHeap();
    std::vector<double> sample;
    std::vector<double> resident;
    std::vector<double> allocator;
    for (auto _ : state) {
        sample.push_back(PerCall([] { return MqMemoryInUse(); }));
        resident.push_back(PerCall([] { return MqResidentBytes(); }));
        allocator.push_back(PerCall([] { return MqHeapInUse(); }));
    }
    // The sample is the resident size, or the sanitizer's count in its build.
    const double m = Median(sample);
    const double r = Median(resident);
    const double h = Median(allocator);
    state.counters["sample_us"] = m * 1e6;
    state.counters["resident_us"] = r * 1e6;
    state.counters["allocator_us"] = h * 1e6;
    state.counters["ratio"] = m / h;
    // The sample timed alone; as the watch pays it, with its wake, is the
    // program watch's local_only watch_ppm.
    state.counters["alone_share_ppm"] = m / std::chrono::duration<double>(kMqHeapSampleEvery).count() * 1e6;
}

// --- a program under the watch: its process -----------------------------------------

// Rackd's sockets (boardservice/rackd/ReactorLoop.cpp and PubHandler.cpp,
// with the program skeleton's heartbeat subscription): its reactor's one SUB
// socket for string messages, connected to these local publishers and to
// kProgramTcpInputs over TCP (the Dolby zoom's and the option card's
// states), subscribing a few of its topics on each.
const char* const kProgramLocalInputs[] = {mqnames::kAppServer, mqnames::kFpMeterPub, mqnames::kGpiCmdHandlerPub,
                                           mqnames::kHbMonPub};
constexpr int kProgramTcpInputs = 2;
const std::vector<const char*> kProgramTopics = {
    mqnames::kTopicAppVolume,         mqnames::kTopicAppBalance,        mqnames::kTopicAppSysAudioClockRef,
    mqnames::kTopicAppStreamInfo,     mqnames::kTopicAppSfpIpSettings,  mqnames::kTopicGPIVolumeSettings,
    mqnames::kTopicGPIMuteReq,        mqnames::kTopicGPIUnmuteReq,      mqnames::kTopicHbSysStatusEvent,
    mqnames::kTopicHbAppCmd,          mqnames::kTopicHwmDlbZoom,        mqnames::kTopicMXOptSDIStatus};

// Its five publishers: the states (bound over IPC and TCP, one socket), the
// meter data, the programme loudness and the probe's loudness over IPC, the
// probe's meter data over TCP.
enum ProgramPub { kStatesPub, kMetersPub, kLoudnessPub, kProbeLoudnessPub, kProbeMetersPub, kProgramPubs };

// The local endpoints of the publishers, in ProgramPub's order; `tag`
// keeps two programs' names apart.
std::vector<std::string> ProgramLocalPubs(const std::string& tag)
{
    return {tag + mqnames::kHwmStatesIpc, tag + mqnames::kHwmMeterDataPub, tag + mqnames::kProg1LoudnessDataPub,
            tag + mqnames::MeterSetIpcName(mqnames::kProbeLuDataPubPrefix, 1)};
}

// Its pace: the busiest states at kWeighedSendEvery, the meter and
// loudness records every 10 ticks (Rackd's 100 ms timers), its version
// info every 100 (once a second).
constexpr auto kProgramTick = kWeighedSendEvery;
constexpr long kMetersEvery = 10;
constexpr long kVersionEvery = 100;

// What the benchmark says on the program's standard input: a byte once its
// peers have joined; its end ends the program.
enum class eControl { kNone, kJoined, kEnd };

eControl ReadControl()
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0)
        return eControl::kNone;
    char buf[16];
    return read(STDIN_FILENO, buf, sizeof buf) > 0 ? eControl::kJoined : eControl::kEnd;
}

// The program, in a process of its own: its sockets made through the core
// (its reactor and publishers; the drop watch watches each) or as plain
// libzmq sockets without a watch, and its loop (the reactor's, or a
// zmq_poll loop) calling Tick every kProgramTick.
class cBenchProgram
{
public:
    cBenchProgram(bool core, const std::string& tag, unsigned zoomPort, unsigned cardPort);
    ~cBenchProgram();
    cBenchProgram(const cBenchProgram&) = delete;
    cBenchProgram& operator=(const cBenchProgram&) = delete;

    bool Ok() const { return mOk; }
    unsigned Port(ProgramPub pub) const { return pub == kStatesPub ? mStatesPort : mProbePort; }
    // Until the standard input ends.
    void Run();

private:
    static int OnTick(zloop_t*, int, void* self) { return static_cast<cBenchProgram*>(self)->Tick(); }
    int Tick();
    void RunPlain();
    void Bind(ProgramPub pub, const std::string& ipc, unsigned port);
    void Subscribe(const std::string& tag, unsigned zoomPort, unsigned cardPort);
    void SubscribePlain(const std::vector<std::string>& endpoints);
    void Send(ProgramPub pub, const char* topic, bool binary);

    bool mCore;
    bool mOk = true;
    bool mJoined = false;
    long mTicks = 0;
    unsigned mStatesPort = testsupport::FreeTcpPort();
    unsigned mProbePort = testsupport::FreeTcpPort();
    zsock_t* mCorePubs[kProgramPubs] = {};
    void* mPlainPubs[kProgramPubs] = {};
    std::unique_ptr<BenchReactor> mReactor;
    void* mPlainSub = nullptr;
    ReaderJob mJob;
};

cBenchProgram::cBenchProgram(bool core, const std::string& tag, unsigned zoomPort, unsigned cardPort) : mCore(core)
{
    const std::vector<std::string> locals = ProgramLocalPubs(tag);
    Bind(kStatesPub, locals[kStatesPub], mStatesPort);
    for (ProgramPub pub : {kMetersPub, kLoudnessPub, kProbeLoudnessPub})
        Bind(pub, locals[pub], 0);
    Bind(kProbeMetersPub, "", mProbePort);
    Subscribe(tag, zoomPort, cardPort);
}

cBenchProgram::~cBenchProgram()
{
    for (zsock_t*& sock : mCorePubs)
        MqPubHandler::DestroyMq(&sock);
    for (void* sock : mPlainPubs) {
        if (sock != nullptr)
            CloseRaw(sock);
    }
    if (mPlainSub != nullptr)
        CloseRaw(mPlainSub);
    mReactor.reset();
}

// Binds a publisher as Rackd does: over TCP first when it has a port, then
// over IPC on the same socket.
void cBenchProgram::Bind(ProgramPub pub, const std::string& ipc, unsigned port)
{
    if (mCore) {
        zsock_t* sock = port != 0 ? MqPubHandler::BindMqOverTcp(mqnames::kLocalHostAddress, port, nullptr) : nullptr;
        zsock_t* bound = ipc.empty() ? sock : MqPubHandler::BindMqOverIpc(ipc.c_str(), sock);
        if (bound == nullptr)
            MqPubHandler::DestroyMq(&sock);
        mCorePubs[pub] = bound;
        mOk = mOk && bound != nullptr;
        return;
    }
    void* sock = zmq_socket(RawContext(), ZMQ_PUB);
    mPlainPubs[pub] = sock;
    if (port != 0)
        mOk = mOk && zmq_bind(sock, MqTcpEndpoint(mqnames::kLocalHostAddress, port).c_str()) == 0;
    if (!ipc.empty())
        mOk = mOk && zmq_bind(sock, MqIpcEndpoint(ipc.c_str()).c_str()) == 0;
}

void cBenchProgram::Subscribe(const std::string& tag, unsigned zoomPort, unsigned cardPort)
{
    std::vector<std::string> plain;
    if (mCore)
        mReactor = std::make_unique<BenchReactor>();
    for (const char* name : kProgramLocalInputs) {
        const std::string local = tag + name;
        if (mCore)
            mOk = mOk && mReactor->AddMqSubsOverIpc(local.c_str(), kProgramTopics, false);
        plain.push_back(MqIpcEndpoint(local.c_str()));
    }
    for (unsigned port : {zoomPort, cardPort}) {
        if (mCore)
            mOk = mOk && mReactor->AddMqSubsOverTcp(mqnames::kLocalHostAddress, port, kProgramTopics, false);
        plain.push_back(MqTcpEndpoint(mqnames::kLocalHostAddress, port));
    }
    if (mCore) {
        gOursJob = &mJob;
        mReactor->SetReactorReader(StringReader);
        return;
    }
    SubscribePlain(plain);
}

void cBenchProgram::SubscribePlain(const std::vector<std::string>& endpoints)
{
    mPlainSub = zmq_socket(RawContext(), ZMQ_SUB);
    for (const std::string& endpoint : endpoints)
        mOk = mOk && zmq_connect(mPlainSub, endpoint.c_str()) == 0;
    for (const char* topic : kProgramTopics)
        zmq_setsockopt(mPlainSub, ZMQ_SUBSCRIBE, topic, strlen(topic));
}

void cBenchProgram::Send(ProgramPub pub, const char* topic, bool binary)
{
    if (!mCore) {
        SendRaw(mPlainPubs[pub], topic, binary);
        return;
    }
    if (!binary) {
        MqPubHandler::SendJson(mCorePubs[pub], topic, kJson);
        return;
    }
    const MqBytes frames[] = {{kLevels.data(), kLevels.size()}, {kPeaks.data(), kPeaks.size()},
                              {kMask.data(), kMask.size()}};
    MqPubHandler::SendBinaryFrames(mCorePubs[pub], topic, frames, 3);
}

int cBenchProgram::Tick()
{
    const eControl control = ReadControl();
    if (control == eControl::kEnd)
        return -1;
    mJoined = mJoined || control == eControl::kJoined;
    ++mTicks;
    Send(kStatesPub, "HwmMeter", false);
    // Until its peers have joined, every tick: each remote subscriber soon
    // has one.
    if (!mJoined || mTicks % kVersionEvery == 0)
        Send(kStatesPub, mqnames::kTopicHwmVersionInfo, false);
    if (mTicks % kMetersEvery == 0) {
        Send(kMetersPub, mqnames::kTopicMeterData, true);
        Send(kLoudnessPub, mqnames::kTopicLoudnessDspData, true);
        Send(kProbeLoudnessPub, mqnames::kTopicLoudnessDspData, true);
        Send(kProbeMetersPub, mqnames::kTopicProbeMeterData1, true);
    }
    return 0;
}

void cBenchProgram::RunPlain()
{
    zmq_pollitem_t item{mPlainSub, 0, ZMQ_POLLIN, 0};
    for (auto next = Clock::now() + kProgramTick;; next += kProgramTick) {
        while (Clock::now() < next) {
            if (zmq_poll(&item, 1, MsLeft(next)) > 0) {
                while (RawMessage(mPlainSub, &mJob) >= 0) {
                }
            }
        }
        if (Tick() < 0)
            return;
    }
}

void cBenchProgram::Run()
{
    if (!mCore) {
        RunPlain();
        return;
    }
    mReactor->AddTimer(&cBenchProgram::OnTick, this, static_cast<uint32_t>(kProgramTick.count()), 0);
    mReactor->StartLoop(MQ_DATA_TYPE_STRING);
}

// The program's process: "--program core|plain <tag> <zoom port> <card
// port>". It says "ready <states port> <probe port>" once its sockets are
// bound, and runs until its standard input ends (the benchmark kills it
// sooner: cWatchedProgram::End).
int ProgramMain(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const auto heap = ProgramHeap();
    cBenchProgram program(strcmp(argv[2], "core") == 0, argv[3], static_cast<unsigned>(atoi(argv[4])),
                          static_cast<unsigned>(atoi(argv[5])));
    if (!program.Ok()) {
        fprintf(stderr, "the program's sockets could not all be made\n");
        return 1;
    }
    printf("ready %u %u\n", program.Port(kStatesPub), program.Port(kProbeMetersPub));
    fflush(stdout);
    program.Run();
    return 0;
}

// --- a program under the watch: its peers and its share of a core --------------------

// The remote subscribers of the program's states: the receivers, which take
// its busiest states, in processes of kMqProcessPeers of each program's
// connections (as many as a process may hold: each is a source the core
// serves), and a crowd of idle subscribers (its version info once a
// second) in one process, which connect again at once when refused (as
// libzmq does, every 100 ms).
constexpr int kProgramReceiving = kWeighedSubscribers;
constexpr int kProgramCrowd = 1000;
// CTest's short run: still more than the core serves of one process.
constexpr int kProgramCrowdQuick = 4 * static_cast<int>(kMqProcessPeers);

struct ProgramRow
{
    int receivers; // remote subscribers of the program's busiest states over TCP
    int crowd;     // idle remote subscribers over TCP, from one process
};

// Each window, and the number of windows.
std::chrono::milliseconds ProgramWindow()
{
    return std::chrono::milliseconds(gQuick ? 100 : 1000);
}
int ProgramWindows()
{
    return gQuick ? 2 : 7;
}

// The largest crowd the descriptors allow: its process holds a socket and
// a connection for each of its subscribers of both programs.
int MaxCrowd()
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const long most = (static_cast<long>(files.rlim_cur) - 512) / 4;
    return static_cast<int>(std::max(0L, std::min<long>(most, kPeerSockets / 2 - 64)));
}

// One program (cBenchProgram in a child process) and its local peers here:
// the publishers it subscribes to (the unit's other programs, silent), and
// a subscriber on each of its local publishers and on the probe's TCP one.
class cWatchedProgram
{
public:
    // Starts the program.
    explicit cWatchedProgram(bool core);
    ~cWatchedProgram();
    cWatchedProgram(const cWatchedProgram&) = delete;
    cWatchedProgram& operator=(const cWatchedProgram&) = delete;

    // Once the program's sockets are bound, connects its local peers to
    // them; false when it did not start.
    bool Connect();
    std::string Describe() { return mChild.Describe(); }
    pid_t Pid() const { return mChild.Pid(); }
    // Where its remote subscribers connect to (once connected).
    std::string StatesEndpoint() const { return MqTcpEndpoint(mqnames::kLocalHostAddress, mStatesPort); }
    // Tells the program its peers have joined: its version info then
    // comes once a second.
    void Go() { mChild.WriteStdin("g"); }
    // The sockets read during the windows: the local subscribers.
    void AddDrained(std::vector<zmq_pollitem_t>* items) const;
    // Ends the program at once (its own end is no part of the measure,
    // and a sanitizer's build spends a while in it); the destructor reaps it.
    void End() { mChild.Signal(SIGKILL); }

private:
    void* Bound(const std::string& endpoint);
    void* Subscriber(const std::string& endpoint);

    bool mCore;
    std::string mTag;
    bool mOk = false;
    unsigned mStatesPort = 0;
    testsupport::cProcess mChild;
    std::vector<void*> mInputs;
    std::vector<void*> mLocals;
};

cWatchedProgram::cWatchedProgram(bool core) : mCore(core)
{
    static int serial = 0;
    mTag = "program" + std::to_string(++serial) + "-";
    for (const char* name : kProgramLocalInputs)
        mInputs.push_back(Bound(MqIpcEndpoint((mTag + name).c_str())));
    unsigned tcp[kProgramTcpInputs] = {};
    for (unsigned& port : tcp) {
        port = testsupport::FreeTcpPort();
        mInputs.push_back(Bound(MqTcpEndpoint(mqnames::kLocalHostAddress, port)));
    }
    testsupport::cProcess::Options options;
    options.stdinPipe = true;
    mOk = mChild.Start({SelfPath(), "--program", mCore ? "core" : "plain", mTag, std::to_string(tcp[0]),
                        std::to_string(tcp[1])},
                       options);
}

bool cWatchedProgram::Connect()
{
    unsigned probePort = 0;
    mOk = mOk && mChild.WaitForOutput("\n", testsupport::Millis(10000), testsupport::cProcess::Stream::Stdout) &&
          sscanf(mChild.Stdout().c_str(), "ready %u %u", &mStatesPort, &probePort) == 2;
    if (!mOk)
        return false;
    for (const std::string& name : ProgramLocalPubs(mTag))
        mLocals.push_back(Subscriber(MqIpcEndpoint(name.c_str())));
    mLocals.push_back(Subscriber(MqTcpEndpoint(mqnames::kLocalHostAddress, probePort)));
    return true;
}

cWatchedProgram::~cWatchedProgram()
{
    End();
    if (!mChild.WaitExit(testsupport::Millis(5000)))
        mChild.Stop();
    for (std::vector<void*>* socks : {&mInputs, &mLocals}) {
        for (void* sock : *socks)
            zmq_close(sock);
    }
}

void* cWatchedProgram::Bound(const std::string& endpoint)
{
    void* sock = PeerSocket(ZMQ_PUB);
    zmq_bind(sock, endpoint.c_str());
    return sock;
}

// A subscriber of everything.
void* cWatchedProgram::Subscriber(const std::string& endpoint)
{
    void* sock = PeerSocket(ZMQ_SUB);
    zmq_setsockopt(sock, ZMQ_SUBSCRIBE, "", 0);
    zmq_connect(sock, endpoint.c_str());
    return sock;
}

void cWatchedProgram::AddDrained(std::vector<zmq_pollitem_t>* items) const
{
    for (void* sock : mLocals)
        items->push_back(zmq_pollitem_t{sock, 0, ZMQ_POLLIN, 0});
}


// Each window's shares of a core, per program.
struct ShareSamples
{
    std::vector<double> process;
    std::vector<double> watch;
    std::vector<double> watchPerRest; // the watch's time over the rest of the process's
    std::vector<double> wakes;        // the watch's, per second
    std::vector<double> perWake;      // the watch's time per wake, in seconds

    void Add(const CpuNs& before, const CpuNs& after, double wallNs)
    {
        const double used = after.process - before.process;
        const double watched = after.watch - before.watch;
        const double runs = after.watchRuns - before.watchRuns;
        process.push_back(used / wallNs);
        watch.push_back(watched / wallNs);
        watchPerRest.push_back(used > watched ? watched / (used - watched) : 0);
        wakes.push_back(runs / wallNs * 1e9);
        perWake.push_back(runs > 0 ? watched / runs * 1e-9 : 0);
    }
};


// The remote subscribers of both programs' states: the receivers, and the
// crowd.
struct ProgramPeers
{
    cPeerProcesses receivers;
    cPeerProcesses crowd;
    int receiving;
    int crowding;

    ProgramPeers(const ProgramRow& row, const std::vector<std::string>& states)
        : receivers({states, row.receivers,
                     std::string(mqnames::kTopicHwmVersionInfo) + ",HwmMeter", false,
                     static_cast<int>(kMqProcessPeers)}),
          crowd({states, row.crowd, mqnames::kTopicHwmVersionInfo, false, std::max(row.crowd, 1)}),
          receiving(row.receivers), crowding(row.crowd)
    {
    }
    bool Ok() const { return receivers.Ok() && crowd.Ok(); }
    std::string Describe() { return receivers.Describe() + crowd.Describe(); }
    // Both programs serve every receiver, and plain libzmq every one of the
    // crowd (the core serves a process's share of it).
    bool Joined()
    {
        return receivers.Joined(0) >= receiving && receivers.Joined(1) >= receiving && crowd.Joined(1) >= crowding;
    }
};

// Waits until the peers have joined, or a deadline.
void JoinPeers(ProgramPeers& peers)
{
    const auto deadline = Clock::now() + std::chrono::seconds(gQuick ? 10 : 20);
    while (!peers.Joined() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void BM_ProgramWatch(benchmark::State& state, ProgramRow row)
{
    row.crowd = std::min(row.crowd, MaxCrowd());
    cWatchedProgram core(true);
    cWatchedProgram plain(false);
    const bool connected = core.Connect();
    if (!plain.Connect() || !connected) {
        fprintf(stderr, "%s\n%s\n", core.Describe().c_str(), plain.Describe().c_str());
        state.SkipWithError("a program did not start");
        return;
    }
    // Endpoint 0 is the core program's, 1 the plain one's.
    ProgramPeers peers(row, {core.StatesEndpoint(), plain.StatesEndpoint()});
    if (!peers.Ok()) {
        fprintf(stderr, "%s", peers.Describe().c_str());
        state.SkipWithError("a subscriber process did not start");
        return;
    }
    JoinPeers(peers);
    state.counters["receivers"] = row.receivers;
    state.counters["crowd"] = row.crowd;
    state.counters["joined_core"] = peers.receivers.Joined(0);
    state.counters["joined_plain"] = peers.receivers.Joined(1);
    state.counters["crowd_joined_core"] = peers.crowd.Joined(0);
    state.counters["crowd_joined_plain"] = peers.crowd.Joined(1);
    core.Go();
    plain.Go();
    std::vector<zmq_pollitem_t> items;
    core.AddDrained(&items);
    plain.AddDrained(&items);
    DrainUntil(items, Clock::now() + ProgramWindow() / 2); // past the join's burst
    ShareSamples withWatch;
    ShareSamples without;
    for (auto _ : state) {
        const auto start = Clock::now();
        const CpuNs core0 = ReadCpu(core.Pid());
        const CpuNs plain0 = ReadCpu(plain.Pid());
        DrainUntil(items, start + ProgramWindow());
        const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        withWatch.Add(core0, ReadCpu(core.Pid()), wallNs);
        without.Add(plain0, ReadCpu(plain.Pid()), wallNs);
    }
    // Those the programs served to the end (the receivers had a message
    // lately).
    state.counters["served_core"] = peers.receivers.Served(0);
    state.counters["served_plain"] = peers.receivers.Served(1);
    peers.receivers.End();
    peers.crowd.End();
    core.End();
    plain.End();
    const double with = Median(withWatch.process);
    const double base = Median(without.process);
    const double watch = Median(withWatch.watch);
    state.counters["core_ppm"] = with * 1e6;
    state.counters["plain_ppm"] = base * 1e6;
    state.counters["ratio"] = base > 0 ? with / base : 0;
    state.counters["watch_ppm"] = watch * 1e6;
    state.counters["watch_per_rest"] = Median(withWatch.watchPerRest);
    state.counters["watch_wakes_per_s"] = Median(withWatch.wakes);
    state.counters["watch_us_per_wake"] = Median(withWatch.perWake) * 1e6;
    state.counters["rest_ratio"] = base > 0 ? (with - watch) / base : 0;
}

void RegisterProgramWatch()
{
    const std::pair<const char*, ProgramRow> rows[] = {
        {"BM_ProgramWatch/local_only", {0, 0}},
        {"BM_ProgramWatch/remote_receiving", {kProgramReceiving, 0}},
        {"BM_ProgramWatch/remote_receiving_crowd", {kProgramReceiving, gQuick ? kProgramCrowdQuick : kProgramCrowd}},
    };
    for (const auto& row : rows) {
        const ProgramRow program = row.second;
        // CTest's short run leaves out the rows that add nothing to
        // another's code: the one without remote peers (each row's
        // processes take about a second to start in a sanitizer's build),
        // and the one without a crowd.
        if (gQuick && program.crowd == 0)
            continue;
        benchmark::RegisterBenchmark(row.first, [program](benchmark::State& state) { BM_ProgramWatch(state, program); })
            ->Iterations(ProgramWindows())
            ->Unit(benchmark::kMillisecond);
    }
}

// --- round trip --------------------------------------------------------------------

// One path: its publisher in the benchmark thread, its reader answering from
// its own thread, the answers pulled in the benchmark thread.
struct RoundTripPath
{
    std::string name = NextName();
    std::string replyName = NextName();
    void* replyPull = nullptr;
    Publisher pub;
    ReaderJob job;
    std::thread echo;

    RoundTripPath(bool ours, bool binary) : pub(ours, binary, name)
    {
        replyPull = zmq_socket(RawContext(), ZMQ_PULL);
        zmq_bind(replyPull, MqIpcEndpoint(replyName.c_str()).c_str());
        std::atomic<bool> ready{false};
        echo = std::thread([this, ours, binary, &ready] {
            void* push = zmq_socket(RawContext(), ZMQ_PUSH);
            zmq_connect(push, MqIpcEndpoint(replyName.c_str()).c_str());
            job.replySock = push;
            Reader reader(ours, binary, name, &job); // made and run in this thread
            ready = true;
            reader.Run();
            CloseRaw(push);
        });
        while (!ready)
            std::this_thread::yield();
        // Ping until the first answer, then drain the answers of the join.
        zmq_pollitem_t item{replyPull, 0, ZMQ_POLLIN, 0};
        do
            pub.Send("Ping");
        while (zmq_poll(&item, 1, 5) <= 0);
        char buf[8];
        while (zmq_poll(&item, 1, 20) > 0)
            zmq_recv(replyPull, buf, sizeof(buf), 0);
    }
    ~RoundTripPath()
    {
        pub.Send("Stop");
        echo.join();
        CloseRaw(replyPull);
    }
    double Once()
    {
        char buf[8];
        const auto start = Clock::now();
        pub.Send("HwmVolume");
        zmq_recv(replyPull, buf, sizeof(buf), 0);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

void BM_RoundTrip(benchmark::State& state, bool binary)
{
    RoundTripPath ours(true, binary);
    RoundTripPath raw(false, binary);
    double o = 0;
    double r = 0;
    AlternateMedians(state, ours, raw, &RoundTripPath::Once, &o, &r);
    state.counters["ours_us"] = o * 1e6;
    state.counters["raw_us"] = r * 1e6;
    state.counters["ratio"] = o / r;
    state.counters["added_us"] = (o - r) * 1e6;
}

// Each for --benchmark_min_time (2 s in the full run, tools/bench.sh).
BENCHMARK_CAPTURE(BM_Throughput, string, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Throughput, binary, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RoundTrip, string, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RoundTrip, binary, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Publisher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemorySample)->Unit(benchmark::kMicrosecond);

// CTest's short run: --benchmark_min_time below half a second (the last
// one given counts, as for Google Benchmark: CTest adds it after the full
// run's).
bool QuickRun(int argc, char** argv)
{
    const std::string flag = "--benchmark_min_time=";
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (flag.compare(0, flag.size(), argv[i], flag.size()) == 0)
            quick = strtod(argv[i] + flag.size(), nullptr) < 0.5;
    }
    return quick;
}

// The program watch's crowd needs more descriptors than a shell's usual
// 1024 (its process inherits the limit).
void RaiseFileLimit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--program") == 0)
        return ProgramMain(argc, argv);
    if (argc > 1 && strcmp(argv[1], "--peers") == 0)
        return PeersMain(argc, argv);
    testsupport::cTestRunRoot root;
    if (!root.Ok()) {
        fprintf(stderr, "%s\n", root.Error().c_str());
        return 1;
    }
    // The goals are the build's text (the benchmark's GOAL in CMakeLists.txt).
    printf("Targets: %s\n", MQ_BENCH_GOAL);
    gQuick = QuickRun(argc, argv);
    RaiseFileLimit();
    RegisterWeighedConnections();
    RegisterProgramWatch();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
