/*
 * Records page changes as PNG files and messages. The constructor reads the folder from the
 * environment, and Attach creates the publisher and starts following the stack only if a folder
 * was given. A page change then numbers the event, saves a grab and publishes its path; a note
 * publishes text with the current page. Both slots use the publisher pointer as the sign that
 * Attach has taken effect.
 */
#include "PageProbe.h"

#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ZmqQtPublisher.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QStackedWidget>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Temporary file beside the target, then rename; never follows a link.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = path.toLocal8Bit();
    const QByteArray temporary = target + ".new";
    // O_EXCL below refuses an existing name, so a leftover temporary file has to go first.
    unlink(temporary.constData());
    const int fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    // write may take only part of the data: if 4096 of 10000 bytes went out, the next round sends
    // the remaining 5904.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    close(fd);
    if (done != bytes.size() || rename(temporary.constData(), target.constData()) != 0) {
        unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace

cPageProbe::cPageProbe(QObject* parent)
    : QObject(parent)
{
    // An unset variable and an empty one both leave mFolder empty, which keeps the probe off.
    const char* folder = std::getenv(kEnvironment);
    if (folder != nullptr)
        mFolder = QString::fromLocal8Bit(folder);
}

cPageProbe::~cPageProbe() = default;

void cPageProbe::Attach(QStackedWidget* stack, const char* endpointName)
{
    if (!IsOn() || stack == nullptr)
        return;
    mpStack = stack;
    mpPublisher = std::make_unique<cZmqQtPublisher>();
    mpPublisher->InitSocket(endpointName);
    connect(stack, &QStackedWidget::currentChanged, this, &cPageProbe::sltPageChanged);
}

QString cPageProbe::SaveGrab(int index)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!mpStack->grab().toImage().save(&buffer, "PNG"))
        return QString();
    // Event 7 on page 3 gives "<folder>/0007-page03.png", so names sort in event order up to 9999.
    const QString path = QStringLiteral("%1/%2-page%3.png")
                             .arg(mFolder)
                             .arg(miSeq, 4, 10, QLatin1Char('0'))
                             .arg(index, 2, 10, QLatin1Char('0'));
    return WriteFile(path, png) ? path : QString();
}

void cPageProbe::sltPageChanged(int index)
{
    if (mpPublisher == nullptr)
        return;
    ++miSeq;
    // The file is complete before the message goes out; a failed grab is still announced, with an
    // empty "Grab".
    const QString grab = SaveGrab(index);
    cFpJsonWriter doc;
    doc.Int("Page", index).Int("Seq", miSeq).Text("Grab", grab.toStdString());
    mpPublisher->sltZmqPublish(mqnames::kTopicPageShown, doc.Finish().c_str());
}

void cPageProbe::sltNote(const QString& note)
{
    if (mpPublisher == nullptr)
        return;
    cFpJsonWriter doc;
    doc.Int("Page", mpStack->currentIndex()).Text("Note", note.toStdString());
    mpPublisher->sltZmqPublish(mqnames::kTopicPageNote, doc.Finish().c_str());
}
