#pragma once
// Fitting a text to a label by its font size. Sizes never go below 1 point:
// Qt ignores sizes of 0 and below, so a search without that floor would not
// end for a text that fits at no size.

#include <QFont>
#include <QString>

class QLabel;

constexpr int kSmallestFontPoints = 1;

// The smallest type a page shows, in pixels. DejaVu Sans, the panels' font,
// keeps 1-pixel stems and a 5-pixel x-height at 10 pixels; below that its
// anti-aliased lower case runs together on the 320 x 240 panels (the 8
// pixels a shrunken title once reached could not be read).
constexpr int kReadablePixels = 10;

// Point size of the font (resolved from its pixel size when it was set in
// pixels).
int PointSizeOf(const QFont& font);

// The largest point size, from the label's current font downwards, at which
// the text laid out left-aligned and word-wrapped in the label's rectangle is
// no wider and no taller than the label; 1 when it fits at no size. The label
// is not changed.
int ShrinkFontToFit(const QString& text, const QLabel* label);

// The largest point size, at most maxPoints, at which the text on one line
// is no wider than width; 1 when it fits at no size.
int PointsToFitWidth(const QString& text, const QFont& font, int maxPoints, int width);

// The front panel's text font on the widget: pixel size, anti-aliasing
// preferred, fixed pitch, italic when asked.
void SetPanelFont(QWidget* widget, int pixelSize, bool italic);

// Applies the point size to the widget's font.
void SetFontPoints(QWidget* widget, int points);
