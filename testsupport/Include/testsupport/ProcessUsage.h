#pragma once
// What a running process has used so far, read from /proc: CPU seconds
// (user + system), resident memory, its threads and what each waits in. For
// benchmarks that watch a program under test from outside, and tests that
// watch a thread of their own process.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// User + system CPU seconds of the process; -1 when it cannot be read.
inline double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may hold blanks and brackets: fields follow the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size())
        return -1.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) { // field 3 is the state
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
        }
    }
    return -1.0;
}

// Share of one core the process used over the next `seconds` (a measuring
// span, not a wait); negative when its use cannot be read.
inline double CoreShare(pid_t pid, int seconds)
{
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double after = CpuSeconds(pid);
    return before < 0 || after < 0 ? -1.0 : (after - before) / wall;
}

// The text a status file of /proc gives for key, without the blanks before
// it; empty when missing.
inline std::string StatusText(const std::string& path, const std::string& key)
{
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            const size_t value = line.find_first_not_of(" \t", key.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

// The number a status file of /proc gives for key; -1 when missing.
inline long StatusValue(const std::string& path, const std::string& key)
{
    const std::string text = StatusText(path, key);
    return text.empty() ? -1 : std::strtol(text.c_str(), nullptr, 10);
}

// The ids of the process's threads, as /proc/<pid>/task names them; empty
// when they cannot be listed.
inline std::vector<std::string> TaskIds(pid_t pid)
{
    std::vector<std::string> ids;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (dir == nullptr)
        return ids;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ids.emplace_back(entry->d_name);
    }
    closedir(dir);
    return ids;
}

// A kB value of /proc/<pid>/status ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKb(pid_t pid, const std::string& key)
{
    return StatusValue("/proc/" + std::to_string(pid) + "/status", key);
}

// What the threads of one name in a process have used so far: the
// scheduler's CPU time (/proc/<pid>/task/<tid>/schedstat), the times they
// were put on a core, and the times they went to sleep (voluntary context
// switches: a thread waiting in a loop sleeps once a wake-up).
struct ThreadUsage
{
    double cpuSeconds = 0.0;
    unsigned long long runs = 0;
    unsigned long long sleeps = 0;
};

// Every thread of the process by its name (threads of one name summed; the
// main thread's is the program's); empty when they cannot be listed.
inline std::map<std::string, ThreadUsage> ThreadsUsage(pid_t pid)
{
    std::map<std::string, ThreadUsage> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    for (const std::string& tid : TaskIds(pid)) {
        std::string name;
        std::getline(std::ifstream(tasks + tid + "/comm"), name);
        unsigned long long ns = 0, waited = 0, runs = 0;
        std::ifstream(tasks + tid + "/schedstat") >> ns >> waited >> runs;
        ThreadUsage& usage = threads[name];
        usage.cpuSeconds += static_cast<double>(ns) * 1e-9;
        usage.runs += runs;
        usage.sleeps += static_cast<unsigned long long>(
            std::max(0L, StatusValue(tasks + tid + "/status", "voluntary_ctxt_switches")));
    }
    return threads;
}

// Descriptors the process has open; -1 when they cannot be listed.
inline long OpenDescriptors(pid_t pid)
{
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (dir == nullptr)
        return -1;
    long entries = 0;
    while (readdir(dir) != nullptr)
        ++entries;
    closedir(dir);
    return entries - 2; // "." and ".."
}

// The ids of process pid's threads named `name` (their comm).
inline std::vector<pid_t> ThreadsNamed(pid_t pid, const std::string& name)
{
    std::vector<pid_t> found;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent* task = readdir(dir)) {
        std::ifstream comm(tasks + task->d_name + "/comm");
        std::string line;
        if (task->d_name[0] != '.' && std::getline(comm, line) && line == name)
            found.push_back(static_cast<pid_t>(std::atol(task->d_name)));
    }
    closedir(dir);
    return found;
}

// The system call thread tid of process pid is blocked in now (its number,
// as <sys/syscall.h> names them); -1 while it runs or when it cannot be
// read.
inline long ThreadBlockedIn(pid_t pid, pid_t tid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return file >> number ? number : -1;
}

// How many times thread tid of process pid has given up its core to wait
// (in a system call that sleeps: a wait for events, a lock held by
// another); -1 when it cannot be read. The kernel counts each sleep as it
// begins.
inline long ThreadSleeps(pid_t pid, pid_t tid)
{
    return StatusValue("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status",
                       "voluntary_ctxt_switches");
}

// "ASAN_OPTIONS=..." for a child whose resident memory is measured: this
// process's options with a small quarantine. The sanitizer would otherwise
// hold up to 256 MB of freed memory, and resident memory would grow with
// whatever the program allocates and frees rather than with what it keeps.
inline std::string MeasuredAsanOptions()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":quarantine_size_mb=4";
}

} // namespace testsupport
