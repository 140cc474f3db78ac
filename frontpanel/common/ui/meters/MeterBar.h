#pragma once
// The coloured level bar of one channel: the drawing class the design calls
// Meter, named MeterBar so that its header never meets the settings model's
// Meter.h. y is the bar's bottom edge; the level is a row of the 157-row
// scale (row 0 at the top). The colour zones come from the selected scale.

#include "meters/ColorBound.h"
#include "meters/MeterDraw.h"

#include <QColor>

#include <cstdint>

class QPainter;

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
};
