#pragma once
// SIGINT and SIGTERM into the Qt event loop: the handler only writes the
// signal number to a pipe (async-signal-safe); the loop reads it from a
// socket notifier and emits sigStop there, where anything may be done.
// One per process; the handlers stay installed until it is destroyed, then
// the default actions return. GUI thread only.

#include <QObject>

class QSocketNotifier;

namespace metaview {

class cSignalPipe : public QObject
{
    Q_OBJECT

public:
    explicit cSignalPipe(QObject* parent = nullptr);
    ~cSignalPipe() override;
    cSignalPipe(const cSignalPipe&) = delete;
    cSignalPipe& operator=(const cSignalPipe&) = delete;

    // Creates the pipe and installs the handlers; false (nothing installed)
    // when the pipe cannot be made or another instance is installed.
    [[nodiscard]] bool Install();

signals:
    // In the event loop, once per signal received.
    void sigStop(int signal);

private:
    void Drain();

    QSocketNotifier* mpNotifier = nullptr;
    int mReadFd = -1;
    int mWriteFd = -1;
    bool mbInstalled = false;
};

} // namespace metaview
