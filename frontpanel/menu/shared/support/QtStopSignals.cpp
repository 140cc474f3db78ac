/*
 * Turns SIGINT and SIGTERM into a Qt signal through a pipe kept at file level, since a signal
 * handler is given no object to work on.
 */
#include "QtStopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the GUI thread.
int gPipe[2] = {-1, -1};

} // namespace

cQtStopSignals::cQtStopSignals(QObject* parent) : QObject(parent) {}

cQtStopSignals::~cQtStopSignals()
{
    // The default actions return first, so the handler can no longer run once the pipe is closed.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    mpNotifier.reset();
    for (int& fd : gPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void cQtStopSignals::Handler(int signalNumber)
{
    // write may change errno, which the interrupted code may be about to test.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    ssize_t unused = write(gPipe[1], &byte, 1);
    (void)unused;
    errno = savedErrno;
}

bool cQtStopSignals::Install()
{
    // Non-blocking ends keep a full pipe from hanging the handler and let the draining loop stop.
    // A repeated call reuses the open pipe.
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (mpNotifier == nullptr) {
        mpNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
        connect(mpNotifier.get(), &QSocketNotifier::activated, this, &cQtStopSignals::sltReadPipe);
    }
    struct sigaction action {};
    action.sa_handler = &cQtStopSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

void cQtStopSignals::sltReadPipe()
{
    unsigned char byte = 0;
    while (read(gPipe[0], &byte, 1) == 1)
        emit sigStop(byte);
}
