#include "PaintRecorder.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <climits>

namespace fptest {

class cPaintRecorder::Engine : public QPaintEngine
{
public:
    explicit Engine(const cPaintRecorder* device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , mpDevice(device)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}

    void drawRects(const QRectF* rects, int count) override
    {
        if (painter()->brush().style() == Qt::NoBrush)
            return; // an outline, not a fill
        const QTransform& t = painter()->deviceTransform();
        for (int i = 0; i < count; ++i)
            mFills.push_back(t.mapRect(rects[i]));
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
        if (trimmed.isEmpty())
            return;
        const QFontMetricsF metrics(item.font(), mpDevice);
        // Blanks draw nothing: the ink starts at the first visible glyph.
        int lead = 0;
        while (text[lead].isSpace())
            ++lead;
        QRectF ink = metrics.tightBoundingRect(trimmed);
        ink.translate(baseline.x() + metrics.horizontalAdvance(text.left(lead)), baseline.y());
        mTexts.push_back({text, item.font(), painter()->pen().color(), painter()->deviceTransform().mapRect(ink)});
    }

    std::vector<DrawnText> mTexts;
    std::vector<QRectF> mFills;

private:
    const cPaintRecorder* mpDevice;
};

cPaintRecorder::cPaintRecorder(QSize size, int dpiX, int dpiY)
    : mSize(size)
    , miDpiX(dpiX)
    , miDpiY(dpiY)
    , mEngine(std::make_unique<Engine>(this))
{
}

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

int cPaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return mSize.width();
    case PdmHeight:
        return mSize.height();
    case PdmWidthMM:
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
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace fptest
