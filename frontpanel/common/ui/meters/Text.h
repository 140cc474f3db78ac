#pragma once
// A text in a box: drawn left-aligned, or vertically one character under
// the other (the cluster names).

#include "meters/MeterDraw.h"

#include <QFont>
#include <QRect>
#include <QVector>
#include <QString>

class QPainter;

class Text : public meterDraw
{
public:
    // Keeps the box, sets the font and the foreground pen, and draws the text
    // left-aligned in the box.
    void Draw(QPainter& painter, int x, int y, int w, int h, const QString& family, int points);
    // One character at a time, each centred in the box x, t, w x (c - t) with
    // c = 1.2 w (whole pixels) and t = y for the first character and then
    // c + h / 15 - 2 lower for each next one. The boxes below the line y = c
    // have negative heights and are handed to Qt as they are: that is where
    // the cluster names have always stood.
    void DrawVertical(QPainter& painter, int x, int y, int w, int h, const QFont& font);
    // The boxes DrawVertical hands to Qt for `count` characters.
    static QVector<QRect> VerticalBoxes(int x, int y, int w, int h, int count);

    QFont mFont;
    QString mText;
};
