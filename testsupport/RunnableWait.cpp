/*
 * Measures how long a process's threads stood ready to run without getting a core, from the
 * kernel's schedstat figures. The constructor takes a first look, Share takes a second and sets
 * the growth against the wall time between, and Stretched lengthens a time bound by such a share.
 */
#include "testsupport/RunnableWait.h"

#include "testsupport/ProcessUsage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

cRunnableWait::cRunnableWait(pid_t pid) : mPid(pid), mFirstAt(std::chrono::steady_clock::now()), mFirst(Look(pid))
{
}

std::map<pid_t, cRunnableWait::Times> cRunnableWait::Look(pid_t pid)
{
    std::map<pid_t, Times> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    for (const std::string& tid : TaskIds(pid)) {
        Times t;
        // A thread that ended since the listing has no file left and is skipped.
        if (std::ifstream(tasks + tid + "/schedstat") >> t.runNs >> t.waitNs)
            threads[static_cast<pid_t>(std::atol(tid.c_str()))] = t;
    }
    return threads;
}

double cRunnableWait::Share() const
{
    const std::map<pid_t, Times> now = Look(mPid);
    const double wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - mFirstAt).count();
    double most = 0.0;
    for (const auto& [tid, times] : now) {
        const auto first = mFirst.find(tid);
        // A number taken again by a thread that came since counts from 0.
        if (first == mFirst.end() || times.waitNs < first->second.waitNs)
            continue;
        // The worst single thread counts, not the sum: 300 ms waited in 1000 ms gives 0.3.
        most = std::max(most, static_cast<double>(times.waitNs - first->second.waitNs) / wallNs);
    }
    return wallNs > 0.0 ? std::min(most, 1.0) : 0.0;
}

Millis cRunnableWait::Stretched(Millis bound, double share)
{
    // At a share of 0.5 a bound of 1000 ms becomes 2000 ms, unless kMostShare caps the share
    // lower.
    const double counted = std::min(share, kMostShare);
    return Millis(static_cast<long long>(static_cast<double>(bound.count()) / (1.0 - counted)));
}

} // namespace testsupport
