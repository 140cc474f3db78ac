#include "meters/MeterLevelLineAndLabel.h"

#include "meters/Text.h"

#include <QPainter>

void MeterLevelLineAndLabel::Clear()
{
    mLines.clear();
    mTexts.clear();
}

namespace {

QRect LeftTextBox(const QLine& line)
{
    return QRect(5, line.y1() - 8, 25, 12);
}

QRect RightTextBox(const QLine& line)
{
    return QRect(line.x2() + 5, line.y2() - 8, 25, 12);
}

} // namespace

QRect MeterLevelLineAndLabel::RightTextBand() const
{
    QRect band;
    for (const QLine& line : mLines)
        band = band.united(RightTextBox(line));
    return band;
}

void MeterLevelLineAndLabel::Draw(QPainter& painter, bool rightTexts)
{
    painter.setPen(mLineColour);
    for (const QLine& line : mLines)
        painter.drawLine(line);
    Text label;
    label.mForeground = mLabelColour;
    for (int i = 0; i < mLines.size() && i < mTexts.size(); ++i) {
        const QLine& line = mLines[i];
        label.mText = mTexts[i];
        mLabel = mTexts[i];
        const QRect left = LeftTextBox(line);
        label.Draw(painter, left.x(), left.y(), left.width(), left.height(), QStringLiteral("Helvetica"), 9);
        if (!rightTexts)
            continue;
        const QRect right = RightTextBox(line);
        label.Draw(painter, right.x(), right.y(), right.width(), right.height(), QStringLiteral("Helvetica"), 9);
    }
}
