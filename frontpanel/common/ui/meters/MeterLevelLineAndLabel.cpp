#include "meters/MeterLevelLineAndLabel.h"

#include "meters/Text.h"

#include <QPainter>

void MeterLevelLineAndLabel::Clear()
{
    mLines.clear();
    mTexts.clear();
}

void MeterLevelLineAndLabel::Draw(QPainter& painter)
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
        label.Draw(painter, 5, line.y1() - 8, 25, 12, QStringLiteral("Helvetica"), 9);
        label.Draw(painter, line.x2() + 5, line.y2() - 8, 25, 12, QStringLiteral("Helvetica"), 9);
    }
}
