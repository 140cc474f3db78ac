// unit-statewatch: prints the state of a board's back-end programs as they
// publish it, for the run's fault test: it compares what a program that was
// killed and started again publishes with what it published before.
//
//   unit-statewatch --board main|card
//
// main: Rackd's states (its signal status, meter map and volume) and the
// readings of Loudd (meter set 0); card: Cardd's probe meter data (its
// input matrix) and the readings of Cardloud cluster 1. One line per state
// (see UnitState.h) when it changes, and again at least every 2 s while its
// messages keep coming, so a line after a restart shows the program
// publishes again. Uses the board's message folder under UNIT_ROOT. SIGINT
// or SIGTERM ends it (status 0).

#include "CardFeeder.h"
#include "MainBoardFeeder.h"
#include "UnitState.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqSignals.h"
#include "MqSubscriber.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kRepeat(2);
constexpr int kPollMs = 50;

struct Source
{
    std::unique_ptr<MqSubscriber> sub = std::make_unique<MqSubscriber>();
    std::string loudnessReader; // who publishes LoudnessData here, if anyone
};

bool Open(Source& source, const std::string& endpoint, const std::vector<std::string>& topics)
{
    if (!source.sub->Connect(endpoint.c_str()))
        return false;
    for (const std::string& topic : topics)
        if (!source.sub->Subscribe(topic.c_str()))
            return false;
    return true;
}

bool OpenBoard(bool main, std::vector<Source>& sources)
{
    sources.resize(2);
    sources[1].loudnessReader = main ? "Loudd" : "Cardloud-1";
    if (main)
        return Open(sources[0], MqIpcEndpoint(mqnames::kHwmStates),
                    {mqnames::kTopicHwmSignalStatus, mqnames::kTopicDispMtrs2FpgaMtrs, mqnames::kTopicHwmVolume}) &&
               Open(sources[1], cMainBoardFeeder::ResultEndpointOfLoudd(), {mqnames::kTopicLoudnessData});
    return Open(sources[0], MqIpcEndpoint(mqnames::MeterSetIpcName(mqnames::kHwmProbeMeterDataPubPrefix, 1).c_str()),
                {std::string(mqnames::kTopicProbeMeterDataPrefix) + "1"}) &&
           Open(sources[1], cCardFeeder::ResultEndpointOfCardloud(), {mqnames::kTopicLoudnessData});
}

class cStatePrinter
{
public:
    void Take(const std::string& line)
    {
        if (line.empty())
            return;
        const std::string key = UnitStateKey(line);
        const Clock::time_point now = Clock::now();
        auto it = mLast.find(key);
        if (it != mLast.end() && it->second.line == line && now - it->second.printed < kRepeat)
            return;
        mLast[key] = {line, now};
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    struct Printed
    {
        std::string line;
        Clock::time_point printed;
    };
    std::map<std::string, Printed> mLast;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--board") != 0 ||
        (std::strcmp(argv[2], "main") != 0 && std::strcmp(argv[2], "card") != 0)) {
        std::fprintf(stderr, "usage: %s --board main|card\n", argv[0]);
        return 2;
    }
    MqInstallStopSignals();
    std::vector<Source> sources;
    if (!OpenBoard(std::strcmp(argv[2], "main") == 0, sources)) {
        std::fprintf(stderr, "unit-statewatch: cannot subscribe the %s board's programs\n", argv[2]);
        return 1;
    }
    std::printf("unit-statewatch: watching the %s board\n", argv[2]);
    std::fflush(stdout);
    cStatePrinter printer;
    MqMessage message;
    while (!MqStopRequested()) {
        bool any = false;
        for (Source& s : sources) {
            while (s.sub->TryReceive(&message)) {
                any = true;
                printer.Take(UnitStateLine(message, s.loudnessReader));
            }
        }
        if (!any)
            (void)sources[0].sub->Poll(kPollMs);
    }
    return 0;
}
