#pragma once
// The loudness pages' tests: configurations as the hardware manager's
// subscriber hands them over, the exact request documents, and what a
// person sees of a page (the window's screen pixels, which keep whatever
// the incremental bar left there, not a fresh render).

#include "LoudnessRecords.h"

#include "JsonHelpers.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

namespace loudtest {

using Doc = std::vector<std::string>;

// The colours of the loudness bar's rows: below, inside and above the range
// around the target (the picture's default boundaries).
inline const QColor kBlue(51, 102, 255);
inline const QColor kGreen(72, 130, 14);
inline const QColor kOrange(255, 101, 0);

inline LoudnessConfig_t Config(const char* standard, const char* alarm, const char* mode, const char* window,
                               int tolerance, int reference, uint8_t originFromFp = 0)
{
    LoudnessConfig_t c{};
    jsonhelpers::CopyText(c.LoudnessStandard, standard);
    jsonhelpers::CopyText(c.Alarm, alarm);
    jsonhelpers::CopyText(c.Mode, mode);
    jsonhelpers::CopyText(c.LoudnessWindow, window);
    c.AlarmTolerance = tolerance;
    c.ReferenceLevel = reference;
    c.OriginFromFp = originFromFp;
    return c;
}

inline Doc Command(const std::string& command)
{
    return {"FpLoudnessCmd", "{\"Command\":\"" + command + "\"}"};
}

inline Doc Cluster(int id)
{
    return {"FpSetLoudnessCluster", "{\"ClusterId\":" + std::to_string(id) + "}"};
}

// Paints what is pending and returns the window's pixels as on the screen.
inline QImage Screen(QWidget* widget)
{
    QWidget* top = widget->window();
    top->repaint();
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The front panels' drawn images (the transport icons) under the test's run
// root, where the pages look for them.
inline void InstallImages(const std::string& imageFolderUnderRoot)
{
    const QString from = QStringLiteral(FP_IMAGE_ROOT "/home/tamsk/mainboard/app/bin/Images");
    const QString to = QString::fromStdString(imageFolderUnderRoot);
    QDir().mkpath(to);
    for (const QString& file : QDir(from).entryList(QDir::Files))
        QFile::copy(from + "/" + file, to + "/" + file);
}

} // namespace loudtest
