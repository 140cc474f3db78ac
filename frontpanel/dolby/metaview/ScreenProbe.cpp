/*
 * Records the state of the screen as numbered files and a printed line for each event. Note raises
 * the sequence number, writes the picture and the texts under it, and prints the line last, so a
 * reader who sees the line can already open the files it names. The event filter on the window
 * calls Note itself when the front state changes. With no folder set, the filter is not installed
 * and Note returns at once.
 */
#include "ScreenProbe.h"

#include "display/WindowSystem.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBuffer>
#include <QByteArray>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace metaview {

namespace {

// Writes the bytes to path through a temporary file beside it.
bool WriteFileAtomically(const QByteArray& path, const QByteArray& bytes)
{
    // The temporary file lies in the target's folder because a rename replaces a file in one step
    // only within one file system.
    const QByteArray temporary = path + ".tmp";
    // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from done. An error ends it
        // early, and the short count then fails the check below.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    // close stands first in the condition so that the descriptor is closed even after a short
    // write.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace

cScreenProbe::cScreenProbe(QWidget* window, QStackedWidget* stack, QObject* parent)
    : QObject(parent), mpWindow(window), mpStack(stack)
{
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr || folder[0] == '\0')
        return;
    msFolder = QString::fromLocal8Bit(folder);
    mpWindow->installEventFilter(this);
}

bool cScreenProbe::InFront() const
{
    return cWindowSystem::GetInstance()->IsInFront(mpWindow);
}

bool cScreenProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // One change can bring several of these events. Note stores the new state in mbFront, so
        // the later ones compare equal and add no line.
        if (InFront() != mbFront)
            Note("front");
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QString cScreenProbe::WriteGrab()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!mpStack->grab().save(&buffer, "PNG"))
        return QString();
    const QString path = QStringLiteral("%1/grab-%2.png").arg(msFolder).arg(muSequence);
    return WriteFileAtomically(path.toLocal8Bit(), png) ? path : QString();
}

QString cScreenProbe::WriteTexts()
{
    QStringList texts;
    QWidget* page = mpStack->currentWidget();
    if (page != nullptr) {
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Visibility is judged relative to the page, so its texts are still collected while
            // the window itself is hidden.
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
    }
    QByteArray bytes;
    // The loop takes each text by value because replace changes it in place.
    for (QString text : texts)
        bytes += text.replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8() + '\n';
    const QString path = QStringLiteral("%1/texts-%2.txt").arg(msFolder).arg(muSequence);
    return WriteFileAtomically(path.toLocal8Bit(), bytes) ? path : QString();
}

void cScreenProbe::Note(const char* event)
{
    if (!IsActive())
        return;
    // Raised before the two writes, which both build their file names from it; the first event
    // gets number 1.
    ++muSequence;
    const QString grab = WriteGrab();
    const QString texts = WriteTexts();
    mbFront = InFront();
    std::printf("FpProbe %u %s page=%d front=%d grab=%s texts=%s\n", muSequence, event != nullptr ? event : "",
                mpStack->currentIndex(), mbFront ? 1 : 0, grab.isEmpty() ? "-" : grab.toLocal8Bit().constData(),
                texts.isEmpty() ? "-" : texts.toLocal8Bit().constData());
    // Output to a pipe or file is buffered, so without the flush a waiting reader would see the
    // line late.
    std::fflush(stdout);
}

} // namespace metaview
