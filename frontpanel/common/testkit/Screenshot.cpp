/*
 * Writes images as PNG files; the widget overload grabs and passes on to the image overload.
 */
#include "Screenshot.h"

#include "PixelProbe.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace fptest {

QString SaveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("UNIT_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(file, "PNG") ? file : QString();
}

QString SaveScreenshot(QWidget* widget, const QString& name)
{
    // Looked at before Grab, so that a run without the variable does not render the widget for
    // nothing.
    if (qEnvironmentVariableIsEmpty("UNIT_SCREENSHOT_DIR"))
        return QString();
    return SaveScreenshot(Grab(widget), name);
}

} // namespace fptest
