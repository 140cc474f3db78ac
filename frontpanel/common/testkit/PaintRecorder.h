#pragma once
// A paint device that keeps what is drawn on it instead of pixels: every
// text as the ink box of its glyphs with its font and pen colour, and every
// filled rectangle. Tests compare where things were drawn (a text covering
// another, a text over a bar) from the drawing calls themselves, measured
// with the same font metrics the painter laid the texts out with.

#include <QColor>
#include <QFont>
#include <QPaintDevice>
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
    const std::vector<QRectF>& Fills() const;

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
