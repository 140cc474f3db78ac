#include "StopDeadline.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

char gName[32] = "";
unsigned gHoldS = 0;
std::atomic<bool> gInstalled{false};
std::atomic<bool> gArmed{false};
std::atomic<bool> gStopRequested{false};
std::atomic<bool> gHoldEnded{false};
std::atomic<const char*> gStage{"the program's loop"};

// Appends text to a line being built in buf (of size `size`), keeping it
// terminated; only plain stores, for a signal handler.
void Append(char* buf, size_t size, size_t* used, const char* text)
{
    for (; *text != '\0' && *used + 1 < size; ++text)
        buf[(*used)++] = *text;
    buf[*used] = '\0';
}

void AppendNumber(char* buf, size_t size, size_t* used, unsigned long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 23);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    Append(buf, size, used, text);
}

void OnHoldEnd(int)
{
    gHoldEnded = true;
}

// With a hold set, waits up to its seconds, or until a SIGCONT: what the
// watcher sends once its debugger has left (which the program cannot see:
// it is stopped while the debugger is attached).
void HoldForAWatcher()
{
    if (gHoldS == 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnHoldEnd;
    sigemptyset(&action.sa_mask);
    (void)sigaction(SIGCONT, &action, nullptr);
    constexpr long kStepNs = 20 * 1000000L;
    for (unsigned long waited = 0; waited < gHoldS * 1000000000ul && !gHoldEnded.load(); waited += kStepNs) {
        const timespec step{0, kStepNs};
        (void)nanosleep(&step, nullptr);
    }
}

// Writes the line to standard error only if the console takes it now: a
// console whose reader stalls (a full pipe, a terminal on hold) must not
// hold the program past its deadline. The descriptor's own flags stay as
// they are, as they are shared with whoever else writes to that console
// (the shell, the other programs): a socket takes a send that does not
// wait, a pipe or a terminal a descriptor of its own opened not to wait. A
// file never waits for a reader.
void WriteIfTaken(const char* line, size_t size)
{
    struct stat console {};
    if (fstat(STDERR_FILENO, &console) != 0)
        return;
    if (S_ISREG(console.st_mode)) {
        (void)!write(STDERR_FILENO, line, size);
    } else if (S_ISSOCK(console.st_mode)) {
        (void)!send(STDERR_FILENO, line, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
        // A pipe without a reader does not open: its line would be lost
        // anyway.
        const int own = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own < 0)
            return;
        (void)!write(own, line, size);
        (void)close(own);
    }
}

// The console line of the unit's programs: epoch milliseconds, program,
// level, then the source and the quoted text.
void OnDeadline()
{
    char line[512];
    // A pipe takes it whole or not at all.
    static_assert(sizeof line <= PIPE_BUF, "the line must go into a pipe in one write");
    size_t used = 0;
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    AppendNumber(line, sizeof line, &used,
                 static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                     static_cast<unsigned long long>(now.tv_nsec / 1000000));
    Append(line, sizeof line, &used, "|");
    Append(line, sizeof line, &used, gName);
    Append(line, sizeof line, &used, "|CRITICAL|StopDeadline.cpp|");
    AppendNumber(line, sizeof line, &used, __LINE__);
    Append(line, sizeof line, &used, "|\"Stop not finished within ");
    AppendNumber(line, sizeof line, &used, kMqStopDeadlineSeconds);
    Append(line, sizeof line, &used, " s of the stop signal: ");
    Append(line, sizeof line, &used, gStage.load());
    Append(line, sizeof line, &used, " did not close; ending now with status ");
    AppendNumber(line, sizeof line, &used, kMqStopOverdueStatus);
    Append(line, sizeof line, &used, "\"\n");
    WriteIfTaken(line, used);
    HoldForAWatcher();
    _exit(kMqStopOverdueStatus);
}

// True when the deadline's timer has run out: the kernel keeps one
// SIGALRM pending, so a stray one still pending as the timer ran out is
// all that comes of the timer. (getitimer, a bare system call, is safe
// in a handler.)
bool TimerRanOut()
{
    itimerval left{};
    return getitimer(ITIMER_REAL, &left) == 0 && left.it_value.tv_sec == 0 && left.it_value.tv_usec == 0;
}

// Only the armed deadline's own timer (the kernel's, SI_KERNEL) ends the
// program: a SIGALRM another process sent (kill, sigqueue, tgkill) is no
// stop, unless it took the timer's place.
void OnAlarm(int, siginfo_t* info, void*)
{
    if (gArmed.load() && (info->si_code == SI_KERNEL || TimerRanOut()))
        OnDeadline();
}

// A write to a console whose reader has gone fails (EPIPE) and costs its
// line, not the program.
void OnBrokenPipe(int) {}

// The system's clock, whole: a signal's handler that interrupts it is the
// caller's to look at.
void Nanosleep(uint64_t ns)
{
    timespec wait{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    timespec left{};
    while (nanosleep(&wait, &left) != 0 && errno == EINTR && !gStopRequested.load())
        wait = left;
}

static_assert(std::atomic<bool>::is_always_lock_free, "the handlers need a lock-free flag");

// Exit handlers run newest first, so this one, put in place first thing in
// main, runs once every handler of the program has (CZMQ's end, the
// singletons): what follows is the runtime's own, in a sanitizer build its
// leak check, whose time is the sanitizer's and not the stop's. No stop
// arms the deadline from here on, and no SIGALRM ends the program. What is
// left in stdio's buffers goes out first, while the deadline still counts:
// the runtime's own flush after this handler would wait for good on a
// console that takes nothing more.
void OnLastExitHandler()
{
    (void)std::fflush(nullptr);
    gInstalled = false;
    gArmed = false;
    (void)alarm(0);
}

} // namespace

void InstallStopDeadline(const char* name)
{
    if (name != nullptr) {
        std::strncpy(gName, name, sizeof gName - 1);
        gName[sizeof gName - 1] = '\0';
    }
    if (const char* hold = std::getenv(kMqStopHoldVariable))
        gHoldS = static_cast<unsigned>(std::min(60L, std::max(0L, std::strtol(hold, nullptr, 10))));
    struct sigaction brokenPipe = {};
    brokenPipe.sa_handler = OnBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    brokenPipe.sa_flags = SA_RESTART;
    (void)sigaction(SIGPIPE, &brokenPipe, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = OnAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    if (sigaction(SIGALRM, &action, nullptr) == 0 && !gInstalled.exchange(true))
        (void)std::atexit(OnLastExitHandler);
}

void ArmStopDeadline()
{
    gStopRequested = true;
    if (!gInstalled.load() || gArmed.load())
        return;
    // The timer before the flag: a stray SIGALRM in between must not find
    // the deadline armed and its timer not running (TimerRanOut).
    (void)alarm(kMqStopDeadlineSeconds);
    gArmed = true;
}

void StopStage(const char* what)
{
    if (what != nullptr)
        gStage = what;
}

void NoteStopRequest()
{
    gStopRequested = true;
}

bool StopRequested()
{
    return gStopRequested.load();
}

void ClearStopRequest()
{
    gStopRequested = false;
    // The deadline the request armed goes with it: a test that goes on in
    // the same process would otherwise be ended by it seconds later.
    if (gArmed.exchange(false))
        (void)alarm(0);
}

bool SleepUnlessStopped(uint64_t ns, void (*sleep)(uint64_t ns))
{
    constexpr uint64_t kStepNs = uint64_t(kStopLookMs) * 1000000ull;
    if (sleep == nullptr)
        sleep = Nanosleep;
    for (uint64_t left = ns; left > 0;) {
        if (gStopRequested.load())
            return false;
        const uint64_t step = left < kStepNs ? left : kStepNs;
        sleep(step);
        left -= step;
    }
    return !gStopRequested.load();
}
