// Rackd running steady on the simulated main board in the unit's case,
// beside the cost of its 100 ms meter poll alone and of its timers alone,
// measured in the same run:
//   Rackd            CPU seconds per second of wall time (user + system, from
//                    /proc) and resident memory (VmRSS now and its peak),
//                    over a steady stretch after start-up, with every peer
//                    faked, the state observer judging what it publishes,
//                    and around it what it has in the whole unit
//                    (RackdUnitCase.h: the programme on the board, the
//                    application server's state, the unit's subscribers in
//                    processes of their own); its threads each (the main
//                    thread's loop, libzmq's I/O thread, the drop watch's):
//                    share of a core, wakes a second and CPU a wake;
//   meter poll       the 80 meter pairs read from the same simulated logic
//                    and the unit's meter record built, as Rackd does every
//                    100 ms, timed in this process: ten a second as a share
//                    of one core;
//   timer schedule   a reactor loop with Rackd's timers (its steps' one
//                    of 10 ms, the skeleton's of 1 s) doing nothing: what
//                    the loop's wake-ups cost by themselves.
// The goal: Rackd under 1.5 % of one core and 20 MiB resident (the whole
// unit's rule, tools/unit-goals.txt). Build Release
// (without sanitizers) and run inside the network sandbox:
//   sandbox-run RackdBench [seconds, 30]

#include "RackdBenchRun.h"
#include "RackdUnitCase.h"

#include "BoardImage.h"
#include "MqReactor.h"
#include "FpgaMeters.h"
#include "Plat.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "MqNames.h"
#include "harness/RackdConformance.h"
#include "harness/RackdPeers.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace testsupport;

volatile uint32_t gKept; // keeps the polled records from being optimised away

