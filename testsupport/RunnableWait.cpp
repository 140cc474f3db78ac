#include "testsupport/RunnableWait.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

namespace testsupport {

cRunnableWait::cRunnableWait(pid_t pid) : mPid(pid), mFirstAt(std::chrono::steady_clock::now()), mFirst(Look(pid))
{
}

std::map<pid_t, cRunnableWait::Times> cRunnableWait::Look(pid_t pid)
{
    std::map<pid_t, Times> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr)
        return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(folder + "/" + entry->d_name + "/schedstat");
        Times t;
        if (stat >> t.runNs >> t.waitNs)
            threads[static_cast<pid_t>(atoi(entry->d_name))] = t;
    }
    closedir(tasks);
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
        most = std::max(most, static_cast<double>(times.waitNs - first->second.waitNs) / wallNs);
    }
    return wallNs > 0.0 ? std::min(most, 1.0) : 0.0;
}

Millis cRunnableWait::Stretched(Millis bound) const
{
    const double share = std::min(Share(), kMostShare);
    return Millis(static_cast<long long>(static_cast<double>(bound.count()) / (1.0 - share)));
}

} // namespace testsupport
