// signal-take [--runs N] [--cores LIST --poll-core CORE] [--env NAME=VALUE]...
//             -- PROGRAM [ARGS...]
// How long after its exec a program takes SIGTERM with a handler of its
// own, over N starts (default 50): from just before the fork, the signal's
// bit in SigCgt of /proc/<pid>/status is read in a tight loop until it is
// set; the program is then stopped with SIGTERM (killed when it has not
// ended 10 s later) and started again. With --cores the program runs on
// those cores ("6,7") and this loop on another (--poll-core), where it takes
// nothing from the program and waits for no core of its own. Prints one
// line: "<program>: N starts, SIGTERM taken after its exec: median M ms,
// max X ms (min Y ms)". The programs run under a private run root
// (UNIT_ROOT). tools/signal-take-figures.sh measures the unit's
// long-running programs with it.

#include "testsupport/Process.h"
#include "testsupport/StopInStart.h"
#include "testsupport/TestRunRoot.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

struct Args_t
{
    int runs = 50;
    std::string cores;
    int pollCore = -1;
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
        else if (o == "--cores")
            a->cores = v;
        else if (o == "--poll-core")
            a->pollCore = std::atoi(v.c_str());
        else if (o == "--env")
            a->env.push_back(v);
        else
            return false;
    }
    for (++i; i < argc; ++i)
        a->command.emplace_back(argv[i]);
    return a->runs > 0 && !a->command.empty() && a->cores.empty() == (a->pollCore < 0);
}

// This thread on the cores of a list ("6,7"); a child forked then inherits
// them.
bool RunOn(const std::string& list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream in(list);
    for (std::string core; std::getline(in, core, ',');)
        CPU_SET(std::atoi(core.c_str()), &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0)
        return true;
    std::fprintf(stderr, "signal-take: cannot run on the cores %s: %s\n", list.c_str(), std::strerror(errno));
    return false;
}

// Milliseconds from the fork to the program's SIGTERM handler, or a
// negative value when it ended (or 30 s passed) first.
double OneStart(const Args_t& a)
{
    cProcess program;
    cProcess::Options options;
    options.env = a.env;
    if (!a.cores.empty() && !RunOn(a.cores))
        return -1.0;
    const Clock::time_point forked = Clock::now();
    if (!program.Start(a.command, options)) {
        std::fprintf(stderr, "signal-take: %s\n", program.StartError().c_str());
        return -1.0;
    }
    if (a.pollCore >= 0 && !RunOn(std::to_string(a.pollCore)))
        return -1.0;
    double ms = -1.0;
    while (program.Running() && Clock::now() - forked < std::chrono::seconds(30)) {
        if (CatchesSignal(program.Pid(), SIGTERM)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - forked).count();
            break;
        }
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
        std::fprintf(stderr, "usage: signal-take [--runs N] [--cores LIST --poll-core CORE] [--env NAME=VALUE]... "
                             "-- PROGRAM [ARGS...]\n");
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
