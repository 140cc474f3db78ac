#pragma once
// A text in a box, in the foreground colour.

#include "meters/MeterDraw.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

class Text : public meterDraw
{
public:
    // Keeps the box, sets the font and the foreground pen, and draws the text
    // left-aligned in the box.
    void Draw(QPainter& painter, int x, int y, int w, int h, const QString& family, int points);
    // The same with the font and alignment given (Qt::Alignment flags).
    void Draw(QPainter& painter, const QRect& box, const QFont& font, int alignment);

    QFont mFont;
    QString mText;
};
