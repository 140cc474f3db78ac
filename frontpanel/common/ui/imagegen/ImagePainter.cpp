/*
 * Draws the panels' named images from shapes and text. PaintFpImage looks the name up in a table,
 * fills an image of the asked size with the entry's background and lets the entry's painter draw
 * over it. A painter gets the whole image as its rectangle; the glyphs place their parts largely
 * by fractions of it and so scale, while the two picture painters, NoVideo and Upgrade, work in
 * fixed pixels. Pen and brush carry over from one step to the next, so the order of the calls
 * matters.
 */
#include "imagegen/ImagePainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstring>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&, const QRectF&)>;

const QColor kGlyph(250, 250, 250);
const QColor kGlyphDark(40, 44, 64);

// The format has an alpha channel, so a transparent background stays transparent. The fill is
// needed in any case: a new QImage's pixels are uninitialised.
QImage Blank(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// Two mirrored curves meet at the top centre and closing the path draws the straight rim: in a 100
// x 100 box from (20, 75) over (50, 15) to (80, 75). Both radii of the clapper come from the
// width, so it stays round in a box that is not square.
void Bell(QPainter& p, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    QPainterPath bell;
    bell.moveTo(r.left() + 0.2 * w, r.top() + 0.75 * h);
    bell.cubicTo(r.left() + 0.3 * w, r.top() + 0.6 * h, r.left() + 0.25 * w, r.top() + 0.15 * h,
                 r.center().x(), r.top() + 0.15 * h);
    bell.cubicTo(r.right() - 0.25 * w, r.top() + 0.15 * h, r.right() - 0.3 * w, r.top() + 0.6 * h,
                 r.right() - 0.2 * w, r.top() + 0.75 * h);
    bell.closeSubpath();
    p.setBrush(QColor(255, 221, 51));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(bell);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 0.82 * h), 0.07 * w, 0.07 * w);
}

void InfoGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawEllipse(r.adjusted(3, 3, -3, -3));
    p.setBrush(QColor(34, 102, 128));
    const qreal cx = r.center().x();
    p.drawEllipse(QPointF(cx, r.top() + 0.28 * r.height()), 0.07 * r.width(), 0.07 * r.width());
    p.drawRect(QRectF(cx - 0.06 * r.width(), r.top() + 0.42 * r.height(), 0.12 * r.width(), 0.38 * r.height()));
}

// The outline is 3 pixels wide and centred on the triangle's edge, so it reaches 1.5 pixels
// outwards; the inset of the corners keeps it inside the image.
void WarnGlyph(QPainter& p, const QRectF& r)
{
    const QPolygonF triangle({QPointF(r.center().x(), r.top() + 3), QPointF(r.right() - 3, r.bottom() - 4),
                              QPointF(r.left() + 3, r.bottom() - 4)});
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 221, 51));
    p.drawPolygon(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const qreal cx = r.center().x(), w = r.width(), h = r.height();
    p.drawRect(QRectF(cx - 0.05 * w, r.top() + 0.33 * h, 0.1 * w, 0.33 * h));
    p.drawEllipse(QPointF(cx, r.top() + 0.76 * h), 0.06 * w, 0.06 * w);
}

void CriticalGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawEllipse(r.adjusted(3, 3, -3, -3));
    p.setPen(QPen(QColor(200, 0, 0), 0.14 * r.width(), Qt::SolidLine, Qt::RoundCap));
    // At a width and height of 100 the cross runs from 32 to 68 and its round ends reach 7
    // further, well inside the disc.
    const QRectF x = r.adjusted(0.32 * r.width(), 0.32 * r.height(), -0.32 * r.width(), -0.32 * r.height());
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void LockGlyph(QPainter& p, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    p.setPen(QPen(QColor(64, 64, 64), 0.12 * w));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this is
    // the upper half. Its ends lie at 0.08 + 0.25 = 0.33 of the height, where the two straight
    // legs take over.
    p.drawArc(QRectF(r.left() + 0.28 * w, r.top() + 0.08 * h, 0.44 * w, 0.5 * h), 0, 180 * 16);
    p.drawLine(QPointF(r.left() + 0.28 * w, r.top() + 0.33 * h), QPointF(r.left() + 0.28 * w, r.top() + 0.48 * h));
    p.drawLine(QPointF(r.right() - 0.28 * w, r.top() + 0.33 * h), QPointF(r.right() - 0.28 * w, r.top() + 0.48 * h));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 155, 55));
    // Drawn after the legs, which run down to 0.48 of the height, so that the body, starting at
    // 0.45, covers their ends.
    p.drawRoundedRect(QRectF(r.left() + 0.15 * w, r.top() + 0.45 * h, 0.7 * w, 0.5 * h), 3, 3);
    p.setBrush(QColor(64, 64, 64));
    p.drawEllipse(QPointF(r.center().x(), r.top() + 0.66 * h), 0.08 * w, 0.08 * w);
}

