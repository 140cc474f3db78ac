#pragma once
// A stop that cannot finish in order still ends the program in time. The
// unit's supervisor kills a program kMqStopDeadlineSeconds + 1 s after its
// SIGTERM; a program whose orderly stop hangs (a socket that cannot close
// while libzmq's I/O thread is held up, a peer that never answers) would
// die there without a word. So the first stop signal arms a deadline: when
// it passes, one console line (standard error) names the step the stop was
// in, and the program ends with kMqStopOverdueStatus at once, without its
// exit handlers (they may be what hangs).
//
// The programs say where their stop is (StopStage): the last step named is
// the one that did not finish. Everything here is async-signal-safe but
// InstallStopDeadline.

// Seconds from the first stop signal to the forced end.
constexpr unsigned kMqStopDeadlineSeconds = 4;
// The status of a program whose stop did not finish in order (sysexits'
// EX_SOFTWARE): neither success nor a signal.
constexpr int kMqStopOverdueStatus = 70;

// Puts the deadline's handler in place (SIGALRM) and keeps the program's
// name for its line (at most 31 characters are kept). First thing in main.
void InstallStopDeadline(const char* name);
// Arms the deadline once: later calls change nothing. From a stop signal's
// handler. Nothing happens before InstallStopDeadline.
void ArmStopDeadline();
// True once the deadline was armed.
bool StopDeadlineArmed();
// The step the stop is in now; `what` must live as long as the program (a
// literal, a type's name).
void StopStage(const char* what);
