/*
 * Each setter copies the widget's font, changes the size and sets it back, so family and weight
 * survive. The measuring functions work on copies and leave the widget alone.
 */
#include "widgets/FontFit.h"

#include "widgets/TextFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>

int PointSizeOf(const QFont& font)
{
    const int points = font.pointSize();
    return points > 0 ? points : QFontInfo(font).pointSize();
}

// Steps down one point at a time and stops at the first size that fits. Size 1 is returned without
// being measured, which ends the search for a text that fits nowhere.
int ShrinkFontToFit(const QString& text, const QLabel* label)
{
    QFont font = label->font();
    int points = std::max(PointSizeOf(font), kSmallestFontPoints);
    for (; points > kSmallestFontPoints; --points) {
        font.setPointSize(points);
        const QRect needed =
            QFontMetrics(font).boundingRect(label->rect(), Qt::AlignLeft | Qt::TextWordWrap, text);
        if (needed.width() <= label->width() && needed.height() <= label->height())
            break;
    }
    return points;
}

void SetPanelFont(QWidget* widget, int pixelSize, bool italic)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setFixedPitch(true);
    if (italic)
        font.setItalic(true);
    widget->setFont(font);
}

void SetFontPoints(QWidget* widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(std::max(points, kSmallestFontPoints));
    widget->setFont(font);
}

void SetReadablePoints(QWidget* widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(std::max(points, kSmallestFontPoints));
    // 9 points at 96 dpi make 12 pixels. When the result is under the floor, the pixel size
    // replaces the point size just set.
    if (std::lround(points * widget->logicalDpiY() / 72.0) < kReadablePixels)
        font.setPixelSize(kReadablePixels);
    widget->setFont(font);
}