// The transport buttons: a light glyph in a ring, and for the checked
// state ("...Off" files) a dark glyph on a filled light disc.
Painter Transport(const std::function<void(QPainter&, const QRectF&)>& glyph, bool checked)
{
    // The glyph is captured by value because the painter outlives this call. It gets the middle 40
    // % of the box (30 to 70 of 100) and must draw with the brush set here, which is how one shape
    // serves both states.
    return [glyph, checked](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kGlyph, 2));
        p.setBrush(checked ? QBrush(kGlyph) : QBrush(Qt::NoBrush));
        p.drawEllipse(r.adjusted(3, 3, -3, -3));
        p.setPen(Qt::NoPen);
        p.setBrush(checked ? kGlyphDark : kGlyph);
        glyph(p, r.adjusted(0.3 * r.width(), 0.3 * r.height(), -0.3 * r.width(), -0.3 * r.height()));
    };
}

// Starting a tenth in from the left brings the triangle's centre of gravity to 0.4 of the width
// instead of a third, nearer the middle of the ring.
void PlayShape(QPainter& p, const QRectF& r)
{
    p.drawPolygon(QPolygonF({QPointF(r.left() + 0.1 * r.width(), r.top()), QPointF(r.right(), r.center().y()),
                             QPointF(r.left() + 0.1 * r.width(), r.bottom())}));
}

void PauseShape(QPainter& p, const QRectF& r)
{
    p.drawRect(QRectF(r.left(), r.top(), 0.35 * r.width(), r.height()));
    p.drawRect(QRectF(r.right() - 0.35 * r.width(), r.top(), 0.35 * r.width(), r.height()));
}

void StopShape(QPainter& p, const QRectF& r)
{
    p.drawRect(r);
}

