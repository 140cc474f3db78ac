#pragma once
// A stop that cannot finish in order still ends the program in time. The
// unit's supervisor kills a program kMqStopDeadlineSeconds + 1 s after its
// SIGTERM; a program whose orderly stop hangs (a socket that cannot close
// while libzmq's I/O thread is held up, a peer that never answers) would
// die there without a word. So the first stop signal arms a deadline: when
// it passes, one console line (standard error) names the step the stop was
// in, and the program ends with kMqStopOverdueStatus at once, without its
// exit handlers (they may be what hangs). The line goes only if the console
// takes it at once: on a console whose reader stalls (a full pipe) it is
// lost, and the program still ends.
//
// The programs say where their stop is (StopStage): the last step named is
// the one that did not finish. Everything here is async-signal-safe but
// InstallStopDeadline and SleepUnlessStopped.
//
// The stop request lives here too, below every layer, so that a long wait
// of a program's start (the logic's settling times behind the platform's
// clock, a retry's pause) can end early when a stop comes: a program that
// is told to stop during its start ends in order and in time.

#include <cstdint>

// Seconds from the first stop signal to the forced end.
constexpr unsigned kMqStopDeadlineSeconds = 4;
// Seconds (0 to 60) a program whose deadline passed waits after its line
// before it ends, or until a SIGCONT, so that a test can take its threads'
// stacks where the stop hung (testsupport's WaitStopTakingStacks); none
// when unset, as in the unit.
constexpr const char* kMqStopHoldVariable = "UNIT_STOP_OVERDUE_HOLD_S";
// The status of a program whose stop did not finish in order (sysexits'
// EX_SOFTWARE): neither success nor a signal.
constexpr int kMqStopOverdueStatus = 70;

// Puts the deadline's handler in place (SIGALRM) and keeps the program's
// name for its line (at most 31 characters are kept). First thing in main:
// it also puts in place the exit handler that runs after every other of
// the program's, flushes stdio's buffers while the deadline still counts,
// and ends the deadline there (what runs after it is the runtime's own: a
// sanitizer build's leak check). Only the armed deadline's own timer ends
// the program: a SIGALRM another process sends changes nothing. And a
// console whose reader has gone (a closed pipe) costs the lines written to
// it, the deadline's too, not the program: SIGPIPE is taken by a handler
// that does nothing. A library may put SIG_IGN in its place later (GLib's
// sockets do in the streaming programs), to the same effect here; a
// command the programs start (plat::RunCommand) gets the default action
// either way.
void InstallStopDeadline(const char* name);
// From a stop signal's handler: notes the stop request (StopRequested) and
// arms the deadline once (later calls change nothing). Before
// InstallStopDeadline only the request is noted.
void ArmStopDeadline();
// The step the stop is in now; `what` must live as long as the program (a
// literal, a type's name).
void StopStage(const char* what);

// The stop request without a deadline: the program's own (MqRequestStop).
void NoteStopRequest();
// True once a stop signal or the program asked for the stop.
bool StopRequested();
// Forgets the request, and ends the deadline it armed (tests).
void ClearStopRequest();

// How often a wait looks at the stop request: a signal's handler cannot
// wake a wait that has not begun yet, nor one on another thread.
constexpr unsigned kStopLookMs = 20;
// Waits `ns` nanoseconds through `sleep` (the system's clock when null) in
// steps of kStopLookMs, or less once a stop was requested; false when a
// stop was requested (before the wait or during it).
bool SleepUnlessStopped(uint64_t ns, void (*sleep)(uint64_t ns) = nullptr);
