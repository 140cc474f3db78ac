// unit-meterwatch: prints what a board's hardware manager publishes of its
// meters, once a second: Rackd's "MeterData" (--board main) or Cardd's
// "ProbeMeterData-1" (--board card), from the board's message folder under
// UNIT_ROOT.
//
//   unit-meterwatch --board main|card
//
// SIGINT or SIGTERM ends it with a summary line; it exits 0 only when the
// levels were moving (cMeterWatch::Moving), 1 otherwise, 2 for wrong
// arguments.

#include "MeterWatch.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqSignals.h"
#include "MqSubscriber.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Subscribes to one topic and tallies its records until a stop is requested; the result is the
// process's exit status.
int Watch(const char* label, const std::string& endpoint, const char* meterTopic)
{
    MqSubscriber sub;
    if (!sub.Subscribe(meterTopic) || !sub.Connect(endpoint.c_str())) {
        std::fprintf(stderr, "unit-meterwatch: cannot subscribe %s at %s\n", meterTopic, endpoint.c_str());
        return 1;
    }
    std::printf("%s: meters from %s\n", label, endpoint.c_str());
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    cMeterWatch watch;
    MqMessage message;
    std::vector<std::string> frames;
    // Stays zeroed until the first good record; it is not printed before then, because Describe
    // runs only when sinceLine is above 0.
    MeterRecord_t last{};
    uint64_t malformed = 0, sinceLine = 0;
    Clock::time_point nextLine = Clock::now() + std::chrono::seconds(1);
    while (!MqStopRequested()) {
        // Checked before waiting for a message, so a silent publisher still gets its line each
        // second.
        if (Clock::now() >= nextLine) {
            std::printf("%s  %s\n", label, sinceLine == 0 ? "no meter data" : cMeterWatch::Describe(last).c_str());
            std::fflush(stdout);
            sinceLine = 0;
            // Steps from the due time, not from now, so delays do not add up; after a stall the
            // overdue lines follow on successive passes.
            nextLine += std::chrono::seconds(1);
        }
        if (!sub.Poll(100) || !sub.TryReceive(&message))
            continue;
        frames.clear();
        for (size_t i = 0; i < message.FrameCount(); ++i)
            frames.push_back(message.Frame(i));
        // Decode leaves last untouched when it fails, so the previous good record survives.
        // Malformed messages do not raise sinceLine: a second with nothing else prints "no meter
        // data".
        if (!cMeterWatch::Decode(frames, &last)) {
            ++malformed;
            continue;
        }
        watch.Add(last);
        ++sinceLine;
    }
    std::printf("%s: %llu records, %llu with levels, %llu level changes, %llu malformed; %s\n", label,
                static_cast<unsigned long long>(watch.Records()), static_cast<unsigned long long>(watch.WithLevels()),
                static_cast<unsigned long long>(watch.Changes()), static_cast<unsigned long long>(malformed),
                watch.Moving() ? "levels moving" : "levels not moving");
    std::fflush(stdout);
    // Receiving records is not enough for status 0: a meter frozen at one level has no changes and
    // gives 1.
    return watch.Moving() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one option and its value are accepted; anything extra leads to the usage text.
    const bool main = argc == 3 && std::strcmp(argv[1], "--board") == 0 && std::strcmp(argv[2], "main") == 0;
    const bool card = argc == 3 && std::strcmp(argv[1], "--board") == 0 && std::strcmp(argv[2], "card") == 0;
    if (!main && !card) {
        std::fprintf(stderr, "usage: %s --board main|card\n", argv[0]);
        return 2;
    }
    // Must come before Watch, whose loop ends only through MqStopRequested.
    MqInstallStopSignals();
    if (main)
        return Watch("[main] Rackd MeterData", MqIpcEndpoint(mqnames::kHwmMeterDataPub), mqnames::kTopicMeterData);
    const std::string probe = mqnames::MeterSetIpcName(mqnames::kHwmProbeMeterDataPubPrefix, 1);
    return Watch("[card] Cardd ProbeMeterData-1", MqIpcEndpoint(probe.c_str()), mqnames::kTopicProbeMeterData1);
}
