#pragma once
// A fixed-position panel: the base of the loudness, scale-preview and Dolby
// grid drawing areas. Built with the fill flag it shows a solid background;
// without it nothing is erased between paints, which the incremental bars
// rely on.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

class Area : public QWidget
{
public:
    Area(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
         QWidget* parent = nullptr);
};
