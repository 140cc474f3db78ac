#pragma once
// Font sizes of the widgets, and the measure the styled label and the
// loudness box name (the largest point size at which a text fits a label).
// That measure never goes below 1 point: Qt ignores sizes of 0 and below,
// so a search without that floor would not end for a text that fits at no
// size. Pages show their texts by the panels' rule (TextFit.h), which keeps
// a readable floor.

#include <QFont>
#include <QString>

class QLabel;

constexpr int kSmallestFontPoints = 1;

// Point size of the font (resolved from its pixel size when it was set in
// pixels).
int PointSizeOf(const QFont& font);

// The largest point size, from the label's current font downwards, at which
// the text laid out left-aligned and word-wrapped in the label's rectangle is
// no wider and no taller than the label; 1 when it fits at no size. The label
// is not changed.
int ShrinkFontToFit(const QString& text, const QLabel* label);

// The front panel's text font on the widget: pixel size, anti-aliasing
// preferred, fixed pitch, italic when asked.
void SetPanelFont(QWidget* widget, int pixelSize, bool italic);

// Applies the point size to the widget's font.
void SetFontPoints(QWidget* widget, int points);

// Applies a page's designed point size to the widget's font, never smaller
// than the panels' readable floor (kReadablePixels, TextFit.h) at the
// widget's dpi: a 9-point design is 9 pixels on a 72-dpi screen, and is
// shown at the floor there.
void SetReadablePoints(QWidget* widget, int points);
