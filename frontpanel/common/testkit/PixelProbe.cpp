/*
 * Reads single pixels, runs and counts of one colour from a grabbed widget. The run and count
 * probes all go through IsColour, which is false outside the image, so a run ends at the edge at
 * the latest.
 */
#include "PixelProbe.h"

#include <QWidget>

#include <cstdlib>

namespace fptest {

QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor PixelAt(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return QColor();
    return QColor::fromRgba(image.pixel(x, y));
}

bool IsColour(const QImage& image, int x, int y, const QColor& colour, int tolerance)
{
    if (!image.valid(x, y))
        return false;
    const QRgb p = image.pixel(x, y);
    return std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
           std::abs(qBlue(p) - colour.blue()) <= tolerance;
}

// `step` must not be 0, or a matching pixel would be tested forever. With rows 5 to 9 matching,
// fromY 7 and step -1 count rows 7, 6 and 5 and return 3.
int ColumnRun(const QImage& image, int x, int fromY, int step, const QColor& colour, int tolerance)
{
    int run = 0;
    for (int y = fromY; IsColour(image, x, y, colour, tolerance); y += step)
        ++run;
    return run;
}

int RowRun(const QImage& image, int y, int fromX, int step, const QColor& colour, int tolerance)
{
    int run = 0;
    for (int x = fromX; IsColour(image, x, y, colour, tolerance); x += step)
        ++run;
    return run;
}

int CountColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=; an empty
    // rectangle counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsColour(image, x, y, colour, tolerance))
                ++count;
        }
    }
    return count;
}

QString Describe(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return QStringLiteral("(outside %1x%2)").arg(image.width()).arg(image.height());
    const QRgb p = image.pixel(x, y);
    return QStringLiteral("rgb(%1, %2, %3) at %4,%5").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(x).arg(y);
}

} // namespace fptest
