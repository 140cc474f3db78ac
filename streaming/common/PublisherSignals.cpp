/*
 * Turns signals either into a logged end of the process or into a stop request that waiting
 * threads can see. Install prepares the log path, the style and a pipe, then registers
 * SignalHandler for the given signals. A stop request raises a shared counter and writes a byte to
 * the pipe; WaitInterrupted and users of WakeFd wait on its read end. The code here neither lowers
 * the counter nor drains the pipe, so a request stays in force.
 */
#include "PublisherSignals.h"

#include "SignalLog.h"
#include "StopDeadline.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace publishersignals {

namespace {

std::atomic<int> gInterrupts{0};
int gPipe[2] = {-1, -1};
char gLogPath[256] = {};
HeaderStyle gStyle = HeaderStyle::Cardcast;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

// Null marks a signal that asks for a stop, such as SIGINT or SIGTERM; a text makes SignalHandler
// log it and end the process.
const char* Description(int n)
{
    switch (n) {
    case SIGQUIT:
        return "Quit signal detected (can generate core dump)\n";
    case SIGILL:
        return "Illegal instruction detected\n";
    case SIGTRAP:
        return "Trace trap detected\n";
    case SIGABRT:
        return "Abort signal detected\n";
    case SIGBUS:
        return "Bus error detected\n";
    case SIGFPE:
        return "Floating point exception detected\n";
    case SIGSEGV:
        return "Segmentation fault detected\n";
    default:
        return nullptr;
    }
}

void Wake()
{
    if (gPipe[1] >= 0) {
        const char byte = 1;
        ssize_t unused = write(gPipe[1], &byte, 1);
        (void)unused;
    }
}

} // namespace

void SignalHandler(int n)
{
    // The handler may run between a failed call and the code that reads its errno.
    const int savedErrno = errno;
    gInterrupts.fetch_add(1);
    const char* description = Description(n);
    if (description != nullptr) {
        const bool banner = gStyle == HeaderStyle::Audiocast || n == SIGSEGV;
        WriteSignalLog(gLogPath, n, banner ? "\n -------signal_handler---- \n" : "Signal received\n");
        WriteSignalLog(gLogPath, n, description);
        WriteSignalLog(gLogPath, n, "Exiting due to signal\n");
        // End by the signal itself: a crash must not look like success.
        signal(n, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes the default action once the handler returns.
        raise(n);
        return;
    }
    // A stop whose streams do not end still ends the program in time.
    ArmStopDeadline();
    Wake();
    errno = savedErrno;
}

void Install(const char* signalLogPath, HeaderStyle style, const int* signals, int count)
{
    if (signalLogPath != nullptr) {
        strncpy(gLogPath, signalLogPath, sizeof(gLogPath) - 1);
        gLogPath[sizeof(gLogPath) - 1] = '\0';
    }
    gStyle = style;
    // Non-blocking ends keep a full pipe from stalling the handler. A repeated Install keeps the
    // existing pipe.
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gPipe[0] = gPipe[1] = -1;
    // Path, style and pipe are set before this loop because the handler reads them.
    for (int i = 0; i < count; ++i) {
        struct sigaction action;
        memset(&action, 0, sizeof(action));
        action.sa_handler = SignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signals[i], &action, nullptr);
    }
}

int InterruptCount()
{
    return gInterrupts.load();
}

void Interrupt()
{
    gInterrupts.fetch_add(1);
    Wake();
}

int CloseWaitMs()
{
    return InterruptCount() != 0 ? 200 : 6000;
}

int WakeFd()
{
    return gPipe[0];
}

bool WaitInterrupted(int ms)
{
    if (InterruptCount() != 0)
        return true;
    struct pollfd p = {gPipe[0], POLLIN, 0};
    if (gPipe[0] >= 0) {
        // A counted signal ends the wait at once; any other interruption polls again for the full
        // ms.
        while (poll(&p, 1, ms) < 0 && errno == EINTR) {
            if (InterruptCount() != 0)
                return true;
        }
    } else {
        usleep(static_cast<useconds_t>(ms) * 1000);
    }
    return InterruptCount() != 0;
}

} // namespace publishersignals
