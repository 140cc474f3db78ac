#include "meters/Text.h"

#include <QPainter>

#include <algorithm>

namespace {

// Qt::AlignHCenter | Qt::AlignVCenter.
constexpr int kCentred = 132;

} // namespace

void Text::Draw(QPainter& painter, int x, int y, int w, int h, const QString& family, int points)
{
    miX = x, miY = y, miWidth = w, miHeight = h;
    mFont = QFont(family, points);
    painter.setFont(mFont);
    painter.setPen(mForeground);
    painter.drawText(QRect(x, y, w, h), Qt::AlignLeft, mText);
}

void Text::DrawVertical(QPainter& painter, int x, int y, int w, int h, const QFont& font)
{
    miX = x, miY = y, miWidth = w, miHeight = std::max(w, h);
    mFont = font;
    painter.setFont(font);
    const int c = int(1.2 * w);
    const int step = c + h / 15 - 2;
    int top = y;
    for (const QChar ch : mText) {
        painter.drawText(QRect(x, top, w, c - top), kCentred, QString(ch));
        top += step;
    }
}
