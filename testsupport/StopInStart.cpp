/*
 * Stops a program at a chosen moment of its start and tells how it ended. StopInStart waits for
 * the moment, sends the signal and times the exit, while a cSchedulingLag shows how late the
 * test's own threads ran; StopBoundS and StopEndedInOrder hold the rules for judging such a stop.
 * WaitStopTakingStacks follows a stop that was already asked for and gathers thread states and gdb
 * stacks when it drags on.
 */
#include "testsupport/StopInStart.h"

#include "testsupport/ProcessUsage.h"
#include "testsupport/SchedulingLag.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// True once the moment has come; *putOff notes a time that came before the
// program could take the signal.
bool Reached(cProcess& program, Clock::time_point started, const StopMoment_t& moment, int signal, bool* putOff)
{
    switch (moment.at) {
    case StopMoment_t::At::TakesSignal:
        return CatchesSignal(program.Pid(), signal);
    case StopMoment_t::At::FirstLine:
        return !program.Stdout().empty() || !program.Stderr().empty();
    case StopMoment_t::At::Line:
        return program.Stdout().find(moment.line) != std::string::npos ||
               program.Stderr().find(moment.line) != std::string::npos;
    case StopMoment_t::At::Time:
        // A time that comes too early for the signal stays false and is polled again, so the
        // signal goes out at the first poll that finds it caught.
        if (Clock::now() - started < moment.time)
            return false;
        if (CatchesSignal(program.Pid(), signal))
            return true;
        *putOff = true;
        return false;
    }
    return false;
}

} // namespace

bool CatchesSignal(pid_t pid, int signal)
{
    const std::string caught = StatusText("/proc/" + std::to_string(pid) + "/status", "SigCgt");
    // SigCgt is a hexadecimal mask with signal n at bit n - 1: SIGTERM, 15, is bit 14, or 4000.
    // Empty text counts as not caught.
    return !caught.empty() && ((std::strtoull(caught.c_str(), nullptr, 16) >> (signal - 1)) & 1u) != 0;
}

std::string StopInStart_t::Describe() const
{
    // A longer description is cut to fit by snprintf.
    char text[224];
    if (!sent) {
        std::snprintf(text, sizeof text, "no signal sent: %s", status ? status->Describe().c_str() : "the moment never came");
        return text;
    }
    std::snprintf(text, sizeof text, "signal %.2f s into its start%s, %s %.2f s later (the test's threads %lld ms late)",
                  sentAtS, putOff ? " (once it took the signal)" : "",
                  status ? status->Describe().c_str() : "still running", tookS, static_cast<long long>(lag.count()));
    return text;
}

StopInStart_t StopInStart(cProcess& program, Clock::time_point started, const StopMoment_t& moment, int signal,
                          Millis reach, Millis end)
{
    StopInStart_t result;
    // The wait also ends when the program exits, so `came` may be true without the moment;
    // Signal's answer then decides whether anything was sent.
    const bool came = WaitUntil(
        [&] { return !program.Running() || Reached(program, started, moment, signal, &result.putOff); }, reach,
        Millis(1));
    // Taken before the signal goes out, so the time spent sending it counts towards the stop.
    const Clock::time_point asked = Clock::now();
    result.sentAtS = SecondsBetween(started, asked);
    result.sent = came && program.Signal(signal);
    if (!result.sent) {
        result.status = program.Status();
        return result;
    }
    // Started only now, so the lag covers the stop and not the wait before it.
    cSchedulingLag lag;
    lag.Start();
    result.status = program.WaitExit(end);
    result.tookS = SecondsBetween(asked, Clock::now());
    result.lag = lag.Stop();
    return result;
}

std::optional<double> StopBoundS(Millis lag)
{
    if (!AgainstReleasePrograms())
        return std::nullopt;
    // A lag of 250 ms adds 0.25 s to the limit.
    return kSupervisorLimitS + std::chrono::duration<double>(lag).count();
}

bool StopEndedInOrder(const ExitStatus& status, double tookS)
{
    if (status.CleanExit())
        return true;
    // The overdue status passes only outside runs against release programs, and only when the
    // deadline's time had really gone by; the same status any sooner is a failure.
    return !AgainstReleasePrograms() && status.exited && status.code == kMqStopOverdueStatus &&
           tookS >= kMqStopDeadlineSeconds;
}

