/*
 * Turns page changes, front changes and events named by the program into numbered lines on
 * standard output. Watch hooks the stack's signal and the window's events; these, Note and sltNote
 * all end in Event, which raises the number, writes the picture and the texts, and then prints.
 * The number has to rise first because the file names contain it. The line comes last, so a reader
 * who sees it can already open the files it names.
 */
#include "FpProbe.h"

#include "display/WindowSystem.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>
#include <QStringList>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes the bytes to path through a temporary file beside it; never
// follows a link.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // Lies in the same folder so that the rename stays within one file system. A leftover from an
    // earlier run is removed first, since O_EXCL refuses a name that exists.
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    // A write may take only part of the bytes: if 4 of 10 are written, the next call starts at
    // offset 4 with 6 left. An interrupted call is repeated; another error leaves done short,
    // which counts as failure below.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The close stands first in the condition so that the descriptor is released even after a
    // short write.
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

QByteArray OrDash(const QString& file)
{
    return file.isEmpty() ? QByteArray("-") : QFile::encodeName(file);
}

} // namespace

cFpProbe::cFpProbe(QObject* parent)
    : QObject(parent)
{
    const char* folder = std::getenv(kVariable);
    if (folder == nullptr || folder[0] == '\0')
        return;
    mFolder = QFile::decodeName(folder);
    // The result is not looked at: without a folder the later writes fail and their files are
    // printed as "-".
    QDir().mkpath(mFolder);
}

void cFpProbe::Watch(QWidget* window, QStackedWidget* stack)
{
    // The first stack watched stays; later calls change nothing.
    if (!IsOn() || window == nullptr || stack == nullptr || mpStack != nullptr)
        return;
    mpWindow = window;
    mpStack = stack;
    connect(stack, &QStackedWidget::currentChanged, this, [this] { Note("page"); });
    window->installEventFilter(this);
}

bool cFpProbe::InFront() const
{
    return mpWindow != nullptr && cWindowSystem::GetInstance()->IsInFront(mpWindow);
}

bool cFpProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // One change can bring several of these events. Event stores the new state in mbFront, so
        // the ones that follow find no difference and print nothing.
        if (InFront() != mbFront)
            Note("front");
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPixmap cFpProbe::Picture() const
{
    QWidget* top = mpStack->window();
    QWindow* handle = top->windowHandle();
    if (handle == nullptr || !handle->isExposed() || !top->isVisible() || top->isMinimized())
        return mpStack->grab();
    // The paint the event loop would do next, done now, on the screen.
    top->repaint();
    // grabWindow counts from the corner of the top window, so the stack's own corner is converted
    // to that window's coordinates.
    const QPoint at = mpStack->mapTo(top, QPoint(0, 0));
    return handle->screen()->grabWindow(top->winId(), at.x(), at.y(), mpStack->width(), mpStack->height());
}

QString cFpProbe::WriteGrab()
{
    if (mpStack == nullptr)
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture().save(&buffer, "PNG"))
        return QString();
    const QString path = QStringLiteral("%1/grab-%2.png").arg(mFolder).arg(muSequence);
    return WriteFileAtomically(path, png) ? path : QString();
}

QString cFpProbe::WriteTexts()
{
    QWidget* page = mpStack != nullptr ? mpStack->currentWidget() : nullptr;
    if (page == nullptr)
        return QString();
    QStringList texts;
    // Searches all levels below the page. isVisibleTo leaves out what is hidden within the page
    // but keeps the rest even while the window itself is not shown.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* view = qobject_cast<QAbstractItemView*>(w); view != nullptr && view->model() != nullptr)
            for (int row = 0; row < view->model()->rowCount(); ++row)
                texts << view->model()->index(row, 0).data().toString();
    }
    QByteArray bytes;
    for (QString text : texts)
        bytes += text.replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8() + '\n';
    const QString path = QStringLiteral("%1/texts-%2.txt").arg(mFolder).arg(muSequence);
    return WriteFileAtomically(path, bytes) ? path : QString();
}

void cFpProbe::Note(const char* event)
{
    // The null QString marks an event with files. A note whose text is empty but not null is still
    // a note and takes no picture.
    Event(event != nullptr ? event : "", QString());
}

void cFpProbe::sltNote(const QString& note)
{
    Event("note", note);
}

void cFpProbe::Event(const char* event, const QString& note)
{
    if (!IsOn())
        return;
    ++muSequence;
    // A note only tells what a page was asked; it comes often and costs no
    // grab, so the program keeps its pace with the probe on.
    const bool shot = note.isNull();
    const QString grab = shot ? WriteGrab() : QString();
    const QString texts = shot ? WriteTexts() : QString();
    mbFront = InFront();
    QByteArray line = "FpProbe " + QByteArray::number(muSequence) + ' ' + event +
                      " page=" + QByteArray::number(mpStack != nullptr ? mpStack->currentIndex() : -1) +
                      " front=" + (mbFront ? '1' : '0') + " grab=" + OrDash(grab) + " texts=" + OrDash(texts);
    if (!note.isNull())
        line += " note=" + QString(note).replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8();
    std::printf("%s\n", line.constData());
    // Output to a pipe is buffered in blocks, so without the flush a waiting reader would see the
    // line late.
    std::fflush(stdout);
}
