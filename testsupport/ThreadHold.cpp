#include "testsupport/ThreadHold.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The helper: waits for the go, stops tid, says so, waits for the release
// (or the caller's end: the pipe closes) and lets tid go.
[[noreturn]] void Helper(pid_t tid, int commands, int answers)
{
    char c = 0;
    if (read(commands, &c, 1) != 1 || ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0 ||
        ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0)
        _exit(1);
    int status = 0;
    if (waitpid(tid, &status, __WALL) != tid || !WIFSTOPPED(status))
        _exit(2);
    c = 'S';
    if (write(answers, &c, 1) != 1)
        _exit(3);
    (void)read(commands, &c, 1);
    (void)ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    _exit(0);
}

} // namespace

bool cThreadHold::Hold(pid_t tid)
{
    Release();
    int commands[2];
    int answers[2];
    if (pipe2(commands, O_CLOEXEC) != 0)
        return false;
    if (pipe2(answers, O_CLOEXEC) != 0) {
        close(commands[0]);
        close(commands[1]);
        return false;
    }
    mHelper = fork();
    if (mHelper == 0) {
        // The helper keeps nothing of the caller's open: a connection it
        // held would not end when the caller closes it.
        if (dup2(commands[0], 0) != 0 || dup2(answers[1], 1) != 1 || close_range(3, ~0U, 0) != 0)
            _exit(4);
        Helper(tid, 0, 1);
    }
    close(commands[0]);
    close(answers[1]);
    mToHelper = commands[1];
    // Only a kernel that restricts tracing (Yama) knows this call: elsewhere
    // it fails and the helper may trace anyway.
    if (mHelper > 0)
        (void)prctl(PR_SET_PTRACER, mHelper, 0, 0, 0);
    char c = 0;
    const bool held = mHelper > 0 && write(mToHelper, "g", 1) == 1 && read(answers[0], &c, 1) == 1 && c == 'S';
    close(answers[0]);
    if (!held)
        Release();
    return held;
}

void cThreadHold::Release()
{
    if (mToHelper >= 0) {
        (void)write(mToHelper, "r", 1);
        close(mToHelper);
        mToHelper = -1;
    }
    if (mHelper > 0) {
        int status = 0;
        (void)waitpid(mHelper, &status, 0);
        mHelper = -1;
    }
}

} // namespace testsupport
