#pragma once
// The scale lines across the meter area with their mark texts at both ends.

#include "meters/MeterDraw.h"

#include <QBrush>
#include <QColor>
#include <QLine>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

class MeterLevelLineAndLabel : public meterDraw
{
public:
    void AddLine(const QLine& line) { mLines.append(line); }
    void AddText(const QString& text) { mTexts.append(text); }
    void Clear();
    // Every line in the line colour, then line i's text ("Helvetica" 9 points,
    // label colour) left of the area at 5, y1 - 8 and, with `rightTexts`,
    // again after the line's end at x2 + 5, y2 - 8 (25 x 12 boxes).
    void Draw(QPainter& painter, bool rightTexts = true);
    // The strip the texts after the lines' ends stand in: the union of their
    // boxes (empty without lines).
    QRect RightTextBand() const;

    QString mLabel;
    QBrush mBrush;
    QColor mLineColour;
    QColor mLabelColour;
    float mfLabelRow = 0.0f;
    QVector<QLine> mLines;
    QVector<QString> mTexts;
};
