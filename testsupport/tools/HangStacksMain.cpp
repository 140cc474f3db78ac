// hang-stacks <seconds> <program> [args...]
//
// Runs a test program as its child and ends as it does: its exit status,
// or death by the same signal. A test that hangs is ended by CTest's time
// limit, which says nothing of where it waited; when the program still runs
// <seconds> after its start (CMake gives the test's limit less a margin for
// this), the stacks of every thread of the program and of the processes it
// started are printed on standard error (gdb), and the program is left to
// run: the limit still ends it, now with the stacks in the test's output.
// SIGTERM, SIGINT, SIGHUP and SIGQUIT sent to this process are passed on to
// the program.

#include "testsupport/FileText.h"
#include "testsupport/StopInStart.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::FileText;

using Clock = std::chrono::steady_clock;

constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// The processes whose stacks are taken: the program and the first of its
// descendants (a process test's programs, their helpers).
constexpr size_t kMostProcesses = 8;

// The parent of a process, from /proc/<pid>/stat (its name, field 2, may
// hold spaces and parentheses: the fields after it follow the last ')').
pid_t ParentOf(const std::string& pid)
{
    const std::string stat = FileText("/proc/" + pid + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(end + 1));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

// The program and its descendants, parents before their children.
std::vector<pid_t> ProcessTree(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            children.emplace(ParentOf(entry->d_name), static_cast<pid_t>(atoi(entry->d_name)));
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size() && tree.size() < kMostProcesses; ++i) {
        auto range = children.equal_range(tree[i]);
        for (auto it = range.first; it != range.second && tree.size() < kMostProcesses; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

std::string CommandLine(pid_t pid)
{
    std::string text = FileText("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

void PrintStacks(pid_t pid)
{
    fprintf(stderr, "\nhang-stacks: the threads of process %d (%s):\n%s", pid, CommandLine(pid).c_str(),
            testsupport::ThreadStacks(pid).c_str());
    fflush(stderr);
}

void PrintAllStacks(pid_t program, long seconds)
{
    fprintf(stderr, "\nhang-stacks: the program still runs %ld s after its start\n", seconds);
    for (pid_t pid : ProcessTree(program))
        PrintStacks(pid);
    fprintf(stderr, "hang-stacks: end of the stacks\n");
    fflush(stderr);
}

[[noreturn]] void EndAs(int status)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(sig);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long seconds = argc >= 3 ? strtol(argv[1], &end, 10) : 0;
    if (argc < 3 || end == argv[1] || *end != '\0' || seconds <= 0) {
        fprintf(stderr, "usage: hang-stacks <seconds> <program> [args...]\n");
        return 2;
    }
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (int sig : kForwarded)
        sigaddset(&waited, sig);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &waited, &before);

    const pid_t parent = getpid();
    const pid_t program = fork();
    if (program == 0) {
        // Killed by CTest's limit, this process takes the program with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        // gdb runs as this process's child: where the kernel lets only a
        // process's ancestors trace it (Yama), the program names us.
        prctl(PR_SET_PTRACER, parent);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        execvp(argv[2], argv + 2);
        fprintf(stderr, "hang-stacks: cannot run %s: %s\n", argv[2], strerror(errno));
        _exit(127);
    }
    if (program < 0) {
        fprintf(stderr, "hang-stacks: cannot fork: %s\n", strerror(errno));
        return 1;
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    bool printed = false;
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program)
            EndAs(status);
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (!printed && left.count() <= 0) {
            PrintAllStacks(program, seconds);
            printed = true;
            continue;
        }
        timespec wait{1, 0};
        if (!printed) {
            wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
        }
        const int sig = sigtimedwait(&waited, nullptr, &wait);
        if (sig > 0 && sig != SIGCHLD)
            kill(program, sig);
    }
}
