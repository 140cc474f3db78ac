/*
 * Carries SIGINT and SIGTERM from the handler to the event loop over a non-blocking pipe. Install
 * stores the write end in gWriteFd before it sets the handlers, and the destructor puts the
 * default actions back before it closes the pipe, so a late signal does not write to a closed
 * descriptor.
 */
#include "SignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t gWriteFd = -1;

extern "C" void OnSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (gWriteFd >= 0)
        (void)::write(gWriteFd, &number, 1);
    errno = saved;
}

} // namespace

cSignalPipe::cSignalPipe(QObject* parent)
    : QObject(parent)
{
}

cSignalPipe::~cSignalPipe()
{
    if (mFds[1] >= 0) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        gWriteFd = -1;
    }
    mpNotifier.reset();
    for (int& fd : mFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool cSignalPipe::Install()
{
    if (mFds[0] < 0 && ::pipe2(mFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    gWriteFd = mFds[1];
    mpNotifier = std::make_unique<QSocketNotifier>(mFds[0], QSocketNotifier::Read);
    connect(mpNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadSignals(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void cSignalPipe::ReadSignals()
{
    unsigned char number = 0;
    // Two pending signals give two emissions; on the empty pipe read() returns -1 and ends the
    // loop.
    while (::read(mFds[0], &number, 1) == 1)
        emit sigSignal(number);
}
