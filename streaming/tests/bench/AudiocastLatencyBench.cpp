// Glass-to-glass latency and CPU cost of Audiocast's stream, measured end
// to end (run it through testsupport/sandbox-run --veth):
//
//   latency: the main board's substitute source sends a tone burst whenever
//   the machine's monotonic clock passes a whole second; the stand-in
//   server's answering webrtcbin decodes the stream and notes the monotonic
//   time at which the decoded burst arrives. Latency = arrival - the second
//   it started on.
//
//   CPU: Audiocast's user + system time per wall second, first while it
//   waits for its configuration (the baseline, same run: the program with
//   its status socket and nothing streaming), then while it streams with
//   its data channel; the difference as a share of one core and as a ratio
//   to the baseline.
//
//   AudiocastLatencyBench <Audiocast> [seconds of measurement, default 20]

#include "LatencyBench.h"
#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/StreamBed.h"

#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

constexpr Millis kTimeout(60000);

int Fail(const std::string& why)
{
    fprintf(stderr, "AudiocastLatencyBench: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: AudiocastLatencyBench <Audiocast> [seconds]");
    const int seconds = argc > 2 ? std::max(5, atoi(argv[2])) : 20;
    cTestRunRoot root;
    if (!root.Ok())
        return Fail(root.Error());
    cServerCertificates certs;
    cMediaServerStandIn server;
    std::string error;
    if (!StartBenchBed(root.Path(), &certs, &server, &error))
        return Fail(error);

    // Started before its configuration exists: it waits, the baseline.
    const std::string config = root.Path() + "/conf.json";
    cProcess audiocast;
    cProcess::Options run;
    run.env = {"UNIT_SIM=1", "UNIT_SIM_DMA_AUDIO=amplitudes=0.5 burst-period=1000 burst-length=200",
               GstPluginPathEntry(), GstRegistryEntry()};
    if (!audiocast.Start({argv[1], "-c", config, "-i", "1"}, run))
        return Fail(audiocast.StartError());
    if (!audiocast.WaitForOutput("start main loop", kTimeout, cProcess::Stream::Stdout))
        return Fail("Audiocast did not start\n" + audiocast.Describe());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double baseline = CoreShare(audiocast.Pid(), 8);
    WriteBenchConfig(config, server.Port(), certs.CaFile());

    std::shared_ptr<cAnsweringPeer> audio;
    if (!WaitUntil(
            [&] {
                return (audio = server.Peer("_1_astream")) != nullptr && !audio->Records().empty() &&
                       audio->AudioLevels().buffers > 50;
            },
            kTimeout))
        return Fail("the stream did not start\n" + audiocast.Describe());
    std::this_thread::sleep_for(std::chrono::seconds(2)); // negotiation done
    const size_t firstOnset = audio->Onsets().size();
    const double streaming = CoreShare(audiocast.Pid(), seconds);

    const std::vector<double> latencies = SortedBurstLatenciesMs(audio->Onsets(), firstOnset);
    audiocast.Stop(Millis(10000));
    if (latencies.empty())
        return Fail("no tone burst arrived");

    const double cost = streaming - baseline;
    printf("latency of the stream, %zu bursts: min %.1f ms, median %.1f ms, max %.1f ms (goal < 150 ms)\n",
           latencies.size(), latencies.front(), latencies[latencies.size() / 2], latencies.back());
    printf("Audiocast CPU: waiting for its configuration %.1f %% of a core (baseline); streaming %.1f %%\n",
           100.0 * baseline, 100.0 * streaming);
    printf("the stream: %.1f %% of a core (goal < 10 %%), %.2f x the baseline\n", 100.0 * cost,
           baseline > 0 ? cost / baseline : 0.0);
    return 0;
}
