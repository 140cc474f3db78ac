#pragma once
// SIGINT and SIGTERM of a Qt program, handled inside its event loop: the
// handler only writes the signal's number into a pipe (async-signal-safe);
// a socket notifier in the GUI thread reads it and emits sigStop, on which
// the program quits its loop and leaves main normally (status 0). CZMQ's own
// handler must be off first (MqDisableCzmqSignalHandler). One instance per
// process.

#include <QObject>

#include <memory>

class QSocketNotifier;

class cQtStopSignals : public QObject
{
    Q_OBJECT

public:
    explicit cQtStopSignals(QObject* parent = nullptr);
    ~cQtStopSignals() override; // puts the default actions back
    cQtStopSignals(const cQtStopSignals&) = delete;
    cQtStopSignals& operator=(const cQtStopSignals&) = delete;

    // Creates the pipe and installs the handler for SIGINT and SIGTERM.
    // True when both are in place.
    [[nodiscard]] bool Install();

signals:
    // In the GUI thread, once per signal received.
    void sigStop(int signalNumber);

private slots:
    void sltReadPipe();

private:
    static void Handler(int signalNumber);

    std::unique_ptr<QSocketNotifier> mpNotifier;
};