// The brush is the only place the colour is handed over, so it is read before the brush is cleared
// for the arc. The arc runs from 60 to 340 degrees, leaving a gap of 80 on the right.
void ResetShape(QPainter& p, const QRectF& r)
{
    const QColor colour = p.brush().color();
    p.setPen(QPen(colour, 0.16 * r.width(), Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r.adjusted(2, 2, -2, -2), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A reference point for the arrowhead, not one of its corners. The corners reach up to a fifth
    // of the height above the box, into the margin Transport leaves around it.
    const QPointF tip(r.center().x() + 0.32 * r.width(), r.top());
    p.drawPolygon(QPolygonF({tip + QPointF(-0.3 * r.width(), -0.12 * r.height()),
                             tip + QPointF(0.12 * r.width(), 0.3 * r.height()),
                             tip + QPointF(0.2 * r.width(), -0.2 * r.height())}));
}

// Stays in the left half of the box, which leaves the right half to MuteGlyph's cross.
void Speaker(QPainter& p, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({QPointF(r.left() + 0.08 * w, r.top() + 0.36 * h),
                             QPointF(r.left() + 0.25 * w, r.top() + 0.36 * h),
                             QPointF(r.left() + 0.5 * w, r.top() + 0.12 * h),
                             QPointF(r.left() + 0.5 * w, r.bottom() - 0.12 * h),
                             QPointF(r.left() + 0.25 * w, r.bottom() - 0.36 * h),
                             QPointF(r.left() + 0.08 * w, r.bottom() - 0.36 * h)}));
}

void MuteGlyph(QPainter& p, const QRectF& r)
{
    Speaker(p, r);
    const qreal w = r.width(), h = r.height();
    // With its round ends the cross spans 0.55 to 0.97 of the width, clear of the speaker and of
    // the image's edge.
    p.setPen(QPen(QColor(255, 0, 0), 0.1 * w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + 0.6 * w, r.top() + 0.33 * h), QPointF(r.right() - 0.08 * w, r.bottom() - 0.33 * h));
    p.drawLine(QPointF(r.left() + 0.6 * w, r.bottom() - 0.33 * h), QPointF(r.right() - 0.08 * w, r.top() + 0.33 * h));
}

void HeadphoneGlyph(QPainter& p, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    p.setPen(QPen(kGlyph, 0.1 * w, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // The half circle ends at 0.1 + 0.4 = 0.5 of the height, exactly where the ear cups begin.
    p.drawArc(QRectF(r.left() + 0.12 * w, r.top() + 0.1 * h, 0.76 * w, 0.8 * h), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawRoundedRect(QRectF(r.left() + 0.08 * w, r.top() + 0.5 * h, 0.22 * w, 0.4 * h), 2, 2);
    p.drawRoundedRect(QRectF(r.right() - 0.3 * w, r.top() + 0.5 * h, 0.22 * w, 0.4 * h), 2, 2);
}

// The size is in pixels, so it does not change with the dpi. Where the family is not installed Qt
// picks another, and the text's width changes with it. The font and pen stay set on the painter
// afterwards.
void Caption(QPainter& p, const QRectF& box, const QString& text, int pixels, const QColor& colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void NoVideo(QPainter& p, const QRectF& r)
{
    // The body spans 50 left to 20 right of the centre and the lens ends 30 further on, so the
    // whole camera is centred. The caption's box ends at 150 pixels, which the image's height must
    // allow for.
    const QRectF camera(r.center().x() - 50, r.top() + 30, 70, 50);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(127, 127, 127));
    p.drawRoundedRect(camera, 6, 6);
    p.drawPolygon(QPolygonF({QPointF(camera.right() + 4, camera.center().y()),
                             QPointF(camera.right() + 30, camera.top() + 6),
                             QPointF(camera.right() + 30, camera.bottom() - 6)}));
    p.setPen(QPen(QColor(255, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(camera.left() - 6, camera.bottom() + 8), QPointF(camera.right() + 36, camera.top() - 8));
    Caption(p, QRectF(r.left(), r.top() + 100, r.width(), 50), QStringLiteral("No Video"), 26, QColor(232, 232, 232));
}

// Stacked in fixed pixels: the disc from 38 to 122, the message from 132 to 192 and the display's
// name from 196 to 226, so a lower image would lose the name.
Painter Upgrade(const QString& display)
{
    return [display](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(10, 86, 182));
        const QPointF c(r.center().x(), r.top() + 80);
        p.drawEllipse(c, 42, 42);
        p.setBrush(kGlyph);
        p.drawPolygon(QPolygonF({c + QPointF(0, -28), c + QPointF(24, 0), c + QPointF(9, 0), c + QPointF(9, 26),
                                 c + QPointF(-9, 26), c + QPointF(-9, 0), c + QPointF(-24, 0)}));
        Caption(p, QRectF(r.left(), r.top() + 132, r.width(), 60), QStringLiteral("Software upgrade\nin progress"),
                24, kGlyph);
        Caption(p, QRectF(r.left(), r.top() + 196, r.width(), 30), display, 16, QColor(192, 192, 192));
    };
}

struct Entry
{
    const char* name;
    // Opaque for the jpg and bmp entries: fpimagegen converts whatever is not PNG to RGB32, which
    // has no alpha.
    QColor background;
    Painter paint;
};

const Entry* FindEntry(const char* name)
{
    // Built once, on the first call, and kept until the process ends, so the pointer returned
    // stays valid.
    static const Entry entries[] = {
        {"notification.png", Qt::transparent, Bell},
        {"Info.png", Qt::transparent, InfoGlyph},
        {"Warn.png", Qt::transparent, WarnGlyph},
        {"Critical.png", Qt::transparent, CriticalGlyph},
        {"lock.png", Qt::transparent, LockGlyph},
        {"Play.png", Qt::transparent, Transport(PlayShape, false)},
        {"PlayOff.png", Qt::transparent, Transport(PlayShape, true)},
        {"Pause.png", Qt::transparent, Transport(PauseShape, false)},
        {"PauseOff.png", Qt::transparent, Transport(PauseShape, true)},
        {"Stop.png", Qt::transparent, Transport(StopShape, false)},
        {"StopOff.png", Qt::transparent, Transport(StopShape, true)},
        {"Reset.png", Qt::transparent, Transport(ResetShape, false)},
        {"ResetOff.png", Qt::transparent, Transport(ResetShape, true)},
        {"VolumeMute.png", Qt::transparent, MuteGlyph},
        {"headphones.png", Qt::transparent, HeadphoneGlyph},
        {"VideoInout.jpg", QColor(32, 32, 32), NoVideo},
        {"software_upgrade.bmp", QColor(0, 0, 0), Upgrade(QStringLiteral("Front panel"))},
        {"software_upgrade_right_meter.bmp", QColor(0, 0, 0), Upgrade(QStringLiteral("Right meter display"))},
    };
    for (const Entry& e : entries) {
        // The match is exact, with case and extension: "info.png" does not find "Info.png".
        if (std::strcmp(e.name, name) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace

// An unknown name gives a null image, which fpimagegen counts as a failure; a name added to its
// list therefore needs an entry in the table too.
QImage PaintFpImage(const char* name, int width, int height)
{
    const Entry* entry = FindEntry(name);
    if (entry == nullptr)
        return QImage();
    QImage image = Blank(width, height, entry->background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    entry->paint(painter, QRectF(0, 0, width, height));
    // Ended by hand because the painter's destructor would run only after the return value is
    // made, with the painter still active on the image.
    painter.end();
    return image;
}
