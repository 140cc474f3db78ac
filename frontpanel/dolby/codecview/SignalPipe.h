#pragma once
// SIGINT and SIGTERM for a Qt program: the handler only writes the signal's
// number into a pipe (async-signal-safe); the Qt event loop reads it and
// emits sigSignal in the GUI thread. One per process; CZMQ's own handler
// must be off before (MqDisableCzmqSignalHandler).

#include <QObject>

#include <memory>

class QSocketNotifier;

class cSignalPipe : public QObject
{
    Q_OBJECT

public:
    explicit cSignalPipe(QObject* parent = nullptr);
    ~cSignalPipe() override;
    cSignalPipe(const cSignalPipe&) = delete;
    cSignalPipe& operator=(const cSignalPipe&) = delete;

    // Creates the pipe and installs the handler for SIGINT and SIGTERM.
    // False when the pipe or a handler could not be set up.
    [[nodiscard]] bool Install();

signals:
    void sigSignal(int signal);

private:
    void ReadSignals();

    int mFds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> mpNotifier;
};
