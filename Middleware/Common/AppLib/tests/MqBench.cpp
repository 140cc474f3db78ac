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
// Both paths use the same ZeroMQ context (one I/O thread), but in the
// program watch, where each program is a process of its own.
//   Publisher: the throughput of the reactor path with the core's own
//   publisher (MqPublishers.h: an XPUB socket whose subscriptions are read,
//   and counted per connection, at every send) against the same path with
//   a plain PUB socket, as the programs published before.
//   Weighed connections: the process's share of a core while one publisher
//   bound over TCP sends at the unit's rate to kWeighedSubscribers
//   subscribers, with the drop watch weighing each connection against its
//   budget every kMqPeerCheckEvery (the core's publisher, MqPeerLedger.h)
//   against the same XPUB socket watched without a ledger, its
//   subscriptions read in the loop; each sample makes its path and ends it,
//   so the watch weighs nothing during the other's. One watched socket: the
//   watch as a program runs it is the program watch's.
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
//   without a watch. Both programs run side by side for the whole case,
//   their peers in this process (the unit's other programs, and remote
//   subscribers of the states over TCP); each window samples both
//   programs' CPU time (every thread's, from /proc/<pid>/task/*/schedstat):
//   their shares of a core (core_ppm, plain_ppm, ratio), the watch thread's
//   alone (watch_ppm; watch_per_rest, its time over the rest of its
//   program's; rest_ratio, the core program without it against the plain
//   one), and its wakes and its time per wake. Rows: local peers only
//   (every wake of the watch is then the memory sample's: the sample as
//   the watch pays it), kProgramReceiving remote subscribers
//   taking the states at the unit's pace, and kProgramIdle remote
//   subscribers that subscribed and stay idle (the core's publisher keeps
//   kMqPublisherPeers connections and refuses the rest at its port;
//   joined_core and joined_plain say how many joined).
// String messages are a topic and a JSON text (MqPubHandler::SendJson
// against zmq_send); binary ones a topic and three frames, sent with zmq_send
// on both paths, so the binary figures
// isolate the reactor's binary reader.
//
// Under CTest (--benchmark_min_time below half a second) the windows, the
// program watch's samples and its idle peers are fewer and shorter, and its
// local_only row is left out.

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
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <poll.h>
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

// --- weighed connections ------------------------------------------------------------

constexpr int kWeighedSubscribers = 20;
// The unit's publishers send a few tens of messages a second; a busy one
// (meters) about this.
constexpr auto kWeighedSendEvery = std::chrono::milliseconds(10);

