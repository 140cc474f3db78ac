#pragma once
// How much a program under test was kept from running by the machine's
// load: the largest share of the time since this object was made that one
// of its threads spent ready to run but waiting for a core (the kernel's
// scheduler statistics, /proc/<pid>/task/*/schedstat). A thread of the
// test that sleeps a few milliseconds (cSchedulingLag) wakes promptly on
// cores full of busy processes, while the program's threads there wait
// their turn each time they have work: a thread that waited a share s of
// the time does what took t on a free core in t / (1 - s). A program that
// stalls by itself (blocked, not ready to run) adds nothing to the share.

#include "testsupport/Wait.h"

#include <chrono>
#include <map>
#include <sys/types.h>

namespace testsupport {

class cRunnableWait
{
public:
    // Takes the first look at the program's threads.
    explicit cRunnableWait(pid_t pid);

    // The largest share (0 to 1) of the time since the first look that one
    // of its threads waited for a core; 0 when nothing could be read.
    // Threads that came or went between the looks are left out.
    double Share() const;
    // `bound` stretched by a share of Share(), which counts at most
    // kMostShare.
    static Millis Stretched(Millis bound, double share);

    // At most four times the bound: a program kept from its cores longer
    // than that measures the machine, and a bound without end could not
    // fail.
    static constexpr double kMostShare = 0.75;

private:
    struct Times
    {
        unsigned long long runNs = 0;  // on a core
        unsigned long long waitNs = 0; // ready, waiting for one
    };
    static std::map<pid_t, Times> Look(pid_t pid);

    pid_t mPid;
    std::chrono::steady_clock::time_point mFirstAt;
    std::map<pid_t, Times> mFirst;
};

} // namespace testsupport
