// Cardd running steady on the simulated card, beside what its work costs
// without the program around it, measured in the same run:
//   Cardd            CPU seconds per second of wall time (user + system, from
//                    /proc) and resident memory (VmRSS, its largest sample
//                    and the kernel's peak), over a steady stretch in which
//                    every reader works: meter data switched on, the main
//                    board's clock valid and its meter map set, the phase
//                    reader started by the system status, an SDI input
//                    chosen and its reads opened by the main board's source
//                    status, the card's block clock moving every 100 ms;
//                    the fakes of every peer, the state observer judging
//                    each message;
//   readers alone    in this process, on the same simulated logic, one
//                    100 ms step of Cardd's readers: the 80 meters, a new
//                    loudness page (241 index/data pairs), a new phase page
//                    (121) and the records built from them; ten a second as
//                    a share of one core;
//   timer schedule   a reactor loop with Cardd's timers (one of 1 s, six of
//                    100 ms) doing nothing: what the loop's wake-ups cost.
// With "churn" the stretch is a soak instead: every 3 s a new input matrix
// and meter map arrive and the chosen SDI input's lock comes or goes; it
// reports the resident memory after the first minute against the end, the
// Critical and Error records and the longest gap between two beats.
// Build Release (without sanitizers) and run inside the network sandbox:
//   sandbox-run CarddBench [seconds, 30] [churn]

#include "CardBoardImage.h"
#include "CarddPeers.h"

#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaPhase.h"
#include "harness/CarddConformance.h"
#include "harness/StateObserver.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqReactor.h"
#include "PlatBackend.h"
#include "SimFpgaCard.h"
#include "Singleton.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace testsupport;

constexpr Millis kTimeout(20000);
const char* const kCard = mqnames::kOptionCardAddress;
constexpr uint32_t kPhaseWritePointer = 0x80030008u;

volatile uint64_t gKept; // keeps the readers' records from being optimised away

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds of CPU per 100 ms step of the card's readers, on a card whose
// logic completes a block at each read of the loudness write pointer (so
// every step reads a new loudness and phase page, as Cardd's steady ticks
// do).
double ReaderStepSeconds(int steps, std::string* error)
{
    cSimProfile profile;
    if (!profile.Parse(R"({"board": "card", "devices": [
            {"node": "/dev/mem", "model": "zynq-card", "config": {"clock": "reader"}}]})",
                       error))
        return -1.0;
    std::unique_ptr<cBoardImage> image = cBoardImage::Create(cBoardImage::DefaultPath("card"), profile, true, error);
    if (!image)
        return -1.0;
    plat::InstallBackend(std::make_unique<cSimBackend>(std::move(image)));
    cardd::cFpgaMeters* meters = cardd::cFpgaMeters::GetInstance();
    cardd::cFpgaLoudness* loudness = cardd::cFpgaLoudness::GetInstance();
    cardd::cFpgaPhase* phase = cardd::cFpgaPhase::GetInstance();
    phase->Init();
    // After the readers' creation, which clears the map.
    const int32_t map[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    cardd::cFpgaMeters::SetMeterMap(map, 8);
    cardd::cFpgaMeters::SetSignalValid(true);
    cardd::cFpgaLoudness::SetSignalValid(true);
    uint64_t sums[cardd::cFpgaLoudness::kDisplayChannels];
    uint32_t peaks[cardd::cFpgaLoudness::kDisplayChannels];
    int failed = 0;
    const double t0 = ThreadCpuSeconds();
    for (int i = 0; i < steps; ++i) {
        failed += meters->ReadLevels() ? 1 : 0;
        failed += loudness->ReadBlock() ? 1 : 0;
        failed += phase->Poll() ? 1 : 0;
        gKept = gKept + uint64_t(meters->GetMeterData(phase->GetPhaseMask(), 0, 1).Peak[0]);
        loudness->GetData(0, sums, peaks);
        gKept = gKept + sums[0] + peaks[0];
    }
    const double spent = ThreadCpuSeconds() - t0;
    SingletonRegistry::ResetAll();
    plat::InstallBackend(nullptr);
    if (failed > 0) {
        *error = std::to_string(failed) + " failed reads";
        return -1.0;
    }
    return spent / steps;
}

// A reactor loop of its own, beside the process-wide one.
class cIdleReactor : public MqReactor
{
public:
    cIdleReactor() = default;
};

int Nothing(zloop_t*, int, void*) { return 0; }

int EndLoop(zloop_t*, int, void*) { return -1; }

