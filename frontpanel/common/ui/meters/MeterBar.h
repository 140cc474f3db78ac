#pragma once
// The coloured level bar of one channel: the drawing class the design calls
// Meter, named MeterBar so that its header never meets the settings model's
// Meter.h. y is the bar's bottom edge; the level is a row of the 157-row
// scale (row 0 at the top). The colour zones come from the selected scale.

#include "meters/ColorBound.h"
#include "meters/MeterDraw.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>

#include <cstdint>

class QPainter;
class QRect;

class MeterBar : public meterDraw
{
public:
    MeterBar();

    void ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour);
    void ColorBoundaryClear();

    // Zone by zone from the bottom: each zone the level reaches is filled up
    // to its top row, the zone holding the level up to the level's row.
    void Draw(QPainter& painter) const;
    // The selection frame around the bar, in the selection colour.
    void DrawMeterSelection(QPainter& painter) const;
    // A header text in the box x + 2, 30, 18 x 30, in ChannelTextFont.
    void DrawChannelText(QPainter& painter, const QString& text, const QColor& colour, int alignment) const;
    // "Serif", normal weight, 10 points, or the largest smaller size at which
    // the text leaves a 2-pixel gap to the end of its box: a route label such
    // as "LFE" would otherwise run into the next meter's header, whose box
    // starts where this one ends on the tightest meter layouts.
    const QFont& ChannelTextFont(const QString& text) const;
    // The Dolby mark: the box in the colour, then the two halves in white.
    void DrawDolbyRoute(QPainter& painter, const QRect& box, const QPainterPath* left, const QPainterPath* right,
                        const QColor& colour) const;

    // Selection colour: blue while soloed, white otherwise.
    void SetSelectionBlue(bool blue) { mbSelectionBlue = blue; }
    bool IsSelectionBlue() const { return mbSelectionBlue; }
    const QColor& SelectionColour() const { return mbSelectionBlue ? mBlue : mWhite; }

    float mfLevelRow = 156.0f;
    float mfSelectionLineWidth = 1.0f;
    bool mbHighlight = false;
    bool mbSolo = false;
    uint16_t muRows = 157;
    ColorBoundList mZones;

private:
    QColor mWhite;
    QColor mBlue;
    bool mbSelectionBlue = false;
    // The header font is fitted once per text, not on every repaint.
    mutable QString msFittedText;
    mutable QFont mFittedFont;
    mutable bool mbFitted = false;
};
