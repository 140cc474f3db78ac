// Glass-to-glass latency and CPU cost of Cardcast's audio streams, measured
// end to end (run it through testsupport/sandbox-run --veth):
//
//   latency: the simulated capture sends a tone burst whenever the machine's
//   monotonic clock passes a whole second; the stand-in server's answering
//   webrtcbin decodes stream 1 and notes the monotonic time at which the
//   decoded burst arrives. Latency = arrival - the second it started on.
//
//   CPU: Cardcast's user + system time per wall second (/proc/<pid>/stat),
//   first with the data stream alone (the baseline, same run: the card's
//   meters report no valid source yet, so the audio streams wait), then with
//   the four audio streams; the difference per audio stream, as a share of
//   one core and as a ratio to the baseline.
//
//   CardcastLatencyBench <Cardcast> [seconds of measurement, default 20]

#include "LatencyBench.h"
#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/PeriodicPublisher.h"
#include "testbed/StreamBed.h"

#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

constexpr Millis kTimeout(60000);

int Fail(const std::string& why)
{
    fprintf(stderr, "CardcastLatencyBench: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: CardcastLatencyBench <Cardcast> [seconds]");
    const int seconds = argc > 2 ? std::max(5, atoi(argv[2])) : 20;
    cTestRunRoot root;
    if (!root.Ok())
        return Fail(root.Error());
    cServerCertificates certs;
    cMediaServerStandIn server;
    std::string error;
    if (!StartBenchBed(root.Path(), &certs, &server, &error))
        return Fail(error);
    cPeriodicPublisher rackd, cardd;
    if (!rackd.Start({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort)}, Millis(200)) ||
        !cardd.Start({MqIpcEndpoint("hwmProbeMeterDataPub-1.ipc")}, Millis(100)))
        return Fail("cannot bind the hardware managers' endpoints (run in the sandbox)");
    rackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {R"({"IsVideoEnabled":0,"ClockSignalStatus":1})"}}});
    int16_t levels[16];
    std::fill(levels, levels + 16, static_cast<int16_t>(-2000));
    auto meters = [&](uint32_t validSources) { cardd.SetMessages({CardMeterMessage(levels, levels, 0, validSources)}); };
    meters(0);
    const std::string config = root.Path() + "/conf.json";
    WriteBenchConfig(config, server.Port(), certs.CaFile());

    cProcess cardcast;
    cProcess::Options run;
    run.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card", "UNIT_SIM_CARD_AUDIO=amplitudes=0.5 burst-period=1000 burst-length=200",
               GstPluginPathEntry(), GstRegistryEntry()};
    if (!cardcast.Start({argv[1], "-c", config, "-i", "1"}, run))
        return Fail(cardcast.StartError());

    // The data stream alone: from its channel opening to the audio streams.
    std::shared_ptr<cAnsweringPeer> data;
    if (!WaitUntil([&] { return (data = server.Peer("_5_dstream")) != nullptr && !data->Records().empty(); },
                   kTimeout))
        return Fail("the data stream did not open\n" + cardcast.Describe());
    std::this_thread::sleep_for(std::chrono::seconds(2)); // negotiation done
    const double baseline = CoreShare(cardcast.Pid(), 8);
    meters(0xff);

    std::shared_ptr<cAnsweringPeer> audio;
    if (!WaitUntil([&] { return (audio = server.Peer("_1_astream")) != nullptr && audio->AudioLevels().buffers > 50; },
                   kTimeout))
        return Fail("audio stream 1 did not start\n" + cardcast.Describe());
    WaitUntil([&] { return server.Peer("_4_astream") != nullptr; }, kTimeout);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // negotiation done
    const size_t firstOnset = audio->Onsets().size();
    const double streaming = CoreShare(cardcast.Pid(), seconds);

    const std::vector<double> latencies = SortedBurstLatenciesMs(audio->Onsets(), firstOnset);
    cardcast.Stop(Millis(10000));
    if (latencies.empty())
        return Fail("no tone burst arrived");

    const double perStream = (streaming - baseline) / 4.0;
    printf("latency of audio stream 1, %zu bursts: min %.1f ms, median %.1f ms, max %.1f ms (goal < 150 ms)\n",
           latencies.size(), latencies.front(), latencies[latencies.size() / 2], latencies.back());
    printf("Cardcast CPU: data stream alone %.1f %% of a core (baseline); with 4 audio streams %.1f %%\n",
           100.0 * baseline, 100.0 * streaming);
    printf("per audio stream: %.1f %% of a core (goal < 10 %%), %.2f x the baseline\n", 100.0 * perStream,
           baseline > 0 ? perStream / baseline : 0.0);
    return 0;
}