// CPU seconds per second of a reactor loop with Cardd's timers alone.
double TimerScheduleShare(int seconds)
{
    double spent = 0.0;
    std::thread loop([&] {
        cIdleReactor reactor;
        reactor.SetMaxTimers(16);
        (void)reactor.AddTimer(Nothing, nullptr, 1000, 0);
        for (int i = 0; i < 6; ++i)
            (void)reactor.AddTimer(Nothing, nullptr, 100, 0);
        (void)reactor.AddTimer(EndLoop, nullptr, uint32_t(seconds) * 1000u, 1);
        const double t0 = ThreadCpuSeconds();
        (void)reactor.StartLoop(MQ_DATA_TYPE_STRING);
        spent = ThreadCpuSeconds() - t0;
    });
    loop.join();
    return spent / seconds;
}

// The fakes of everything Cardd listens to, and the observer of all it
// publishes.
struct Peers : cCarddPeers {
    harness::cStateObserver observer;

    bool Start() { return cCarddPeers::Start() && observer.Start(harness::CarddEndpoints(kCard, 1)); }
    size_t Count(const std::string& topic, size_t from = 0) const
    {
        size_t n = 0;
        const std::vector<harness::ObservedMessage> messages = observer.Messages();
        for (size_t i = from; i < messages.size(); ++i)
            n += messages[i].Topic() == topic ? 1 : 0;
        return n;
    }
};

uint32_t Word32(const std::string& frame)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < frame.size(); ++i)
        v |= uint32_t(uint8_t(frame[i])) << (8 * i);
    return v;
}

// Blocks the card's logic has completed so far.
uint64_t Blocks(cCardBoardImage& board)
{
    cBoardImage::cLock lock(board.Sim().Image());
    return static_cast<SimFpgaCardState_t*>(board.Sim().Image().State(board.Slot()))->blocks;
}

// Every reader of Cardd at work, each shown by its effect.
bool SetSteady(Peers& p, cCardBoardImage& board, cProcess& cardd)
{
    auto seen = [&](const char* topic, auto match) {
        return p.observer.Count([&](const harness::ObservedMessage& m) { return m.Topic() == topic && match(m); }) > 0;
    };
    auto meterData = [&](auto match) { return seen("ProbeMeterData-1", match); };
    const uint64_t mark = board.Mark();
    return p.cardApp.PublishUntil(mqnames::kTopicMXProbeOptInputDataCmd, R"({"Enable":true})",
                                  [&] { return meterData([](const auto&) { return true; }); }, kTimeout,
                                  Millis(300)) &&
           p.rackd.PublishUntil("HwmStreamingStatus", R"({"ClockSignalStatus":1})",
                                [&] { return meterData([](const auto& m) { return Word32(m.frames[4]) == 1; }); },
                                kTimeout, Millis(300)) &&
           p.rackd.PublishUntil("DispMtrs2FpgaMtrs-1", "[0,1,2,3,4,5,6,7]",
                                [&] { return meterData([](const auto& m) { return Word32(m.frames[5]) == 0xFF; }); },
                                kTimeout, Millis(300)) &&
           ResendUntil([&] { p.supervisor.PublishSysStatus("Okay"); },
                       [&] { return board.ReadsOf(mark, kPhaseWritePointer) > 0; }, kTimeout,
                       Millis(300)) &&
           p.appServer.PublishUntil(
               "AppSysAudioClockRef", R"({"Type":"SDI","ConnectorType":"SFP","Cage":2,"Slot":1,"InputNo":1,"Pair":1})",
               [&] { return cardd.WaitForOutput("Setting VidSrc to 0x1\n", Millis(0)); }, kTimeout, Millis(300)) &&
           p.rackd.PublishUntil("GlblSrcStatus", R"({"Status":8})", [&] {
               return seen("MXOptSDIStatus",
                           [](const auto& m) { return m.Body().find("SIGNAL UNLOCKED") == std::string::npos; });
           }, kTimeout, Millis(300));
}

// The inputs of a soak's n-th 3 s step.
void Churn(Peers& p, cCardBoardImage& board, int n)
{
    const std::string matrix =
        R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"M"}],)"
        R"("MeterSet":{"1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,)"
        R"("Slot":1,"InputNo":1}}},"SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,)"
        R"("Cage":0,"Slot":0},"Count":)" +
        std::to_string(n % 5 + 1) + "}";
    (void)p.appServer.PublishJson("AppProbeIOMatrixStream-1", matrix);
    (void)p.rackd.PublishJson("DispMtrs2FpgaMtrs-1", n % 2 == 0 ? "[0,1,2,3,4,5,6,7]" : "[7,6,5,4,3,2,1,0]");
    (void)board.Input({"sdi-lock", "0", n % 2 == 0 ? "0" : "1"});
}

// The longest time between two of Cardd's beats after `since`, in seconds.
double LongestBeatGap(const Peers& p, std::chrono::steady_clock::time_point since)
{
    double longest = 0.0;
    std::optional<std::chrono::steady_clock::time_point> last;
    for (const HbMessage& m : p.supervisor.Messages()) {
        if (!m.IsBeat() || m.hbKey != "Cardd" || m.received < since)
            continue;
        if (last)
            longest = std::max(longest, std::chrono::duration<double>(m.received - *last).count());
        last = m.received;
    }
    return longest;
}