std::optional<double> DeadlineLineAfter(const std::string& err, const std::string& program,
                                        std::chrono::system_clock::time_point signalled)
{
    // The first such line counts. Everything before the tag on that line must be the time stamp.
    const std::string tag = "|" + program + "|CRITICAL|StopDeadline.cpp|";
    const size_t at = err.find(tag);
    if (at == std::string::npos)
        return std::nullopt;
    // Searched backwards from the tag; with no newline before it, the line starts the text.
    const size_t newline = err.rfind('\n', at);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    const std::string stamp = err.substr(begin, at - begin);
    char* end = nullptr;
    const long long ms = std::strtoll(stamp.c_str(), &end, 10);
    // The whole stamp has to be a number: "12x" stops at the x and is refused.
    if (stamp.empty() || end == nullptr || *end != '\0')
        return std::nullopt;
    // Both are counted from the epoch: a stamp of 1700000002500 for a signal at 1700000000000
    // gives 2.5 s. A line from before the signal gives a negative figure.
    const auto since = std::chrono::milliseconds(ms) - signalled.time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

namespace {

// Long enough for gdb to attach to a program of the sanitizer build on
// loaded cores, which it holds still while it reads the stacks.
constexpr unsigned kStopHoldS = 15;
constexpr Millis kStacksTimeout{60000};
// A stop still going this long after its signal is looked at once, from
// outside (it takes a fraction of a second in the Release build).
constexpr Millis kLookAfter{2000};

// An empty or unreadable file gives "?", so a thread that has just ended still gets its line.
std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line.empty() ? "?" : line;
}

// "Name value, ..." of a /proc status file's lines of those names.
std::string StatusFields(const std::string& path, std::initializer_list<const char*> names)
{
    std::string out;
    for (const char* name : names)
        out += (out.empty() ? "" : ", ") + std::string(name) + " " + StatusText(path, name);
    return out;
}

} // namespace

std::string StopHoldEntry()
{
    return std::string(kMqStopHoldVariable) + "=" + std::to_string(kStopHoldS);
}

std::optional<ExitStatus> WaitStopTakingStacks(cProcess& program, Millis timeout, std::string* stacks)
{
    const auto asked = Clock::now();
    const auto until = asked + timeout;
    bool looked = false;
    bool stacked = false;
    while (Clock::now() < until) {
        // Waits at most 50 ms a round, so an exit returns at once and the checks below still run
        // often.
        if (std::optional<ExitStatus> status = program.WaitExit(Millis(50)))
            return status;
        // Both looks are taken once only, whatever the length of the wait.
        if (!looked && Clock::now() - asked >= kLookAfter) {
            looked = true;
            *stacks += "still running " + std::to_string(kLookAfter.count()) + " ms after the stop signal:\n" +
                       ThreadStates(program.Pid());
        }
        // The stacks are read before SIGCONT, because the program may move on as soon as its hold
        // ends.
        if (!stacked && program.Stderr().find("|CRITICAL|StopDeadline.cpp|") != std::string::npos) {
            stacked = true;
            *stacks += ThreadStacks(program.Pid());
            (void)program.Signal(SIGCONT); // ends the hold
        }
    }
    // gdb may have run past the timeout, so an exit in the last round is still picked up here.
    return program.Status();
}

// Sets the signals pending for the process (ShdPnd) beside those pending and blocked in each
// thread, which shows a stop signal that nobody has taken.
std::string ThreadStates(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string out = "  process " + std::to_string(pid) + ": " + StatusFields(proc + "/status", {"ShdPnd"}) + "\n";
    for (const std::string& tid : TaskIds(pid)) {
        const std::string task = proc + "/task/" + tid;
        out += "  thread " + tid + " " + FirstLine(task + "/comm") + ": wchan " + FirstLine(task + "/wchan") + ", " +
               StatusFields(task + "/status", {"State", "SigPnd", "SigBlk"}) + "\n";
    }
    return out;
}

std::string ThreadStacks(pid_t pid)
{
    cProcess gdb;
    // -nx skips gdb's init files, and -batch makes it leave after the command, which lets go of
    // the process.
    if (!gdb.Start({"gdb", "-q", "-nx", "-batch", "-p", std::to_string(pid), "-ex", "thread apply all bt 40"}))
        return "no stacks: " + gdb.StartError();
    // What gdb printed is returned even when it did not end in time.
    const std::optional<ExitStatus> status = gdb.WaitExit(kStacksTimeout);
    return "the stacks of process " + std::to_string(pid) + " (gdb, " +
           (status ? status->Describe() : std::string("stopped: it did not end")) + "):\n" + gdb.Stdout() +
           gdb.Stderr();
}

} // namespace testsupport