// Seconds of CPU per poll of the 80 meters and one meter record.
double MeterPollSeconds(int polls)
{
    std::string error;
    plat::InstallBackend(std::make_unique<cSimBackend>(cBoardImage::Attach(cBoardImage::DefaultPath("main"), &error)));
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    for (int i = 0; i < polls; ++i) {
        (void)meters->ReadPeakRms80();
        gKept = gKept + meters->GetMeterData(0, 0, 1).presetCount;
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    plat::InstallBackend(nullptr);
    return ((t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9) / polls;
}

// A reactor loop with nothing but the timers.
class cIdleReactor : public MqReactor
{
public:
    cIdleReactor() = default;
};

int gIdleSeconds = 0;
double gIdleCpu = 0.0;

int Nothing(zloop_t*, int, void*) { return 0; }

int EndIdle(zloop_t*, int, void*)
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    gIdleCpu = t.tv_sec + t.tv_nsec / 1e9 - gIdleCpu;
    return -1;
}

// CPU seconds per second of the timer schedule alone.
double TimerScheduleShare(int seconds)
{
    gIdleSeconds = seconds;
    std::thread loop([] {
        cIdleReactor reactor;
        reactor.SetMaxTimers(32);
        (void)reactor.AddTimer(Nothing, nullptr, 1000, 0);
        (void)reactor.AddTimer(Nothing, nullptr, 10, 0);
        (void)reactor.AddTimer(EndIdle, nullptr, static_cast<uint32_t>(gIdleSeconds) * 1000u, 1);
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        gIdleCpu = t.tv_sec + t.tv_nsec / 1e9;
        (void)reactor.StartLoop(MQ_DATA_TYPE_STRING);
    });
    loop.join();
    return gIdleCpu / seconds;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// One line per thread of Rackd: its share of a core, its wakes a second
// (the times it went to sleep) and its CPU a wake, over the window.
void PrintThreads(const std::map<std::string, ThreadUsage>& before, const std::map<std::string, ThreadUsage>& after,
                  double wall)
{
    for (const auto& thread : after) {
        const auto was = before.find(thread.first);
        if (was == before.end())
            continue;
        const double cpu = thread.second.cpuSeconds - was->second.cpuSeconds;
        const double wakes = static_cast<double>(thread.second.sleeps - was->second.sleeps);
        std::printf("  thread %-14s %.3f %% of one core, %.0f wakes a second, %.0f us a wake\n", thread.first.c_str(),
                    100.0 * cpu / wall, wakes / wall, wakes > 0 ? 1e6 * cpu / wakes : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], cRackdUnitCase::kSubscriberOption) == 0)
        return RackdUnitSubscriberMain(argv[2]);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    cRackdBenchRun run;
    if (const int failed = run.Start("RackdBench"))
        return failed;
    harness::cRackdPeers& peers = run.peers;
    harness::cStateObserver& observer = run.observer;
    cProcess& rackd = run.rackd;
    (void)peers.supervisor.PublishSysStatus("Okay");
    cRackdUnitCase unit;
    const auto unitStart = std::chrono::steady_clock::now();
    if (!unit.Start(SelfPath(), peers, observer)) {
        std::fprintf(stderr, "the unit's case: %s\n", unit.Error().c_str());
        return 1;
    }
    const double unitTaken = std::chrono::duration<double>(std::chrono::steady_clock::now() - unitStart).count();
    std::this_thread::sleep_for(std::chrono::seconds(3)); // past the start-up's first steps

    const std::map<std::string, ThreadUsage> threads0 = ThreadsUsage(rackd.Pid());
    const double cpu0 = CpuSeconds(rackd.Pid());
    // The reactor thread's sleeps: one per wake-up of its loop.
    const long wakeups0 = StatusKb(rackd.Pid(), "voluntary_ctxt_switches");
    const size_t published0 = observer.Size();
    const auto wall0 = std::chrono::steady_clock::now();
    long rssMax = 0;
    for (int s = 0; s < seconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rssMax = std::max(rssMax, StatusKb(rackd.Pid(), "VmRSS"));
    }
    const double cpu = CpuSeconds(rackd.Pid()) - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const long hwm = StatusKb(rackd.Pid(), "VmHWM");
    const long wakeups = StatusKb(rackd.Pid(), "voluntary_ctxt_switches") - wakeups0;
    const size_t published = observer.Size() - published0;
    const std::map<std::string, ThreadUsage> threads1 = ThreadsUsage(rackd.Pid());
    const size_t subscribers = unit.Processes();
    const auto status = rackd.Stop();
    observer.Stop();
    unit.Stop();

    const double poll = MeterPollSeconds(2000);
    const double schedule = TimerScheduleShare(std::min(seconds, 15));
    const double rackdShare = cpu / wall;
    const double pollShare = poll * 10.0;
    std::printf("Rackd steady over %.1f s: %.3f %% of one core, resident %.1f MiB (peak %.1f MiB), "
                "%.0f messages and %.0f loop wake-ups a second\n",
                wall, 100.0 * rackdShare, rssMax / 1024.0, hwm / 1024.0, published / wall, wakeups / wall);
    std::printf("  in the unit's case (taken in %.1f s): the programme, the application server's state, %zu subscriber "
                "processes with %zu connections; %.0f us of CPU a loop wake-up\n",
                unitTaken, subscribers, cRackdUnitCase::Connections(), wakeups > 0 ? 1e6 * cpu / wakeups : 0.0);
    PrintThreads(threads0, threads1, wall);
    std::printf("meter poll alone: %.1f us per 100 ms step = %.3f %% of one core\n", poll * 1e6, 100.0 * pollShare);
    std::printf("timer schedule alone: %.3f %% of one core\n", 100.0 * schedule);
    std::printf("ratio Rackd / meter poll: %.2f, Rackd / timer schedule: %.2f\n", rackdShare / pollShare,
                rackdShare / schedule);
    std::printf("goal: under 1.5 %% of one core (%s) and under 20 MiB (%s)\n", rackdShare < 0.015 ? "met" : "NOT met",
                rssMax < 20 * 1024 ? "met" : "NOT met");
    int departures = 0;
    for (const std::string& d : observer.Departures()) {
        std::printf("departure: %s\n", d.c_str());
        ++departures;
    }
    if (!status || !status->CleanExit())
        std::printf("Rackd ended with %s\n", status ? status->Describe().c_str() : "no status");
    return departures == 0 ? 0 : 1;
}
