/*
 * Copies the files of one folder, without its subfolders; a file already in the target stays as it
 * was.
 */
#include "PanelImages.h"

#include <QDir>
#include <QFile>

namespace fptest {

void CopyPanelImages(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& file : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file);
}

} // namespace fptest
