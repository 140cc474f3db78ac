#pragma once
// The scale lines across the meter area with their mark texts at both ends.

#include "meters/MeterDraw.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLine>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QPaintDevice;

class MeterLevelLineAndLabel : public meterDraw
{
public:
    void AddLine(const QLine& line)
    {
        mLines.append(line);
        mFontDpi = 0;
    }
    void AddText(const QString& text)
    {
        mTexts.append(text);
        mFontDpi = 0;
    }
    void Clear();
    // Every line in the line colour, left out where it would cross one of
    // `keepClear` (what other texts need), then line i's text in LabelFont
    // and the label colour, centred on the line's height: left-aligned in
    // the box from x = 2 to a pixel before the line's start and, with
    // `rightTexts`, again from 4 pixels after the line's end (29 pixels wide).
    void Draw(QPainter& painter, bool rightTexts = true, const QVector<QRectF>& keepClear = {});
    // The strip the texts after the lines' ends stand in: the union of their
    // boxes (empty without lines).
    QRect RightTextBand() const;
    // The texts' font on that device: "Helvetica" 9 points, not below the
    // readable floor, at the largest size at which every text fits both of
    // its boxes (TextFit.h). Fitted once per resolution and set of lines
    // and texts, not on every paint of the meter.
    QFont LabelFont(const QPaintDevice* device) const;

    QString mLabel;
    QBrush mBrush;
    QColor mLineColour;
    QColor mLabelColour;
    float mfLabelRow = 0.0f;
    QVector<QLine> mLines;
    QVector<QString> mTexts;
    mutable QFont mFont;     // LabelFont's last result
    mutable int mFontDpi = 0; // the resolution it was fitted at, 0 none
};
