/*
 * Carries stop signals from the handler into the event loop through a non-blocking pipe. The
 * handler writes one byte per signal, the notifier wakes the loop, and Drain emits sigStop for
 * each byte read. gWriteFd is the handler's only link to the object and also marks that an
 * instance is installed.
 */
#include "SignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace metaview {

namespace {

// The write end the handler uses; -1 while no instance is installed.
volatile sig_atomic_t gWriteFd = -1;
const int kStopSignals[] = {SIGINT, SIGTERM};

void OnStopSignal(int signal)
{
    // The handler may interrupt code that is about to read errno, so the write must not leave its
    // own value there.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = gWriteFd;
    if (fd >= 0)
        (void)!::write(fd, &byte, 1); // a full pipe already holds a stop
    errno = saved;
}

} // namespace

cSignalPipe::cSignalPipe(QObject* parent) : QObject(parent) {}

cSignalPipe::~cSignalPipe()
{
    if (mbInstalled) {
        // The default actions return before the pipe closes, so no later signal writes to a closed
        // descriptor.
        for (int signal : kStopSignals)
            ::signal(signal, SIG_DFL);
        gWriteFd = -1;
    }
    delete mpNotifier;
    if (mReadFd >= 0)
        ::close(mReadFd);
    if (mWriteFd >= 0)
        ::close(mWriteFd);
}

bool cSignalPipe::Install()
{
    if (mbInstalled || gWriteFd >= 0)
        return false;
    int fds[2];
    // Non-blocking ends keep the handler from waiting on a full pipe and let Drain's read return
    // once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    mReadFd = fds[0];
    mWriteFd = fds[1];
    mpNotifier = new QSocketNotifier(mReadFd, QSocketNotifier::Read);
    connect(mpNotifier, &QSocketNotifier::activated, this, &cSignalPipe::Drain);
    // Set before the handlers go in, so the first signal already finds the pipe.
    gWriteFd = mWriteFd;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
    mbInstalled = true;
    return true;
}

void cSignalPipe::Drain()
{
    unsigned char received[16];
    for (;;) {
        const ssize_t n = ::read(mReadFd, received, sizeof received);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit sigStop(received[i]);
    }
}

} // namespace metaview
