#pragma once
// The front panels' one rule for a text in a box that may be too small for
// it at the size its page designed (the Parts give sizes for the unit's
// 72-dpi panel; the same points are larger on a screen of more dpi):
//   1. the largest size, from the designed one down to the readable floor,
//      at which the text fits the box as its widget lays it out;
//   2. when none does, the text wrapped at word boundaries, again at the
//      largest size from the designed one down to the floor that fits;
//   3. only what still does not fit at the floor is elided: the lines that
//      fit are kept and the last of them ends with "...".
// The box is what the widget's style leaves for text inside border and
// padding, so a widget is fitted once it has its size and style. The
// designed font is the widget's font when it is first fitted, and again
// whenever the page has set another font since. GUI thread only.

#include <QRect>
#include <QString>

class QAbstractButton;
class QFont;
class QLabel;
class QPaintDevice;
class QSize;
class QStringList;
class QTabBar;
class QWidget;

// The smallest type a page shows, in pixels. DejaVu Sans, the panels' font,
// keeps 1-pixel stems and a 5-pixel x-height at 10 pixels; below that its
// anti-aliased lower case runs together on the 320 x 240 panels (the 8
// pixels a shrunken title once reached could not be read). A design smaller
// than the floor is kept, never enlarged.
constexpr int kReadablePixels = 10;

// Where the label lays its text out: its contents less its margin and, on
// the sides its alignment names, its indent (half an "x" when it has a frame
// and no indent of its own, as QLabel documents).
QRect LabelTextBox(const QLabel* label);

// Where a push button's style draws its label (icon and text side by
// side): the contents inside border and padding.
QRect ButtonLabelBox(const QAbstractButton* button);

// Shows the plain text in the label by the rule (its word wrap on when the
// rule wraps).
void ShowFitted(QLabel* label, const QString& text);

// Shows the text on the button by the rule; a wrapped text gets its line
// breaks ("&&" shows one "&").
void ShowFitted(QAbstractButton* button, const QString& text);

// Shows our own rich text in the label (word-wrapped), from the font the
// page designed the label in: when it does not fit at its sizes, every size
// in it is scaled down together, none below the floor (or below its own
// size when that is smaller). A word that no line holds at the floor (a
// checksum, a path) is wrapped between any two of its letters (zero-width
// spaces are put in). A rich text must fit at the floor: nothing of it is
// elided.
void ShowFittedRich(QLabel* label, const QString& html);

// As ShowFittedRich, fitted to a label of `size`: the room a layout gives
// the label once its text asks for it, where that differs from its size now.
void ShowFittedRich(QLabel* label, const QString& html, const QSize& size);

// The whole text the rule last showed on the label or button (what it shows
// may be cut short); the widget's own text when the rule never showed one.
QString WholeText(const QWidget* widget);

// The font the page designed the label's or button's text in: what the rule
// fits down from (the widget's own font when the rule never fitted it).
QFont DesignedFont(const QWidget* widget);

// The type size, in pixels, at which the rule would show the widget's whole
// text in a widget of `size` (its own, or the room a page could give it):
// the largest from the designed size down to the floor at which it fits,
// on one line or wrapped; 0 when the rule would have to cut it short.
int FittedPixels(const QWidget* widget, const QSize& size);

// As ShowFitted, and fits the text again whenever the widget's size changes
// (a widget that a layout sizes): a label or a button.
void KeepFitted(QWidget* widget, const QString& text);

// Pins a label's or button's minimum height to one line of its designed
// type (its font now), or to `floorLines` lines of the readable floor's
// type when that is taller, with its border and padding: a layout then
// never sizes the widget by a text the rule has set smaller, which would
// leave that text no room to be set larger again (or to take a second
// line before it is cut).
void HoldDesignedLineHeight(QWidget* widget, int floorLines = 1);

// For texts a page paints itself: the font at the largest size from its
// designed one down to the floor at which every one of the texts fits the
// box on one line; false when none does (the font is then at the floor).
bool FitFontToBox(QFont* font, const QStringList& texts, const QSize& box);

// The size a page paints a text at on a device: the designed font in
// pixels there (a size in points takes the device's resolution, which a
// widget's fonts do not follow when it is painted elsewhere), never below
// the readable floor. What FitFontToBox then fits from: fitted in pixels,
// the text lays out the same on every device.
QFont PaintedFont(const QFont& designed, const QPaintDevice* device);

// The tab bar's titles, each on one line: the largest font size from the
// designed one down to the floor at which the bar holds every tab unsqueezed
// (a squeezed tab shows its title elided).
void FitTabTitles(QTabBar* bar);
