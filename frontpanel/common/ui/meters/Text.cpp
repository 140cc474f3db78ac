/*
 * Draws a text and records its box and font in the object; the painter keeps the font and pen
 * afterwards, so later drawing inherits them.
 */
#include "meters/Text.h"

#include <QPainter>

void Text::Draw(QPainter& painter, int x, int y, int w, int h, const QString& family, int points)
{
    Draw(painter, QRect(x, y, w, h), QFont(family, points), Qt::AlignLeft);
}

void Text::Draw(QPainter& painter, const QRect& box, const QFont& font, int alignment)
{
    miX = box.x(), miY = box.y(), miWidth = box.width(), miHeight = box.height();
    mFont = font;
    painter.setFont(mFont);
    painter.setPen(mForeground);
    painter.drawText(box, alignment, mText);
}
