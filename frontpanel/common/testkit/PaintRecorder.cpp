/*
 * Records painter calls as geometry by giving the device a paint engine of its own. QPainter hands
 * that engine paths, rectangles, lines, pixmaps and text items in logical coordinates; the engine
 * maps them to device pixels, works out the clip and appends them to its lists. Nearly all shapes
 * pass through Draw, which splits them into fill and stroke, and then Add, while pictures go
 * straight to Add. Texts and shapes draw their order numbers from one counter, so the two lists
 * can be compared.
 */
#include "PaintRecorder.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>
#include <QTextItem>

#include <algorithm>
#include <climits>
#include <cmath>

namespace fptest {

namespace {

QColor BrushColour(const QBrush& brush)
{
    if (const QGradient* gradient = brush.gradient())
        return gradient->stops().isEmpty() ? QColor() : gradient->stops().first().second;
    return brush.color();
}

} // namespace

class cPaintRecorder::Engine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating transforms or brushes itself, so calls
    // arrive untransformed and the mapping has to be done here.
    explicit Engine(const cPaintRecorder* device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , mpDevice(device)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is cached: each drawing call reads pen, brush, clip and transform from the painter
    // at that moment.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        QPainterPath area;
        area.addRect(r);
        Add(DrawnShape::Kind::Picture, area, QColor());
    }
    void drawPath(const QPainterPath& path) override { Draw(path, true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        QPainterPath path;
        path.addPolygon(polygon);
        // Closing adds the edge from the last point back to the first, so the outline covers it
        // too; a polyline stays open and is never filled.
        if (mode != PolylineMode)
            path.closeSubpath();
        Draw(path, mode != PolylineMode);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> exact(points, points + count);
        drawPolygon(exact.data(), count, mode);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // One shape per line, so each has its own area and order number.
        for (int i = 0; i < count; ++i) {
            QPainterPath path(lines[i].p1());
            path.lineTo(lines[i].p2());
            Draw(path, false);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawEllipse(const QRectF& r) override
    {
        QPainterPath path;
        path.addEllipse(r);
        Draw(path, true);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        const QTransform& t = painter()->deviceTransform();
        for (int i = 0; i < count; ++i) {
            // This list keeps the upright box of the mapped rectangle, without the clip; the shape
            // that Draw adds for the same rectangle is clipped.
            if (painter()->brush().style() != Qt::NoBrush)
                mFills.push_back(t.mapRect(rects[i]));
            QPainterPath path;
            path.addRect(rects[i]);
            Draw(path, true);
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawTextItem(const QPointF& baseline, const QTextItem& item) override
    {
        const QString text = item.text();
        const QString trimmed = text.trimmed();
        // Besides skipping blank texts, this guarantees a visible character, without which the
        // search for the first one would run past the end.
        if (trimmed.isEmpty())
            return;
        const QFontMetricsF metrics(item.font(), mpDevice);
        // Blanks draw nothing: the ink starts at the first visible glyph.
        int lead = 0;
        while (text[lead].isSpace())
            ++lead;
        // The box is relative to the start of the trimmed text, so it moves by the baseline and
        // the width of the leading blanks: with the baseline at x 10 and two blanks of 4 pixels,
        // it shifts by 18.
        QRectF ink = metrics.tightBoundingRect(trimmed);
        ink.translate(baseline.x() + metrics.horizontalAdvance(text.left(lead)), baseline.y());
        const QTransform& t = painter()->deviceTransform();
        DrawnText drawn;
        drawn.text = text;
        drawn.font = item.font();
        drawn.colour = painter()->pen().color();
        drawn.ink = t.mapRect(ink);
        // A font in points takes the device's resolution; a scaled painter
        // scales the type with it.
        const QFont& font = item.font();
        // A font set in points has a pixel size of -1. For example, 12 points at 96 dpi give 16
        // pixels, and a painter scaled by 2 makes that 32. Under a quarter turn m22 is 0 and m12
        // carries the scale, hence the hypot.
        const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * mpDevice->logicalDpiY() / 72.0;
        drawn.pixels = em * std::hypot(t.m12(), t.m22());
        QPainterPath clip;
        drawn.clipped = Clip(&clip);
        // Being clipped means only that a clip was in force. The stored box is the part of the ink
        // inside it, empty when the clip misses the letters.
        if (drawn.clipped) {
            QPainterPath letters;
            letters.addRect(drawn.ink);
            drawn.clip = clip.intersected(letters).boundingRect();
        }
        drawn.order = miOrder++;
        mTexts.push_back(drawn);
    }

    std::vector<DrawnText> mTexts;
    std::vector<QRectF> mFills;
    std::vector<DrawnShape> mShapes;

private:
    // The path filled with the brush and outlined with the pen, as the
    // painter would.
    void Draw(const QPainterPath& path, bool fillable)
    {
        const QBrush& brush = painter()->brush();
        // The fill is added before the stroke and so gets the lower order number, as the pen
        // paints over the brush.
        if (fillable && brush.style() != Qt::NoBrush)
            Add(DrawnShape::Kind::Fill, path, BrushColour(brush));
        const QPen& pen = painter()->pen();
        if (pen.style() == Qt::NoPen)
            return;
        QPainterPathStroker stroker(pen);
        // A pen of width 0 still draws a one-pixel line, so thinner pens are widened to 1 before
        // the transform applies.
        stroker.setWidth(std::max(1.0, pen.widthF()));
        Add(DrawnShape::Kind::Stroke, stroker.createStroke(path), BrushColour(pen.brush()));
    }

    // Where the painter lets a drawing show, on the device: its own clip
    // and the area of the widget being drawn (a child's paint is clipped to
    // the child, less what covers it); false where nothing limits it.
    bool Clip(QPainterPath* clip)
    {
        // The system clip is already in device pixels, while the painter's clip path is logical
        // and must be mapped before the two are intersected.
        const QRegion widget = systemClip();
        const bool own = painter()->hasClipping();
        if (!own && widget.isEmpty())
            return false;
        QPainterPath area;
        if (!widget.isEmpty())
            area.addRegion(widget);
        if (own) {
            const QPainterPath painterClip = painter()->deviceTransform().map(painter()->clipPath());
            area = widget.isEmpty() ? painterClip : area.intersected(painterClip);
        }
        *clip = area;
        return true;
    }

    void Add(DrawnShape::Kind kind, const QPainterPath& path, const QColor& colour)
    {
        // Both paths are in device pixels when they meet. A shape clipped away entirely is still
        // recorded, with an empty area and its own order number.
        QPainterPath area = painter()->deviceTransform().map(path);
        QPainterPath clip;
        if (Clip(&clip))
            area = area.intersected(clip);
        mShapes.push_back({kind, area, colour, miOrder++});
    }

    const cPaintRecorder* mpDevice;
    int miOrder = 0;
};

cPaintRecorder::cPaintRecorder(QSize size, int dpiX, int dpiY)
    : mSize(size)
    , miDpiX(dpiX)
    , miDpiY(dpiY)
    , mEngine(std::make_unique<Engine>(this))
{
}

// Defined here because destroying the unique_ptr needs the complete Engine type, which the header
// only declares.
cPaintRecorder::~cPaintRecorder() = default;

QPaintEngine* cPaintRecorder::paintEngine() const
{
    return mEngine.get();
}

const std::vector<DrawnText>& cPaintRecorder::Texts() const
{
    return mEngine->mTexts;
}

const std::vector<QRectF>& cPaintRecorder::Fills() const
{
    return mEngine->mFills;
}

const std::vector<DrawnShape>& cPaintRecorder::Shapes() const
{
    return mEngine->mShapes;
}

int cPaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return mSize.width();
    case PdmHeight:
        return mSize.height();
    case PdmWidthMM:
        // Millimetres follow from pixels and resolution: 960 pixels at 96 dpi are 254 mm.
        return int(mSize.width() * 25.4 / miDpiX);
    case PdmHeightMM:
        return int(mSize.height() * 25.4 / miDpiY);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return miDpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return miDpiY;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt divides this value by the same scale factor, so the fractional pixel ratio also comes
        // out as 1.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace fptest
