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
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class QStringList;

// How a meter widget sets its meters' header texts, decided for all of them
// at once so that neighbours agree: the font, the width of each text's box,
// and whether the texts stand in two rows because one row has no room for
// them (the meters from the left alternating up and down: row is 0 for the
// upper, 1 for the lower).
struct MeterHeader_s
{
    QFont font;
    int width;
    bool twoRows;
    int row;
};

// The designed header: "Serif", normal weight, 10 points, in 18 x 30 boxes
// from x + 2, one row.
MeterHeader_s DesignedMeterHeader();

// The header for the texts over columns of that width: one row when every
// text fits a box of the column less a 2-pixel gap, with another 2 pixels to
// spare, in readable type; otherwise two rows, where a box may take two
// columns less the gap (the meters beside it stand in the other row); in
// both, the designed font at the largest size that fits (TextFit.h).
MeterHeader_s LayOutMeterHeader(const QStringList& texts, int columnWidth);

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
    // A header text in its box (ChannelTextBox), in ChannelTextFont.
    void DrawChannelText(QPainter& painter, const QString& text, const QColor& colour, int alignment) const;
    // Where a header text is drawn, by the header layout: from x + 2, 30,
    // the layout's width x 30 on one row; on two rows half that height in
    // the header's row, centred where the one-row box would be.
    QRect ChannelTextBox() const;
    // The header layout's font (every header of a widget has the same).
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
    // The header layout, set by the meter widget before it draws.
    MeterHeader_s mHeader = DesignedMeterHeader();

private:
    QColor mWhite;
    QColor mBlue;
    bool mbSelectionBlue = false;
};
