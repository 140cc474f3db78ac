/*
 * Turns command lines from standard input into page changes and mouse events. ReadAvailable
 * gathers the waiting bytes in mPending and, once a read finds nothing more, cuts off the complete
 * lines and passes them to Execute.
 */
#include "TestInput.h"

#include "MainWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace metaview {

cTestInput::cTestInput(MainWindow* window, QObject* parent) : QObject(parent), mpWindow(window) {}

void cTestInput::Start()
{
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    // Reading until nothing is left would stall the event loop on a blocking descriptor. If the
    // mode cannot be set, no notifier is made and the input stays unread.
    if (flags < 0 || ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) != 0)
        return;
    mpNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(mpNotifier, &QSocketNotifier::activated, this, &cTestInput::ReadAvailable);
}

void cTestInput::ReadAvailable()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) {
            // A descriptor at its end stays readable, so an enabled notifier would fire without
            // pause.
            mpNotifier->setEnabled(false); // end of input
            return;
        }
        if (n < 0)
            break;
        mPending.append(buffer, static_cast<int>(n));
    }
    int end;
    // An unfinished line waits in mPending for the next read: "pa" followed by "ge 2" and a line
    // break still runs as one command.
    while ((end = mPending.indexOf('\n')) >= 0) {
        Execute(QString::fromUtf8(mPending.left(end)));
        mPending.remove(0, end + 1);
    }
}

void cTestInput::Execute(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok1 = false;
    bool ok2 = false;
    if (words.size() == 2 && words[0] == QLatin1String("page")) {
        const int page = words[1].toInt(&ok1);
        if (ok1)
            mpWindow->sltSwitchPage(page);
    } else if (words.size() == 3 && words[0] == QLatin1String("tap")) {
        const int x = words[1].toInt(&ok1);
        const int y = words[2].toInt(&ok2);
        if (ok1 && ok2)
            Tap(x, y);
    }
}

void cTestInput::Tap(int x, int y)
{
    const QPoint windowPoint(x, y);
    // childAt gives null where no child lies under the point; the window then takes the tap
    // itself.
    QWidget* target = mpWindow->childAt(windowPoint);
    if (target == nullptr)
        target = mpWindow;
    const QPoint local = target->mapFrom(mpWindow, windowPoint);
    const QPoint global = mpWindow->mapToGlobal(windowPoint);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the event is handled, so the press is complete before the release is
    // sent, and both events can live on the stack.
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace metaview
