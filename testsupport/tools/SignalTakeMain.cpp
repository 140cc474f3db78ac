// signal-take [--runs N] [--env NAME=VALUE]... -- PROGRAM [ARGS...]: how
// long after its exec a program takes SIGTERM with a handler of its own,
// over N starts (default 50). From the moment the exec succeeded (when
// cProcess::Start returns) the signal's bit in SigCgt of /proc/<pid>/status
// is read every 0.1 ms until it is set; the program is then stopped with
// SIGTERM (killed when it has not ended 10 s later) and started again.
// Prints one line: "<program>: N starts, SIGTERM taken after its exec:
// median M ms, max X ms (min Y ms)". The programs run under a private run
// root (UNIT_ROOT). tools/signal-take-figures.sh measures the unit's
// long-running programs with it.

#include "testsupport/Process.h"
#include "testsupport/StopInStart.h"
#include "testsupport/TestRunRoot.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

struct Args_t
{
    int runs = 50;
    std::vector<std::string> env;
    std::vector<std::string> command;
};

bool ParseArgs(int argc, char** argv, Args_t* a)
{
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string o = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (o == "--runs")
            a->runs = std::atoi(v.c_str());
        else if (o == "--env")
            a->env.push_back(v);
        else
            return false;
    }
    for (++i; i < argc; ++i)
        a->command.emplace_back(argv[i]);
    return a->runs > 0 && !a->command.empty();
}

// Milliseconds from the program's exec to its SIGTERM handler, or a
// negative value when it ended (or 30 s passed) first.
double OneStart(const Args_t& a)
{
    cProcess program;
    cProcess::Options options;
    options.env = a.env;
    if (!program.Start(a.command, options)) {
        std::fprintf(stderr, "signal-take: %s\n", program.StartError().c_str());
        return -1.0;
    }
    const Clock::time_point exec = Clock::now();
    double ms = -1.0;
    while (program.Running() && Clock::now() - exec < std::chrono::seconds(30)) {
        if (CatchesSignal(program.Pid(), SIGTERM)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - exec).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (ms < 0.0)
        std::fprintf(stderr, "signal-take: no handler seen: %s\n", program.Describe().c_str());
    program.Stop(Millis(10000));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    Args_t a;
    if (!ParseArgs(argc, argv, &a)) {
        std::fprintf(stderr, "usage: signal-take [--runs N] [--env NAME=VALUE]... -- PROGRAM [ARGS...]\n");
        return 2;
    }
    cTestRunRoot root;
    if (!root.Ok()) {
        std::fprintf(stderr, "signal-take: %s\n", root.Error().c_str());
        return 1;
    }
    std::vector<double> taken;
    for (int i = 0; i < a.runs; ++i) {
        const double ms = OneStart(a);
        if (ms < 0.0)
            return 1;
        taken.push_back(ms);
    }
    std::sort(taken.begin(), taken.end());
    const size_t n = taken.size();
    const double median = n % 2 == 1 ? taken[n / 2] : (taken[n / 2 - 1] + taken[n / 2]) / 2.0;
    const std::string name = a.command[0].substr(a.command[0].rfind('/') + 1);
    std::printf("%s: %zu starts, SIGTERM taken after its exec: median %.1f ms, max %.1f ms (min %.1f ms)\n",
                name.c_str(), n, median, taken.back(), taken.front());
    return 0;
}
