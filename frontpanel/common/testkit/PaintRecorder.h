#pragma once
// A paint device that keeps what is drawn on it instead of pixels: every
// text as the ink box of its glyphs with its font, size and pen colour and
// the clip it was drawn under (the painter's own and, in a widget's
// render, the area of the widget being painted), and every shape (a filled area, a line or
// outline as the area its pen covers, a picture) with its colour, each in
// device pixels and numbered in the order they were drawn. Tests compare
// where things were drawn (a text covering another, a text over a bar, a
// text cut by its box) from the drawing calls themselves, measured with the
// same font metrics the painter laid the texts out with.

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace fptest {

struct DrawnText
{
    QString text;
    QFont font;
    QColor colour; // the pen's
    QRectF ink;    // its glyphs' extent, leading and trailing blanks left out
    double pixels = 0; // the type's size on the device (em, in pixels)
    bool clipped = false;
    QRectF clip; // the part of its ink the painter let show, when clipped
    int order = 0;
};

struct DrawnShape
{
    enum class Kind { Fill, Stroke, Picture };
    Kind kind = Kind::Fill;
    QPainterPath area; // what it covers on the device
    QColor colour;     // a fill's brush or a stroke's pen (a gradient's first stop)
    int order = 0;
};

class cPaintRecorder : public QPaintDevice
{
public:
    // A device of that size and resolution (take a widget's logical dpi to
    // lay texts out as on the widget).
    cPaintRecorder(QSize size, int dpiX, int dpiY);
    ~cPaintRecorder() override;

    QPaintEngine* paintEngine() const override;

    const std::vector<DrawnText>& Texts() const;
    // The filled rectangles.
    const std::vector<QRectF>& Fills() const;
    // Everything but texts.
    const std::vector<DrawnShape>& Shapes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize mSize;
    int miDpiX;
    int miDpiY;
    std::unique_ptr<Engine> mEngine;
};

} // namespace fptest
