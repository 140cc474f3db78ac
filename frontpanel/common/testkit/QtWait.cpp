/*
 * Alternates looks at the condition with short runs of a local event loop, each ended by a
 * single-shot timer.
 */
#include "QtWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace fptest {

bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds poll)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeout.count()) {
            // Handles what is already pending, so that a result queued at the deadline still
            // counts.
            QCoreApplication::processEvents();
            return done();
        }
        QEventLoop loop;
        QTimer::singleShot(int(poll.count()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace fptest
