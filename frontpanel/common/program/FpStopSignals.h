#pragma once
// SIGINT and SIGTERM of a front-panel program, handled inside its Qt event
// loop: the handler only arms the stop's deadline (StopDeadline.h: a stop
// that does not finish in time still ends the program, with a line naming
// its step) and writes the signal's number into a pipe (async-signal-safe);
// a socket notifier in the GUI thread reads it and emits sigStop there,
// where the program quits its loop and leaves main normally. CZMQ's own
// handler must be off first (MqDisableCzmqSignalHandler).
//
// The handlers belong to one installed instance at a time: Install on a
// second instance fails while the first holds them. Install either puts
// both handlers in place or none (a refused sigaction undoes the other).
// When the installed instance goes, the actions it replaced come back;
// an instance that never installed leaves the actions alone. A program
// that is leaving its loop calls IgnoreFromNowOn instead: a stop that
// arrives then (a supervisor or timeout(1) sends SIGTERM to the process
// and again to its group) must not end it by the default action before it
// ends with its own status. GUI thread only.

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

class cFpStopSignals : public QObject
{
    Q_OBJECT

public:
    explicit cFpStopSignals(QObject* parent = nullptr);
    ~cFpStopSignals() override;
    cFpStopSignals(const cFpStopSignals&) = delete;
    cFpStopSignals& operator=(const cFpStopSignals&) = delete;

    // Creates the pipe and installs the handler for SIGINT and SIGTERM.
    // True when both are in place (also when this instance holds them
    // already); false, with nothing changed, when the pipe or a handler
    // cannot be set up or another instance holds them.
    [[nodiscard]] bool Install();
    bool IsInstalled() const { return mbInstalled; }

    // SIGINT and SIGTERM are ignored from now on, for the rest of the
    // process (an instance that did not install sets it too): no further
    // sigStop, and the actions replaced do not come back when it goes.
    void IgnoreFromNowOn();

signals:
    // In the GUI thread, once per signal received.
    void sigStop(int signalNumber);

private:
    void ReadPipe();
    void ClosePipe();

    std::unique_ptr<QSocketNotifier> mpNotifier;
    int mReadFd = -1;
    int mWriteFd = -1;
    bool mbInstalled = false;
    bool mbIgnoring = false;
    struct sigaction mPrevious[2] = {};
};
