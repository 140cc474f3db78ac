// loudness-feeder: stands in for what feeds a board's loudness program while
// the hardware managers are not there, or watches that program's readings.
//
//   loudness-feeder --board main|card [--level LUFS]   feed Loudd / Cardloud
//   loudness-feeder --board main|card --watch          print their readings
//
// Run it with the board's UNIT_ROOT (its message folder). SIGINT or SIGTERM
// ends it; the watch then exits 0 only when valid readings were arriving.

#include "CardFeeder.h"
#include "MainBoardFeeder.h"
#include "ReadingWatch.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

void Usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s --board main|card [--level LUFS] [--watch]\n"
                 "Feeds the board's loudness program (Loudd on the main board, Cardloud meter set 1\n"
                 "cluster 1 on the card) as its hardware manager and the application server would:\n"
                 "a programme around LUFS (default -23) in 100 ms blocks, and the commands that\n"
                 "start the measurement. With --watch it prints the program's readings instead,\n"
                 "once a second. Uses the board's message folder under UNIT_ROOT.\n",
                 self);
}

struct Options
{
    std::string board;
    double level = -23.0;
    bool watch = false;
};

bool ParseLevel(const char* text, double& level)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < -60.0 || value > -5.0)
        return false;
    level = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--board") == 0 && hasValue)
            options.board = argv[++i];
        else if (std::strcmp(argv[i], "--level") == 0 && hasValue) {
            if (!ParseLevel(argv[++i], options.level))
                return false;
        } else if (std::strcmp(argv[i], "--watch") == 0)
            options.watch = true;
        else
            return false;
    }
    return options.board == "main" || options.board == "card";
}

int Watch(const Options& options)
{
    const bool main = options.board == "main";
    cReadingWatch watch(main ? "[main] Loudd" : "[card] Cardloud m1c1",
                        main ? cMainBoardFeeder::ResultEndpointOfLoudd() : cCardFeeder::ResultEndpointOfCardloud());
    if (!watch.Start()) {
        std::fprintf(stderr, "loudness-feeder: %s\n", watch.Error().c_str());
        return 1;
    }
    return watch.Run(gStop);
}

int Feed(const Options& options)
{
    std::unique_ptr<cBoardFeeder> feeder;
    if (options.board == "main")
        feeder = std::make_unique<cMainBoardFeeder>(options.level);
    else
        feeder = std::make_unique<cCardFeeder>(options.level);
    if (!feeder->Start()) {
        std::fprintf(stderr, "loudness-feeder: %s\n", feeder->Error().c_str());
        return 1;
    }
    return feeder->Run(gStop);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(argv[0]);
        return 2;
    }
    // The loops watch the flag; CZMQ's own handler stays out.
    setenv("ZSYS_SIGHANDLER", "false", 1);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    return options.watch ? Watch(options) : Feed(options);
}