// A sample's window, shorter in CTest's short run.
std::chrono::milliseconds WeighedWindow()
{
    return std::chrono::milliseconds(gQuick ? 100 : 500);
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A publisher bound over TCP on the loopback with its subscribers, all in
// the benchmark thread, made for one sample.
struct WeighedPath
{
    bool weighed;
    zsock_t* sock = nullptr;
    std::vector<void*> subscribers;

    // weighed: the core's publisher; otherwise an XPUB socket made alike
    // whose connections the watch only logs.
    explicit WeighedPath(bool w) : weighed(w)
    {
        sock = weighed ? cMqPublishers::NewSock() : MqNewWatchedSock(ZMQ_XPUB);
        const int port = zsock_bind(sock, "tcp://127.0.0.1:*");
        const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
        for (int i = 0; i < kWeighedSubscribers; ++i) {
            void* sub = zmq_socket(RawContext(), ZMQ_SUB);
            zmq_setsockopt(sub, ZMQ_SUBSCRIBE, "HwmMeter", 8);
            zmq_connect(sub, endpoint.c_str());
            subscribers.push_back(sub);
        }
        // Until every subscription has reached the publisher.
        for (void* sub : subscribers) {
            zmq_pollitem_t item{sub, 0, ZMQ_POLLIN, 0};
            do
                Send();
            while (zmq_poll(&item, 1, 1) <= 0);
        }
        Drain(Clock::now());
    }
    ~WeighedPath()
    {
        for (void* sub : subscribers)
            CloseRaw(sub);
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
    // Reads what the subscribers get until `until`, as a loop would.
    void Drain(Clock::time_point until)
    {
        std::vector<zmq_pollitem_t> items;
        for (void* sub : subscribers)
            items.push_back(zmq_pollitem_t{sub, 0, ZMQ_POLLIN, 0});
        DrainUntil(items, until);
    }
    // The process's share of a core over a window of sending.
    double Share()
    {
        const auto start = Clock::now();
        const double cpu = ProcessCpuSeconds();
        for (auto next = start; next < start + WeighedWindow(); next += kWeighedSendEvery) {
            Send();
            Drain(next + kWeighedSendEvery);
        }
        return (ProcessCpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - start).count();
    }
};

void BM_WeighedConnections(benchmark::State& state)
{
    std::vector<double> weighed;
    std::vector<double> plain;
    bool weighedFirst = true;
    for (auto _ : state) {
        for (const bool w : {weighedFirst, !weighedFirst}) {
            WeighedPath path(w);
            (w ? weighed : plain).push_back(path.Share());
        }
        weighedFirst = !weighedFirst;
    }
    const double with = Median(weighed);
    const double without = Median(plain);
    state.counters["weighed_core_ppm"] = with * 1e6;
    state.counters["unweighed_core_ppm"] = without * 1e6;
    state.counters["ratio"] = without > 0 ? with / without : 0;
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

constexpr int kProgramReceiving = kWeighedSubscribers;
constexpr int kProgramIdle = 1000;
// CTest's short run: still more than the core's publisher serves.
constexpr int kProgramIdleQuick = static_cast<int>(kMqPublisherPeers) + 8;
constexpr int kPeerSockets = 4096; // both programs' peers, whatever their number

struct ProgramRow
{
    int remotes;    // remote subscribers of the program's states over TCP
    bool receiving; // they take its busiest states; else only its version info, once a second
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

// The most remote subscribers of each program that the descriptors allow:
// this process holds each one's socket and connection twice (two
// programs), their process one connection each.
int MaxRemotes()
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const long most = (static_cast<long>(files.rlim_cur) - 512) / 4;
    return static_cast<int>(std::max(0L, std::min<long>(most, kPeerSockets / 2 - 64)));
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

// One program (cBenchProgram in a child process) and its peers here: the
// publishers it subscribes to (the unit's other programs, silent), a
// subscriber on each of its local publishers and on the probe's TCP one,
// and the remote subscribers of its states over TCP.
class cWatchedProgram
{
public:
    // Starts the program.
    cWatchedProgram(bool core, const ProgramRow& row);
    ~cWatchedProgram();
    cWatchedProgram(const cWatchedProgram&) = delete;
    cWatchedProgram& operator=(const cWatchedProgram&) = delete;

    // Once the program's sockets are bound, connects its peers to them;
    // false when it did not start.
    bool Connect();
    std::string Describe() { return mChild.Describe(); }
    pid_t Pid() const { return mChild.Pid(); }
    // The remote subscribers that have had a message so far, and whether
    // as many as the program serves have: the core's publisher keeps
    // kMqPublisherPeers connections (MqPeerLedger.h), one of them the local
    // subscriber of its states, and refuses the others.
    int Joined();
    bool AllJoined() { return Joined() >= Served(); }
    // Tells the program its peers have joined, and reads what the join
    // left waiting.
    void Go();
    // The sockets read during the windows: the local subscribers, and the
    // remote ones when they receive.
    void AddDrained(std::vector<zmq_pollitem_t>* items) const;
    // Ends the program at once (its own end is no part of the measure,
    // and a sanitizer's build spends a while in it); the destructor reaps it.
    void End() { mChild.Signal(SIGKILL); }

private:
    int Served() const
    {
        const int remotes = static_cast<int>(mRemotes.size());
        return mCore ? std::min<int>(remotes, kMqPublisherPeers - 1) : remotes;
    }
    void* Bound(const std::string& endpoint);
    void* Subscriber(const std::string& endpoint, bool all);

    bool mCore;
    bool mReceiving;
    int mRemoteCount;
    std::string mTag;
    bool mOk = false;
    testsupport::cProcess mChild;
    std::vector<void*> mInputs;
    std::vector<void*> mLocals;
    std::vector<void*> mRemotes;
    std::vector<bool> mJoined;
};

cWatchedProgram::cWatchedProgram(bool core, const ProgramRow& row)
    : mCore(core), mReceiving(row.receiving), mRemoteCount(row.remotes)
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
    unsigned statesPort = 0;
    unsigned probePort = 0;
    mOk = mOk && mChild.WaitForOutput("\n", testsupport::Millis(10000), testsupport::cProcess::Stream::Stdout) &&
          sscanf(mChild.Stdout().c_str(), "ready %u %u", &statesPort, &probePort) == 2;
    if (!mOk)
        return false;
    for (const std::string& name : ProgramLocalPubs(mTag))
        mLocals.push_back(Subscriber(MqIpcEndpoint(name.c_str()), true));
    mLocals.push_back(Subscriber(MqTcpEndpoint(mqnames::kLocalHostAddress, probePort), true));
    for (int i = 0; i < mRemoteCount; ++i)
        mRemotes.push_back(Subscriber(MqTcpEndpoint(mqnames::kLocalHostAddress, statesPort), false));
    mJoined.assign(mRemotes.size(), false);
    return true;
}

cWatchedProgram::~cWatchedProgram()
{
    End();
    if (!mChild.WaitExit(testsupport::Millis(5000)))
        mChild.Stop();
    for (std::vector<void*>* socks : {&mInputs, &mLocals, &mRemotes}) {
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

// A subscriber of everything, or of the states a remote peer takes.
void* cWatchedProgram::Subscriber(const std::string& endpoint, bool all)
{
    void* sock = PeerSocket(ZMQ_SUB);
    std::vector<std::string> topics = {mqnames::kTopicHwmVersionInfo};
    if (all)
        topics = {""};
    else if (mReceiving)
        topics.push_back("HwmMeter");
    for (const std::string& topic : topics)
        zmq_setsockopt(sock, ZMQ_SUBSCRIBE, topic.data(), topic.size());
    zmq_connect(sock, endpoint.c_str());
    return sock;
}

int cWatchedProgram::Joined()
{
    int joined = 0;
    for (size_t i = 0; i < mRemotes.size(); ++i) {
        if (!mJoined[i]) {
            zmq_pollitem_t item{mRemotes[i], 0, ZMQ_POLLIN, 0};
            mJoined[i] = zmq_poll(&item, 1, 0) > 0;
        }
        joined += mJoined[i] ? 1 : 0;
    }
    return joined;
}

void cWatchedProgram::Go()
{
    mChild.WriteStdin("g");
    std::vector<zmq_pollitem_t> items;
    for (void* sock : mRemotes)
        items.push_back(zmq_pollitem_t{sock, 0, ZMQ_POLLIN, 0});
    DrainUntil(items, Clock::now());
}

void cWatchedProgram::AddDrained(std::vector<zmq_pollitem_t>* items) const
{
    for (void* sock : mLocals)
        items->push_back(zmq_pollitem_t{sock, 0, ZMQ_POLLIN, 0});
    if (!mReceiving)
        return;
    for (void* sock : mRemotes)
        items->push_back(zmq_pollitem_t{sock, 0, ZMQ_POLLIN, 0});
}

// CPU time a process's threads have run (nanoseconds, from the scheduler's
// count: the clock ticks of /proc/<pid>/stat are too coarse for a window),
// and that of its drop watch's thread, with the times it was put on a core
// (its wakes): the one thread that is neither its main thread nor libzmq's
// (named "ZMQbg/..."), the watch not naming its own.
struct CpuNs
{
    double process = 0;
    double watch = 0;
    double watchRuns = 0;
};

CpuNs ReadCpu(pid_t pid)
{
    CpuNs cpu;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return cpu;
    while (const dirent* entry = readdir(dir)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == "..")
            continue;
        unsigned long long ns = 0;
        unsigned long long waited = 0;
        unsigned long long runs = 0;
        std::ifstream(tasks + tid + "/schedstat") >> ns >> waited >> runs;
        std::string name;
        std::getline(std::ifstream(tasks + tid + "/comm"), name);
        cpu.process += static_cast<double>(ns);
        if (tid != std::to_string(pid) && name.rfind("ZMQbg", 0) != 0) {
            cpu.watch += static_cast<double>(ns);
            cpu.watchRuns += static_cast<double>(runs);
        }
    }
    closedir(dir);
    return cpu;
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

// Waits until both programs' remote subscribers have joined, or a deadline.
void JoinRemotes(cWatchedProgram& core, cWatchedProgram& plain)
{
    const auto deadline = Clock::now() + std::chrono::seconds(gQuick ? 5 : 20);
    std::vector<zmq_pollitem_t> none;
    while (!(core.AllJoined() && plain.AllJoined()) && Clock::now() < deadline)
        DrainUntil(none, Clock::now() + std::chrono::milliseconds(10));
}

void BM_ProgramWatch(benchmark::State& state, ProgramRow row)
{
    row.remotes = std::min(row.remotes, MaxRemotes());
    cWatchedProgram core(true, row);
    cWatchedProgram plain(false, row);
    const bool connected = core.Connect();
    if (!plain.Connect() || !connected) {
        fprintf(stderr, "%s\n%s\n", core.Describe().c_str(), plain.Describe().c_str());
        state.SkipWithError("a program did not start");
        return;
    }
    JoinRemotes(core, plain);
    state.counters["remotes"] = row.remotes;
    state.counters["joined_core"] = core.Joined();
    state.counters["joined_plain"] = plain.Joined();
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
        {"BM_ProgramWatch/local_only", {0, false}},
        {"BM_ProgramWatch/remote_receiving", {kProgramReceiving, true}},
        {"BM_ProgramWatch/remote_idle", {gQuick ? kProgramIdleQuick : kProgramIdle, false}},
    };
    for (const auto& row : rows) {
        const ProgramRow program = row.second;
        // CTest's short run leaves out the row without remote peers: the
        // others run the same code, and each row's two processes take
        // about a second to start in a sanitizer's build.
        if (gQuick && program.remotes == 0)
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
BENCHMARK(BM_WeighedConnections)->Unit(benchmark::kMillisecond);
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

// The programs' remote subscribers need more descriptors than a shell's
// usual 1024.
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
    testsupport::cTestRunRoot root;
    if (!root.Ok()) {
        fprintf(stderr, "%s\n", root.Error().c_str());
        return 1;
    }
    // The goals are the build's text (the benchmark's GOAL in CMakeLists.txt).
    printf("Targets: %s\n", MQ_BENCH_GOAL);
    gQuick = QuickRun(argc, argv);
    RaiseFileLimit();
    RegisterProgramWatch();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
