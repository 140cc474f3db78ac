#pragma once
// How much a busy program under test was kept from running by the
// machine's load: of the time its threads were ready to run since this
// object was made, the share they spent waiting for a core (the kernel's
// scheduler statistics, /proc/<pid>/task/*/schedstat). A thread that
// sleeps a few milliseconds (cSchedulingLag) wakes promptly on cores full
// of busy processes, while a busy program there gets a fraction of the
// time it asks for: its pace stretches by 1 / (1 - share). A program that
// stalls by itself (blocked, not ready to run) adds nothing to the share.

#include "testsupport/Wait.h"

#include <map>
#include <sys/types.h>

namespace testsupport {

class cRunnableWait
{
public:
    // Takes the first look at the program's threads.
    explicit cRunnableWait(pid_t pid);

    // The share (0 to 1) of its threads' ready time since the first look
    // that they waited for a core; 0 when nothing could be read. Threads
    // that came or went between the looks are left out.
    double Share() const;
    // `bound` stretched by that share, which counts at most kMostShare.
    Millis Stretched(Millis bound) const;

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
    std::map<pid_t, Times> mFirst;
};

} // namespace testsupport
