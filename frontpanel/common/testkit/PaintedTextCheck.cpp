#include "PaintedTextCheck.h"

#include "PaintRecorder.h"
#include "widgets/TextFit.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace fptest {

namespace {

// A blank pixel around the letters; half of one towards a line, whose pen
// is centred on it.
constexpr double kApart = 1.0;
constexpr double kApartFromLine = 0.5;
// Where metrics and the painter round differently.
constexpr double kRounding = 0.5;

QString BoxText(const QRectF& box)
{
    const QRect r = box.toAlignedRect();
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString KindText(DrawnShape::Kind kind)
{
    switch (kind) {
    case DrawnShape::Kind::Fill:
        return QStringLiteral("filled area");
    case DrawnShape::Kind::Stroke:
        return QStringLiteral("line");
    case DrawnShape::Kind::Picture:
        return QStringLiteral("picture");
    }
    return QString();
}

QPainterPath RectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// True when the area and the rectangle share more than an edge. A rectangle
// wholly inside a hole of the area (a cell within a table's frame) shares
// nothing, although intersected() returns it whole for an outline: ask
// intersects() first, which sees holes.
bool Overlap(const QPainterPath& area, const QRectF& rect)
{
    if (!area.boundingRect().intersects(rect) || !area.intersects(rect))
        return false;
    const QRectF common = area.intersected(RectPath(rect)).boundingRect();
    return common.width() > 0.01 && common.height() > 0.01;
}

// Letters exactly a blank pixel inside an edge are inside.
bool Contains(const QPainterPath& area, const QRectF& rect)
{
    const QRectF inner = rect.adjusted(0.01, 0.01, -0.01, -0.01);
    return area.boundingRect().contains(inner) && area.contains(inner);
}

bool SamePlace(const DrawnText& a, const DrawnText& b)
{
    return a.text == b.text && std::abs(a.ink.x() - b.ink.x()) < kRounding &&
           std::abs(a.ink.y() - b.ink.y()) < kRounding;
}

// The texts as they show: one drawn again at the same place counts as the
// last drawing.
std::vector<const DrawnText*> ShownTexts(const cPaintRecorder& drawn)
{
    const std::vector<DrawnText>& all = drawn.Texts();
    std::vector<const DrawnText*> shown;
    for (size_t i = 0; i < all.size(); ++i) {
        bool again = false;
        for (size_t j = i + 1; j < all.size() && !again; ++j)
            again = SamePlace(all[i], all[j]);
        if (!again)
            shown.push_back(&all[i]);
    }
    return shown;
}

// The last filled area drawn before `order` that holds the whole rectangle.
const DrawnShape* Ground(const cPaintRecorder& drawn, const QRectF& rect, int order)
{
    const DrawnShape* ground = nullptr;
    for (const DrawnShape& shape : drawn.Shapes())
        if (shape.order < order && shape.kind == DrawnShape::Kind::Fill && Contains(shape.area, rect))
            ground = &shape;
    return ground;
}

// The shapes that show: a transparent fill or line, or one in the colour of
// the area it lies on, shows nothing.
std::vector<const DrawnShape*> ShownShapes(const cPaintRecorder& drawn)
{
    std::vector<const DrawnShape*> shown;
    for (const DrawnShape& shape : drawn.Shapes()) {
        if (shape.area.isEmpty() || (shape.kind != DrawnShape::Kind::Picture && shape.colour.alpha() == 0))
            continue;
        const DrawnShape* ground = Ground(drawn, shape.area.boundingRect(), shape.order);
        if (shape.kind != DrawnShape::Kind::Picture && ground != nullptr && ground->colour == shape.colour)
            continue;
        shown.push_back(&shape);
    }
    return shown;
}

bool Opaque(const DrawnShape& shape)
{
    return shape.kind == DrawnShape::Kind::Fill && shape.colour.alpha() == 255;
}

// True when the shape shows in the rectangle: where an opaque area filled
// after it covers it (a label's plate over the lines beneath), it does not.
bool ShowsIn(const cPaintRecorder& drawn, const DrawnShape& shape, const QRectF& rect)
{
    if (!Overlap(shape.area, rect))
        return false;
    QPainterPath part = shape.area.intersected(RectPath(rect));
    for (const DrawnShape& later : drawn.Shapes()) {
        if (later.order > shape.order && Opaque(later) && later.area.boundingRect().intersects(part.boundingRect()))
            part = part.subtracted(later.area);
    }
    const QRectF left = part.boundingRect();
    return left.width() > 0.01 && left.height() > 0.01;
}

// The fill with every other opaque fill of its colour that reaches the
// rectangle: abutting areas of one colour read as one ground (the meter
// panel and the label of the same black beneath it).
QPainterPath OneColourGround(const cPaintRecorder& drawn, const DrawnShape& fill, const QRectF& rect)
{
    QPainterPath ground = fill.area;
    for (const DrawnShape& other : drawn.Shapes())
        if (&other != &fill && Opaque(other) && other.colour == fill.colour &&
            other.area.boundingRect().intersects(rect))
            ground = ground.united(other.area);
    return ground;
}

// True when nothing of the rectangle lies outside the ground (a union of
// abutting areas keeps its seams, which contains() takes for edges).
bool StandsOn(const QPainterPath& ground, const QRectF& rect)
{
    const QRectF outside = RectPath(rect.adjusted(0.01, 0.01, -0.01, -0.01)).subtracted(ground).boundingRect();
    return outside.width() <= 0.01 || outside.height() <= 0.01;
}

QString ShapeClash(const cPaintRecorder& drawn, const DrawnText& text, const DrawnShape& shape)
{
    const QString what = KindText(shape.kind);
    const QString where = BoxText(shape.area.boundingRect());
    if (shape.order > text.order)
        return ShowsIn(drawn, shape, text.ink) ? QStringLiteral("lies under a %1 painted over it at %2").arg(what, where)
                                               : QString();
    const double apart = shape.kind == DrawnShape::Kind::Stroke ? kApartFromLine : kApart;
    const QRectF around = text.ink.adjusted(-apart, -apart, apart, apart);
    if (shape.kind == DrawnShape::Kind::Fill && StandsOn(OneColourGround(drawn, shape, around), around))
        return QString(); // what it stands on
    if (shape.kind == DrawnShape::Kind::Picture && Contains(shape.area, around))
        return QString(); // a plate drawn as a picture (a table's header section)
    return ShowsIn(drawn, shape, around) ? QStringLiteral("meets a %1 at %2").arg(what, where) : QString();
}

// The first rule the text breaks among what is drawn around it.
QString Clash(const cPaintRecorder& drawn, const DrawnText& text, const std::vector<const DrawnText*>& texts,
              const std::vector<const DrawnShape*>& shapes)
{
    const QRectF around = text.ink.adjusted(-kApart, -kApart, kApart, kApart);
    for (const DrawnText* other : texts)
        if (other != &text && around.intersects(other->ink))
            return QStringLiteral("meets the text \"%1\" at %2").arg(other->text, BoxText(other->ink));
    for (const DrawnShape* shape : shapes) {
        const QString clash = ShapeClash(drawn, text, *shape);
        if (!clash.isEmpty())
            return clash;
    }
    const DrawnShape* ground = Ground(drawn, around, text.order);
    if (ground != nullptr && ground->colour == text.colour)
        return QStringLiteral("stands on an area of its own colour (%1)").arg(text.colour.name());
    return QString();
}

QString Misfit(const cPaintRecorder& drawn, const DrawnText& text, const std::vector<const DrawnText*>& texts,
               const std::vector<const DrawnShape*>& shapes)
{
    const QRectF device(0, 0, drawn.width(), drawn.height());
    const QRectF ink = text.ink.adjusted(kRounding, kRounding, -kRounding, -kRounding);
    if (!device.contains(ink))
        return QStringLiteral("leaves the %1 x %2 screen").arg(drawn.width()).arg(drawn.height());
    if (text.clipped && !text.clip.contains(ink))
        return QStringLiteral("is cut by the box it is drawn in, %1").arg(BoxText(text.clip));
    if (text.pixels + 0.05 < kReadablePixels)
        return QStringLiteral("is set in %1 px type, below the %2 px floor")
            .arg(text.pixels, 0, 'f', 1)
            .arg(kReadablePixels);
    return Clash(drawn, text, texts, shapes);
}

} // namespace

std::vector<TextMisfit> MisfitPaintedTexts(const cPaintRecorder& drawn, const QString& painter)
{
    const std::vector<const DrawnText*> texts = ShownTexts(drawn);
    const std::vector<const DrawnShape*> shapes = ShownShapes(drawn);
    std::vector<TextMisfit> misfits;
    for (const DrawnText* text : texts) {
        const QString why = Misfit(drawn, *text, texts, shapes);
        if (!why.isEmpty())
            misfits.push_back({QStringLiteral("%1 \"%2\" at %3").arg(painter, text->text, BoxText(text->ink)),
                               text->text, why});
    }
    return misfits;
}

std::unique_ptr<cPaintRecorder> RecordWidget(QWidget* widget)
{
    auto drawn = std::make_unique<cPaintRecorder>(widget->size(), widget->logicalDpiX(), widget->logicalDpiY());
    {
        QPainter painter(drawn.get());
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return drawn;
}

QString CheckPaintedTexts(QWidget* widget, const QString& program, const QString& state)
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const std::unique_ptr<cPaintRecorder> drawn = RecordWidget(widget);
    return Describe(program + QStringLiteral(" ") + state,
                    MisfitPaintedTexts(*drawn, QString::fromLatin1(widget->metaObject()->className())));
}

} // namespace fptest
