/*
 * Turns lines from standard input into page changes and mouse clicks on the window. The notifier
 * set up by Start calls ReadInput, which gathers bytes in mPending and hands each complete line to
 * Command. The events are sent synchronously, so a tap has been handled before the next line is
 * looked at.
 */
#include "FpTestInput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

cFpTestInput::cFpTestInput(QWidget* window, std::function<void(int)> selectPage, QObject* parent)
    : QObject(parent)
    , mpWindow(window)
    , mSelectPage(std::move(selectPage))
{
}

cFpTestInput::~cFpTestInput() = default;

bool cFpTestInput::Requested()
{
    const char* value = std::getenv("UNIT_FP_INPUT");
    return value != nullptr && std::string(value) == "1";
}

void cFpTestInput::Start()
{
    mpNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(mpNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadInput(); });
}

void cFpTestInput::ReadInput()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return; // the notifier tells again
    if (n <= 0) {
        // At end of input the descriptor stays readable, so an enabled notifier would fire again
        // and again.
        mpNotifier->setEnabled(false); // end of input: nothing more to read
        return;
    }
    mPending.append(buffer, size_t(n));
    if (mPending.size() > kMaxPending && mPending.find('\n') == std::string::npos)
        mPending.clear(); // a line that never ends is no command
    // A read can end inside a line: "pa" stays in mPending until "ge 1" and its newline arrive.
    for (size_t end = mPending.find('\n'); end != std::string::npos; end = mPending.find('\n')) {
        Command(mPending.substr(0, end));
        mPending.erase(0, end + 1);
    }
}

void cFpTestInput::Command(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "page") {
        int page = -1;
        // A missing or non-numeric page fails the extraction, and nothing is selected.
        if (in >> page && mSelectPage)
            mSelectPage(page);
    } else if (verb == "tap") {
        int x = 0;
        int y = 0;
        if (!(in >> x >> y))
            return;
        QWidget* target = mpWindow->childAt(x, y);
        if (target == nullptr)
            target = mpWindow;
        // The event needs the target's own coordinates: for a child at (10, 50), a tap at 15 60
        // becomes (5, 10).
        const QPoint local = target->mapFrom(mpWindow, QPoint(x, y));
        const QPoint global = target->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
}
