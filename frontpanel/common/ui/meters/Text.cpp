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
    const QVector<QRect> boxes = VerticalBoxes(x, y, w, h, mText.size());
    for (int i = 0; i < mText.size(); ++i)
        painter.drawText(boxes[i], kCentred, QString(mText[i]));
}

QVector<QRect> Text::VerticalBoxes(int x, int y, int w, int h, int count)
{
    const int c = int(1.2 * w);
    const int step = c + h / 15 - 2;
    QVector<QRect> boxes;
    for (int i = 0, top = y; i < count; ++i, top += step)
        boxes.append(QRect(x, top, w, c - top));
    return boxes;
}
