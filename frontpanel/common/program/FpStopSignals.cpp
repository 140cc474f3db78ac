/*
 * Carries a signal from its handler into the Qt loop through a non-blocking pipe. Install makes
 * the pipe, publishes its write end in gWriteFd and only then replaces the two actions.
 * OnStopSignal writes the signal's number as one byte, and ReadPipe, called by the notifier, emits
 * sigStop for each byte it finds. A gWriteFd of 0 or more also marks the signals as taken.
 */
#include "FpStopSignals.h"

#include "StopDeadline.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kStopSignals[2] = {SIGINT, SIGTERM};

// The write end the handler uses; -1 while no instance holds the signals.
volatile sig_atomic_t gWriteFd = -1;

extern "C" void OnStopSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    // A loop that never reads the pipe still ends the program in time.
    ArmStopDeadline();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int fd = gWriteFd;
    if (fd >= 0)
        (void)!::write(fd, &byte, 1); // a full pipe already holds a stop
    errno = saved;
}

} // namespace

cFpStopSignals::cFpStopSignals(QObject* parent)
    : QObject(parent)
{
}

cFpStopSignals::~cFpStopSignals()
{
    if (mbInstalled) {
        // Restored before the pipe closes, so that the handler cannot write to a closed or reused
        // descriptor.
        for (int i = 0; i < 2 && !mbIgnoring; ++i)
            ::sigaction(kStopSignals[i], &mPrevious[i], nullptr);
        gWriteFd = -1;
    }
    ClosePipe();
}

void cFpStopSignals::ClosePipe()
{
    mpNotifier.reset();
    for (int* fd : {&mReadFd, &mWriteFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool cFpStopSignals::Install()
{
    if (mbInstalled)
        return true;
    if (gWriteFd >= 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    mReadFd = fds[0];
    mWriteFd = fds[1];
    gWriteFd = mWriteFd;

    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        if (::sigaction(kStopSignals[i], &action, &mPrevious[i]) != 0) {
            // If SIGTERM is refused (i = 1), SIGINT's old action (j = 0) goes back.
            for (int j = 0; j < i; ++j)
                ::sigaction(kStopSignals[j], &mPrevious[j], nullptr);
            gWriteFd = -1;
            ClosePipe();
            return false;
        }
    }
    mpNotifier = std::make_unique<QSocketNotifier>(mReadFd, QSocketNotifier::Read);
    connect(mpNotifier.get(), &QSocketNotifier::activated, this, &cFpStopSignals::ReadPipe);
    mbInstalled = true;
    return true;
}

void cFpStopSignals::IgnoreFromNowOn()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signalNumber : kStopSignals)
        (void)::sigaction(signalNumber, &ignore, nullptr);
    mbIgnoring = true;
}

void cFpStopSignals::ReadPipe()
{
    unsigned char received[16];
    // Reads until the pipe is empty, when the non-blocking read returns -1.
    for (;;) {
        const ssize_t n = ::read(mReadFd, received, sizeof received);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit sigStop(received[i]);
    }
}
