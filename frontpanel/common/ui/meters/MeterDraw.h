#pragma once
// The base of the meter drawing classes: a box and two colours. These are
// plain classes (no Qt objects, no virtual operations) that draw with a
// QPainter the caller hands in, in widget pixels with y growing downwards.

#include <QColor>

class meterDraw
{
public:
    int miX = 0;
    int miY = 0;
    int miWidth = 0;
    int miHeight = 0;
    QColor mForeground; // both start invalid
    QColor mBackground;
};
