#include "testsupport/RunnableWait.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

namespace testsupport {

cRunnableWait::cRunnableWait(pid_t pid) : mPid(pid), mFirst(Look(pid)) {}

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
    unsigned long long run = 0;
    unsigned long long wait = 0;
    for (const auto& [tid, now] : Look(mPid)) {
        const auto first = mFirst.find(tid);
        // A number taken again by a thread that came since counts from 0.
        if (first == mFirst.end() || now.runNs < first->second.runNs || now.waitNs < first->second.waitNs)
            continue;
        run += now.runNs - first->second.runNs;
        wait += now.waitNs - first->second.waitNs;
    }
    return run + wait == 0 ? 0.0 : static_cast<double>(wait) / static_cast<double>(run + wait);
}

Millis cRunnableWait::Stretched(Millis bound) const
{
    const double share = std::min(Share(), kMostShare);
    return Millis(static_cast<long long>(static_cast<double>(bound.count()) / (1.0 - share)));
}

} // namespace testsupport
