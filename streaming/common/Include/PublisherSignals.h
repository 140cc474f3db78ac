#pragma once
// Signal handling of the streaming publishers.
//
// SIGINT, SIGTERM and SIGTSTP ask the program to end: the handler counts the
// request in the interrupt counter, arms the stop's deadline (StopDeadline.h:
// a stop that does not finish in time still ends the program, with a line
// naming its step) and wakes the program through a self-pipe, and the
// program ends its streams cleanly. Crash signals
// (SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV) are written
// to the signal log, the signal's default action is restored and the signal
// raised again, so the process ends by that signal and never with status 0.
// CZMQ's own handler must be off (MqDisableCzmqSignalHandler) before any
// socket exists.
//
// The interrupt counter is also raised by the program itself (a stream that
// ends ends the others).

namespace publishersignals {

enum class HeaderStyle {
    Cardcast,  // "Signal received\n" before each description, a banner for SIGSEGV
    Audiocast, // the banner before each description
};

// Remembers the signal log's path (resolved by the caller; at most 255
// characters) and creates the self-pipe; then installs the handler for each
// signal of the list (empty signal mask, no flags). Calling it again
// re-installs the handlers.
void Install(const char* signalLogPath, HeaderStyle style, const int* signals, int count);

// Number of interrupts so far (signals and Interrupt calls).
int InterruptCount();
// Raises the counter and wakes every waiter.
void Interrupt();

// Readable once the counter is raised; never drained, so it stays readable.
int WakeFd();
// Waits up to ms milliseconds or until the counter is raised; true when it
// was raised.
bool WaitInterrupted(int ms);

// How long the end may wait for the WebSockets' close handshakes: a
// server that does not answer must not hold up a program that was asked to
// end (it must end within 2 s of its SIGTERM on a loaded card, its own
// exit among it), so 200 ms once the counter was raised (a server answers
// within milliseconds, and the close frames have left by then: a server
// that answers later still reads the close code), else 6 s (beyond
// libsoup's own 5 s).
int CloseWaitMs();

// The handler itself (installed by Install).
void SignalHandler(int n);

} // namespace publishersignals
