// Message path cost of MqPubHandler -> MqReactor against the same exchange
// over raw libzmq sockets, over ipc in a private run root.
//
// Each benchmark keeps both paths open and alternates them sample by sample,
// so both see the same machine load; it reports the median of each path's
// samples and their ratio (ours/raw).
//   Throughput: a publisher thread sends a batch of messages as fast as it
//   can; the reader counts them; a sample is the time for one batch.
//   Round trip: the benchmark thread publishes one message, the reader (in
//   its own thread) answers on a PUSH socket, the benchmark thread waits for
//   the answer; a sample is one round trip.
// Both paths use the same ZeroMQ context (one I/O thread).
//   Publisher: the throughput of the reactor path with the core's own
//   publisher (MqPublishers.h: an XPUB socket whose subscriptions are read,
//   and counted per connection, at every send) against the same path with
//   a plain PUB socket, as the programs published before.
//   Weighed connections: the process's share of a core while a publisher
//   bound over TCP sends at the unit's rate to kWeighedSubscribers
//   subscribers, with the drop watch weighing each connection against its
//   budget every kMqPeerCheckEvery (the core's publisher, MqPeerLedger.h)
//   against the same XPUB socket watched without a ledger, its
//   subscriptions read in the loop; each sample makes its path and ends it,
//   so the watch weighs nothing during the other's.
//   Memory sample: what one sample of the program's memory costs the drop
//   watch's thread (MqMemoryInUse, MqHeapCeiling.h), on a heap of a
//   program's size, against the allocator's own count that it replaced
//   (MqHeapInUse: glibc walks its arenas), and its share of a core at one
//   sample every kMqHeapSampleEvery.
// String messages are a topic and a JSON text (MqPubHandler::SendJson
// against zmq_send); binary ones a topic and three frames, sent with zmq_send
// on both paths, so the binary figures
// isolate the reactor's binary reader.

#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "MqPubHandler.h"
#include "MqPublishers.h"
#include "MqReactor.h"
#include "MqSock.h"
#include "testsupport/TestRunRoot.h"

#include <benchmark/benchmark.h>
#include <czmq.h>
#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
        void* handle = ours ? zsock_resolve(sock) : raw;
        zmq_send(handle, topic, strlen(topic), ZMQ_SNDMORE);
        if (!binary) {
            zmq_send(handle, kJson, sizeof(kJson) - 1, 0);
            return;
        }
        zmq_send(handle, kLevels.data(), kLevels.size(), ZMQ_SNDMORE);
        zmq_send(handle, kPeaks.data(), kPeaks.size(), ZMQ_SNDMORE);
        zmq_send(handle, kMask.data(), kMask.size(), 0);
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
constexpr auto kWeighedWindow = std::chrono::milliseconds(500);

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
        char buf[256];
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (zmq_poll(items.data(), static_cast<int>(items.size()), std::max<long>(0, left)) > 0) {
                for (const zmq_pollitem_t& item : items) {
                    while (zmq_recv(item.socket, buf, sizeof buf, ZMQ_DONTWAIT) >= 0) {
                    }
                }
            }
            if (left <= 0)
                return;
        }
    }
    // The process's share of a core over kWeighedWindow of sending.
    double Share()
    {
        const auto start = Clock::now();
        const double cpu = ProcessCpuSeconds();
        for (auto next = start; next < start + kWeighedWindow; next += kWeighedSendEvery) {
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

void BM_MemorySample(benchmark::State& state)
{
    // A program's heap: tens of thousands of blocks, every other one freed.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 40000; ++i)
        blocks.emplace_back(new char[64 + i % 512]);
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].reset();
    std::vector<double> sample;
    std::vector<double> resident;
    std::vector<double> heap;
    for (auto _ : state) {
        sample.push_back(PerCall([] { return MqMemoryInUse(); }));
        resident.push_back(PerCall([] { return MqResidentBytes(); }));
        heap.push_back(PerCall([] { return MqHeapInUse(); }));
    }
    // The sample is the resident size, or the sanitizer's count in its build.
    const double m = Median(sample);
    const double r = Median(resident);
    const double h = Median(heap);
    state.counters["sample_us"] = m * 1e6;
    state.counters["resident_us"] = r * 1e6;
    state.counters["allocator_us"] = h * 1e6;
    state.counters["ratio"] = m / h;
    state.counters["core_share_ppm"] = m / std::chrono::duration<double>(kMqHeapSampleEvery).count() * 1e6;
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

} // namespace

int main(int argc, char** argv)
{
    testsupport::cTestRunRoot root;
    if (!root.Ok()) {
        fprintf(stderr, "%s\n", root.Error().c_str());
        return 1;
    }
    printf("Targets: throughput ratio (ours/raw time per batch) <= 1.3; round trip added "
           "< 20 us per message; publisher ratio (core/PUB time per batch) <= 1.1; weighed "
           "connections ratio (process's core share with the watch weighing 20 TCP subscribers / "
           "without) <= 1.1; memory sample below 100 ppm of a core.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