size_t RecordsAtLeast(const Peers& p, int level)
{
    return p.sink.Count([level](const SinkRecord& r) { return r.valid && r.level >= level; });
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    const bool churn = argc > 2 && std::string(argv[2]) == "churn";
    std::string reason;
    if (!SandboxActive(&reason)) {
        std::fprintf(stderr, "CarddBench needs the network sandbox: %s\n", reason.c_str());
        return 77;
    }
    cTestRunRoot root;
    if (!root.Ok()) {
        std::fprintf(stderr, "%s\n", root.Error().c_str());
        return 1;
    }
    Peers peers;
    cCardBoardImage board;
    if (!peers.Start() || !board.Create()) {
        std::fprintf(stderr, "set-up: %s %s\n", peers.Error().c_str(), board.Error().c_str());
        return 1;
    }
    cProcess cardd;
    cProcess::Options env;
    env.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card"};
    if (!cardd.Start({CARDD_PROGRAM, "-i", "unitcard0"}, env) || !peers.supervisor.WaitForBeat("Cardd", kTimeout) ||
        !SetSteady(peers, board, cardd)) {
        std::fprintf(stderr, "Cardd did not reach its steady state\n%s\n", cardd.Describe().c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the phase correlators fill

    const size_t from = peers.observer.Size();
    const uint64_t blocks0 = Blocks(board);
    const double cpu0 = CpuSeconds(cardd.Pid());
    const auto wall0 = std::chrono::steady_clock::now();
    const size_t errors0 = RecordsAtLeast(peers, 40), criticals0 = RecordsAtLeast(peers, 50);
    long rssMax = 0, rssEarly = 0;
    for (int s = 0; s < seconds; ++s) {
        if (churn && s % 3 == 0)
            Churn(peers, board, s / 3);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long rss = StatusKb(cardd.Pid(), "VmRSS");
        rssMax = std::max(rssMax, rss);
        if (s + 1 == std::min(60, seconds))
            rssEarly = rss;
    }
    const long rssEnd = StatusKb(cardd.Pid(), "VmRSS");
    const double beatGap = LongestBeatGap(peers, wall0);
    const size_t errors = RecordsAtLeast(peers, 40) - errors0, criticals = RecordsAtLeast(peers, 50) - criticals0;
    const double cpu = CpuSeconds(cardd.Pid()) - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const long hwm = StatusKb(cardd.Pid(), "VmHWM");
    const uint64_t blocks = Blocks(board) - blocks0;
    const size_t meterData = peers.Count("ProbeMeterData-1", from);
    const size_t raw = peers.Count("ProbeLuRawData-1", from);
    const size_t sdi = peers.Count("MXOptSDIStatus", from);
    const auto status = cardd.Stop();
    peers.observer.Stop();

    std::string error;
    const double step = ReaderStepSeconds(2000, &error);
    if (step < 0) {
        std::fprintf(stderr, "readers alone: %s\n", error.c_str());
        return 1;
    }
    const double schedule = TimerScheduleShare(std::min(seconds, 15));
    const double carddShare = cpu / wall;
    const double readersShare = step * 10.0;
    std::printf("Cardd running over %.1f s: %.3f %% of one core, resident %.1f MB (peak %.1f MB); per second "
                "%.1f logic blocks, %.1f ProbeMeterData-1, %.1f ProbeLuRawData-1, %.2f MXOptSDIStatus\n",
                wall, 100.0 * carddShare, rssMax / 1024.0, hwm / 1024.0, blocks / wall, meterData / wall, raw / wall,
                sdi / wall);
    std::printf("resident after %d s %.1f MB, at the end %.1f MB; %zu Critical and %zu Error records; longest "
                "gap between beats %.2f s%s\n",
                std::min(60, seconds), rssEarly / 1024.0, rssEnd / 1024.0, criticals, errors - criticals, beatGap,
                churn ? " (churn: input matrix, meter map and SDI lock every 3 s)" : "");
    std::printf("readers alone: %.1f us per 100 ms step = %.3f %% of one core\n", step * 1e6, 100.0 * readersShare);
    std::printf("timer schedule alone: %.3f %% of one core\n", 100.0 * schedule);
    std::printf("ratio Cardd / readers alone: %.2f, Cardd / timer schedule: %.2f\n", carddShare / readersShare,
                carddShare / schedule);
    int departures = 0;
    for (const std::string& d : peers.observer.Departures()) {
        std::printf("departure: %s\n", d.c_str());
        ++departures;
    }
    const bool clean = status && status->CleanExit();
    if (!clean)
        std::printf("Cardd ended with %s\n", status ? status->Describe().c_str() : "no status");
    return departures == 0 && clean ? 0 : 1;
}
