// Rackd played hard on the simulated main board for a long stretch (ten
// minutes by default), in rounds of about a second: a preset from the
// application server every 3 rounds (two presets in turn, the count rising),
// an encoder turned, pressed or released every round, the MADI clock lock
// lost or found every 7 rounds. Every 10 s it samples Rackd's share of one
// core and its resident memory from /proc; at the end it reports both, the
// resident memory after the first minute and at the end, the Critical
// records of the log sink, the largest gap between Rackd's beats at the
// heartbeat monitor, the presets Rackd reported taking, and the state
// observer's departures. Not part of the test run:
//   sandbox-run RackdSoak [seconds, 600]
// Exit status 0 when nothing Critical was logged after start-up, no
// departure was seen, Rackd still ran and ended cleanly, and its resident
// memory did not grow after the first minute by more than 1 MB.

#include "RackdBenchRun.h"

#include "testsupport/ProcessUsage.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr int kPresetEverySeconds = 3;
constexpr int kLockEverySeconds = 7;
constexpr int kSampleEverySeconds = 10;
constexpr long kAllowedGrowthKb = 1024;
constexpr int kCritical = 50;

// Two presets in turn: meters and video on the two SDI cages swapped, the
// clock from MADI on BNC.
std::string Preset(int count)
{
    const int meterCage = count % 2 == 0 ? 1 : 2;
    const int videoCage = 3 - meterCage;
    std::string meters;
    for (int m = 1; m <= 4; ++m)
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + R"(":{"VolumeDb":0,"Source":{"Channel":)" +
                  std::to_string(m) + R"(,"ConnectorType":"BNC","Cage":)" + std::to_string(meterCage) +
                  R"(,"Slot":0,"InputNo":1,"Type":"SDI"}})";
    return "{\"Count\":" + std::to_string(count) +
           R"(,"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"A"},)"
           R"({"FirstMeter":3,"NumberOfMeters":2,"MuteOnPresetRecall":true,"Type":"Stereo","Name":"B"}],)"
           R"("MeterSet":{)" + meters + "}," +
           R"("SystemClockSource":{"Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1},)"
           R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":)" + std::to_string(videoCage) +
           R"(,"Slot":0,"InputNo":1}})";
}

// simboard on the board with the words of args; false when it complained.
bool Simboard(const std::string& args)
{
    std::vector<std::string> argv{SIMBOARD_PROGRAM};
    std::istringstream words(args);
    for (std::string word; words >> word;)
        argv.push_back(word);
    const std::string out = OutputOf(argv);
    if (!out.empty())
        std::fprintf(stderr, "simboard %s: %s\n", args.c_str(), out.c_str());
    return out.empty();
}

// What a person does at the panel in second s: turn, press or release one of
// the four encoders.
std::string PanelAction(int s)
{
    const int encoder = s % 4;
    switch ((s / 4) % 3) {
    case 0: return "set fpga turn " + std::to_string(encoder) + (s % 2 == 0 ? " 3" : " -2");
    case 1: return "set fpga press " + std::to_string(encoder);
    default: return "set fpga release " + std::to_string(encoder);
    }
}

// The preset counts of every unit signal status seen.
std::set<int> PresetCountsReported(const harness::cStateObserver& observer)
{
    std::set<int> counts;
    for (const harness::ObservedMessage& m : observer.Messages()) {
        if (m.Topic() != "HwmSignalStatus")
            continue;
        rapidjson::Document d;
        d.Parse(m.Body().c_str());
        if (!d.HasParseError() && d.IsObject() && d.HasMember("PresetCount") && d["PresetCount"].IsInt())
            counts.insert(d["PresetCount"].GetInt());
    }
    return counts;
}

// The largest gap between two beats of this key, in seconds (-1: fewer than
// two beats).
double LargestBeatGap(const cFakeHbMon& monitor, const std::string& key, size_t* beats)
{
    std::vector<Clock::time_point> at;
    for (const HbMessage& m : monitor.Messages())
        if (m.beatValid && m.hbKey == key)
            at.push_back(m.received);
    *beats = at.size();
    double gap = -1.0;
    for (size_t i = 1; i < at.size(); ++i)
        gap = std::max(gap, std::chrono::duration<double>(at[i] - at[i - 1]).count());
    return gap;
}

bool IsCritical(const SinkRecord& r) { return r.valid && r.level >= kCritical; }

struct Sample_t
{
    double at;   // seconds since the soak began
    double cpu;  // share of one core since the previous sample
    long rssKb;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(70, std::atoi(argv[1])) : 600;
    cRackdBenchRun run;
    if (const int failed = run.Start("RackdSoak"))
        return failed;
    cFakeLogSink& sink = run.sink;
    harness::cRackdPeers& peers = run.peers;
    harness::cStateObserver& observer = run.observer;
    cProcess& rackd = run.rackd;
    (void)Simboard("set fpga lock-madi 1");

