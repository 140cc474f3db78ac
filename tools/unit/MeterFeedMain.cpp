// unit-meterfeed: stands in for the main board's hardware manager where the
// front panels run without it, to see what the meter displays cost at a
// given frame rate: binds "hwmMeterDataPub.ipc" in the board's message
// folder (UNIT_ROOT) and publishes "MeterData", as Rackd frames it, RATE
// times a second, with the programme's levels (cProgramme) taken between its
// 100 ms blocks, so the bars move on every record.
//
//   unit-meterfeed [--rate N] [--for SECONDS]
//
// Rackd itself publishes every 100 ms; this feeder does not run beside it.
// SIGINT or SIGTERM ends it with the number of records sent; exit 0, 1 when
// the endpoint could not be bound, 2 for wrong arguments.

#include "Programme.h"

#include "MqMeterData.h"
#include "MqNames.h"
#include "MqPubHandler.h"
#include "MqSignals.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int16_t kNoSignal = MqMeterData::kNoSignal;
constexpr unsigned kMeters = MqMeterData::kMeters;

struct Options
{
    int rate = 25;
    int seconds = 0; // 0: until stopped
};

bool ParseNumber(const char* text, int low, int high, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    *out = int(value);
    return true;
}

bool Parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        if (std::strcmp(argv[i], "--rate") == 0) {
            if (!ParseNumber(argv[i + 1], 1, 200, &options->rate))
                return false;
        } else if (std::strcmp(argv[i], "--for") == 0) {
            if (!ParseNumber(argv[i + 1], 1, 86400, &options->seconds))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A level in hundredths of a dB, -9900 for no signal.
int16_t Hundredths(bool silent, double dbfs)
{
    if (silent || dbfs <= -99.0)
        return kNoSignal;
    return int16_t(std::lround(dbfs * 100.0));
}

// Record n of the feed: the programme at n / rate seconds, each level taken
// on the line between the two blocks around that moment.
bool SendRecord(MqSock_t* sock, uint64_t n, int rate)
{
    const double blocks = double(n) * 10.0 / double(rate);
    const uint64_t block = uint64_t(blocks);
    const double part = blocks - double(block);
    MqMeterData::Record record;
    for (unsigned m = 0; m < kMeters; ++m) {
        const ChannelBlock_t a = cProgramme::Channel(block, m);
        const ChannelBlock_t b = cProgramme::Channel(block + 1, m);
        const bool silent = a.silent && b.silent;
        const double p = (a.silent ? b.peak : a.peak) * (1.0 - part) + (b.silent ? a.peak : b.peak) * part;
        const double v = (a.silent ? b.average : a.average) * (1.0 - part) + (b.silent ? a.average : b.average) * part;
        record.peak[m] = Hundredths(silent, p);
        record.average[m] = Hundredths(silent, v);
    }
    record.phase = 0;             // no pair out of phase
    record.clockLock = 1;         // clock locked
    record.validSources = 0xFFFF; // every meter's source valid
    record.presetCount = kMeters; // channels of the recalled preset
    const MqMeterData frames(record);
    return MqPubHandler::SendBinaryFrames(sock, mqnames::kTopicMeterData, frames.Frames(), MqMeterData::kFrames);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--rate N] [--for SECONDS]\n", argv[0]);
        return 2;
    }
    MqInstallStopSignals();
    MqSock_t* sock = MqPubHandler::BindMqOverIpc(mqnames::kHwmMeterDataPub, nullptr);
    if (sock == nullptr) {
        std::fprintf(stderr, "unit-meterfeed: cannot bind %s\n", mqnames::kHwmMeterDataPub);
        return 1;
    }
    std::printf("unit-meterfeed: MeterData %d times a second on %s\n", options.rate, mqnames::kHwmMeterDataPub);
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.rate));
    const Clock::time_point start = Clock::now();
    const uint64_t last = options.seconds > 0 ? uint64_t(options.seconds) * uint64_t(options.rate) : UINT64_MAX;
    uint64_t sent = 0;
    for (uint64_t n = 0; n < last && !MqStopRequested(); ++n) {
        std::this_thread::sleep_until(start + period * n);
        sent += SendRecord(sock, n, options.rate) ? 1 : 0;
    }
    std::printf("unit-meterfeed: %llu records sent\n", static_cast<unsigned long long>(sent));
    MqPubHandler::DestroyMq(&sock);
    return 0;
}
