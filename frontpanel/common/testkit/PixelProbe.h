#pragma once
// Pixel probes on grabbed widgets: tests assert on chosen pixels and runs of
// one colour, never on whole golden images.

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace fptest {

// QWidget::grab() of the widget as a 32-bit ARGB image (one image pixel per
// widget pixel: the tests run without screen scaling).
QImage Grab(QWidget* widget);

// The colour at (x, y); an invalid QColor outside the image.
QColor PixelAt(const QImage& image, int x, int y);

// True when the pixel's red, green and blue parts each lie within
// `tolerance` of the colour's (alpha is not compared: grabs are opaque).
bool IsColour(const QImage& image, int x, int y, const QColor& colour, int tolerance = 0);

// Number of consecutive pixels of that colour in column x, starting at row
// `fromY` and walking by `step` (-1 up, +1 down).
int ColumnRun(const QImage& image, int x, int fromY, int step, const QColor& colour, int tolerance = 0);

// Number of consecutive pixels of that colour in row y, starting at column
// `fromX` and walking by `step`.
int RowRun(const QImage& image, int y, int fromX, int step, const QColor& colour, int tolerance = 0);

// Number of pixels of that colour inside the rectangle.
int CountColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 0);

// "rgb(r, g, b)" of the pixel, for failure messages.
QString Describe(const QImage& image, int x, int y);

} // namespace fptest