    const Clock::time_point begin = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    std::vector<Sample_t> samples;
    double cpuBefore = CpuSeconds(rackd.Pid());
    double sampledAt = 0.0;
    int presets = 0;
    bool locked = true;
    int lockChanges = 0;
    bool failedAction = false;
    double nextSample = kSampleEverySeconds;
    // One round a second; a loaded machine may stretch a round, the soak
    // still ends on the wall clock.
    for (int s = 0; elapsed() < seconds && rackd.Running(); ++s) {
        if (s % kPresetEverySeconds == 0) {
            (void)peers.supervisor.PublishSysStatus("Okay"); // a status the monitor repeats
            (void)peers.appServer.PublishJson("AppPresetConfiguration", Preset(++presets));
        }
        if (s % kLockEverySeconds == kLockEverySeconds - 1) {
            locked = !locked;
            ++lockChanges;
            failedAction |= !Simboard(std::string("set fpga lock-madi ") + (locked ? "1" : "0"));
        }
        failedAction |= !Simboard(PanelAction(s));
        std::this_thread::sleep_until(begin + std::chrono::seconds(s + 1));
        if (elapsed() >= nextSample) {
            nextSample += kSampleEverySeconds;
            const double cpu = CpuSeconds(rackd.Pid());
            const double now = elapsed();
            samples.push_back({now, (cpu - cpuBefore) / (now - sampledAt), StatusKb(rackd.Pid(), "VmRSS")});
            std::printf("%6.0f s: %.3f %% of one core, resident %.1f MB\n", now, 100.0 * samples.back().cpu,
                        samples.back().rssKb / 1024.0);
            std::fflush(stdout);
            cpuBefore = cpu;
            sampledAt = now;
        }
    }
    const bool running = rackd.Running();
    const long hwmKb = StatusKb(rackd.Pid(), "VmHWM");
    const auto status = rackd.Stop();
    observer.Stop();

    // Start-up has Critical records of its own (the option card's kind);
    // the soak counts those that came after it.
    const size_t atStart = sink.Count([&](const SinkRecord& r) { return IsCritical(r) && r.received < begin; });
    const size_t critical = sink.Count([&](const SinkRecord& r) { return IsCritical(r) && r.received >= begin; });
    size_t beats = 0;
    const double gap = LargestBeatGap(peers.supervisor, "Rackd", &beats);
    const std::set<int> taken = PresetCountsReported(observer);
    long rssMinute = 0;
    double cpuSum = 0.0, cpuMax = 0.0;
    for (const Sample_t& sample : samples) {
        if (rssMinute == 0 && sample.at >= 60.0)
            rssMinute = sample.rssKb;
        cpuSum += sample.cpu;
        cpuMax = std::max(cpuMax, sample.cpu);
    }
    const long rssEnd = samples.empty() ? 0 : samples.back().rssKb;
    const double cpuMean = samples.empty() ? 0.0 : cpuSum / double(samples.size());

    std::printf("soak of %.0f s: %d presets sent, %zu preset counts reported, lock changed %d times\n", elapsed(),
                presets, taken.size(), lockChanges);
    std::printf("CPU: mean %.3f %%, largest 10 s sample %.3f %% of one core\n", 100.0 * cpuMean, 100.0 * cpuMax);
    std::printf("resident: %.1f MB after the first minute, %.1f MB at the end (growth %+ld kB), peak %.1f MB\n",
                rssMinute / 1024.0, rssEnd / 1024.0, rssEnd - rssMinute, hwmKb / 1024.0);
    std::printf("Critical records: %zu during the soak (%zu at start-up); beats: %zu, largest gap %.2f s\n",
                critical, atStart, beats, gap);
    for (const SinkRecord& r : sink.Records())
        if (IsCritical(r))
            std::printf("critical%s: %s\n", r.received < begin ? " at start-up" : "", r.message.c_str());
    size_t departures = 0;
    for (const std::string& d : observer.Departures()) {
        if (departures++ < 20)
            std::printf("departure: %s\n", d.c_str());
    }
    std::printf("departures from the conformance table: %zu\n", departures);
    const bool clean = status && status->CleanExit();
    if (!clean)
        std::printf("Rackd ended with %s\n", status ? status->Describe().c_str() : "no status");
    if (failedAction)
        std::printf("a simboard action failed\n");
    const bool ok = running && clean && critical == 0 && departures == 0 && !failedAction &&
                    rssEnd - rssMinute <= kAllowedGrowthKb;
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
