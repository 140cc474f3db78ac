#pragma once
// A stop signal at a chosen moment of a program's start, for the process
// tests of the programs' start-up: sent once the program takes the signal
// (its own handler in place), at its first line of output, at a given line,
// or a time after its start; then the program's end is awaited and timed.
//
// A program cannot take a signal before its main runs: a sanitizer build
// spends tens of milliseconds (hundreds on loaded cores) in its runtime and
// the libraries' constructors first. A time that comes before the program
// takes the signal is therefore put off until it does (the result says so);
// the other moments are taken as they come, whatever the program can take.

#include "testsupport/Process.h"
#include "testsupport/Wait.h"

#include "StopDeadline.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

// How long the unit's supervisor lets a program stop before it kills it.
constexpr double kSupervisorLimitS = kMqStopDeadlineSeconds + 1.0;
// What a stop during the start aims at: within a second of the signal.
constexpr double kStopInStartGoalS = 1.0;

// The bound a stop's time, from the signal to the process's end, is held
// to: the supervisor's limit plus `lag`, the longest a thread of the test
// waited past its time meanwhile (SchedulingLag.h). None against the
// sanitizer build: its leak check runs after the program's last exit
// handler, where the stop's deadline no longer counts, and its slower code
// stretches with the load (Cardcast's stop during its start: 0.5 s there on
// a quiet machine, a fifth of it the leak check, 0.07 s in the Release
// build; 3.1 to 5.4 s on two cores loaded by the suite). There the
// program's own part is held by its status (StopEndedInOrder): a stop past
// its deadline ends with kMqStopOverdueStatus, never 0.
std::optional<double> StopBoundS(Millis lag);

// Whether a stop that took `tookS` from its signal to the end ended in
// order: exit 0, or, against the sanitizer build only, the deadline's
// kMqStopOverdueStatus once the deadline had passed. There a stream
// publisher's stop, 0.5 to 0.9 s on a quiet machine, took 2.3 to 4.7 s
// beside the suite on eight cores, and its deadline ended it in order.
// Against the Release programs every stop must end with 0.
bool StopEndedInOrder(const ExitStatus& status, double tookS);

// True when the process catches `signal` with a handler of its own (the
// signal's bit in SigCgt of /proc/<pid>/status); false once it has ended.
bool CatchesSignal(pid_t pid, int signal);

struct StopMoment_t
{
    enum class At {
        TakesSignal, // as soon as the program catches the signal
        FirstLine,   // at its first output, on either stream
        Line,        // once `line` appeared on either stream
        Time,        // `time` after its start, once it takes the signal
    };
    const char* name; // the row's name: "TakesSigterm", "FirstLine", "At1000ms"
    At at;
    const char* line = nullptr;
    Millis time{0};
};

struct StopInStart_t
{
    bool sent = false;       // the signal went out while the program ran
    bool putOff = false;     // a Time moment waited for the program's handler
    double sentAtS = 0.0;    // from the start to the signal
    double tookS = 0.0;      // from the signal to the end (or the end of the wait)
    Millis lag{0};           // of the test's threads meanwhile (SchedulingLag.h)
    std::optional<ExitStatus> status; // none when it still runs
    std::string Describe() const;
};

// Started at `started` (when cProcess::Start returned): waits (up to
// `reach`) for the moment, sends `signal` and waits up to `end` for the
// program to end.
StopInStart_t StopInStart(cProcess& program, std::chrono::steady_clock::time_point started,
                          const StopMoment_t& moment, int signal, Millis reach, Millis end);

// A stop held up past its deadline: seconds from `signalled` (the wall
// clock when the stop signal went) to `program`'s deadline line on `err`
// (StopDeadline.h; its first field is its wall clock in milliseconds), or
// none without that line. This is the program's part of the stop: after the
// line the kernel ends the process once each of its threads has left what
// it was in, which a busy disk can hold up (the run root is on disk in the
// tests, on tmpfs in the unit): 4.8 s once on two cores beside builds, up
// to 1 s with a large write to the same disk, the line at 4.00 s.
std::optional<double> DeadlineLineAfter(const std::string& err, const std::string& program,
                                        std::chrono::system_clock::time_point signalled);

// The environment entry (cProcess::Options::env) that keeps a program whose
// stop deadline passed alive for a while after its line (StopDeadline.h),
// for WaitStopTakingStacks.
std::string StopHoldEntry();

// Waits up to `timeout` for a program told to stop. When its deadline's
// line shows while it runs (a program started with StopHoldEntry), the
// stacks of its threads are taken (gdb) into *stacks before it ends: a stop
// that hangs, which can be too rare to catch by hand, says where. A stop
// still going 2 s after its signal also puts the threads' states into
// *stacks (ThreadStates): a signal held past its deadline shows there.
std::optional<ExitStatus> WaitStopTakingStacks(cProcess& program, Millis timeout, std::string* stacks);

// Each thread of a process as /proc shows it: name, wait channel, state,
// pending and blocked signals; and the signals pending for the process.
std::string ThreadStates(pid_t pid);

// The stacks of every thread of a process, as gdb prints them, or why
// there are none.
std::string ThreadStacks(pid_t pid);

} // namespace testsupport
