/*
 * Fits a cluster's name into a narrow column, one character under the other, and paints it.
 * Drawing and the extent query both go through Fitted, which reruns FitName when the name, room or
 * resolution differs from the kept key, so both work from the same positions. Sizes come from the
 * letters' tight bounds, not from line height or advance. The kept fit is mutable state behind
 * const methods.
 */
#include "meters/ChannelCluster.h"

#include "style/SystemColor.h"
#include "widgets/TextFit.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// U+22EE VERTICAL ELLIPSIS, or a full stop where the font has none.
constexpr ushort kVerticalEllipsis = 0x22EE;

// The letters of one character, relative to its baseline's origin.
QRectF InkOf(const QFontMetricsF& metrics, QChar character)
{
    // A blank gives an empty rectangle: it adds nothing to the width or pitch but still takes a
    // place.
    return character.isSpace() ? QRectF() : metrics.tightBoundingRect(QString(character));
}

struct Measure
{
    double widest = 0;
    double pitch = 0; // from one character's top to the next one's
};

Measure MeasureOf(const QFontMetricsF& metrics, const QString& text)
{
    Measure m;
    double tallest = 0;
    for (QChar character : text) {
        const QRectF ink = InkOf(metrics, character);
        m.widest = std::max(m.widest, ink.width());
        tallest = std::max(tallest, ink.height());
    }
    // The gap keeps the pitch above zero even for a name of blanks, so Places can divide by it.
    m.pitch = tallest + ChannelCluster::kNameGapPixels;
    return m;
}

// How many characters the room holds at that pitch (the last needs no gap).
int Places(const QRectF& room, double pitch)
{
    // With a pitch of 12, a room 100 high gives 102 / 12 = 8 places, which need 8 * 12 - 2 = 94.
    return int((room.height() + ChannelCluster::kNameGapPixels) / pitch);
}

// The first and last characters of the text around the ellipsis, `places`
// characters in all.
QString ElideMiddle(const QString& text, int places, QChar ellipsis)
{
    if (places <= 0)
        return QString();
    // The ellipsis takes one place and the start gets the odd character: 6 places keep 5, the
    // first 3 and the last 2.
    const int kept = places - 1;
    const int tail = kept / 2;
    return text.left(kept - tail) + ellipsis + text.right(tail);
}

} // namespace

ChannelCluster::ChannelCluster()
    : mLabelColour(cSysColor::GetColor(QStringLiteral("Orange")))
{
}

ChannelCluster::VerticalName ChannelCluster::FitName(const QPaintDevice* device, const QRectF& room) const
{
    VerticalName fitted{PaintedFont(QFont(QStringLiteral("Helvetica")), device), mName, {}, QRectF()};
    if (mName.isEmpty())
        return fitted;
    QFont& font = fitted.font;
    // The loop ends at the floor without measuring that size, so the name is measured again below
    // before deciding whether to shorten it.
    for (int pixels = font.pixelSize(); pixels > kReadablePixels; --pixels) {
        const Measure m = MeasureOf(QFontMetricsF(font, const_cast<QPaintDevice*>(device)), mName);
        if (m.widest <= room.width() && Places(room, m.pitch) >= mName.size())
            break;
        font.setPixelSize(pixels - 1);
    }
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
    Measure m = MeasureOf(metrics, mName);
    if (Places(room, m.pitch) < mName.size()) {
        const QChar ellipsis = metrics.inFont(QChar(kVerticalEllipsis)) ? QChar(kVerticalEllipsis) : QLatin1Char('.');
        fitted.text = ElideMiddle(mName, Places(room, m.pitch), ellipsis);
        // The shortened text has other characters, the ellipsis among them, so its pitch is taken
        // anew.
        m = MeasureOf(metrics, fitted.text);
    }
    // Each character's letters centred in its place.
    for (int i = 0; i < fitted.text.size(); ++i) {
        const QRectF ink = InkOf(metrics, fitted.text[i]);
        // The gap below the letters is left out of the centring: with a pitch of 12, character 1
        // is centred 12 + 5 = 17 below the room's top.
        const QPointF centre(room.center().x(), room.top() + i * m.pitch + (m.pitch - kNameGapPixels) / 2);
        fitted.origins.append(centre - ink.center());
        if (!ink.isEmpty())
            fitted.extent |= ink.translated(fitted.origins.last());
    }
    return fitted;
}

bool ChannelCluster::FitKey::operator==(const FitKey& other) const
{
    return name == other.name && room == other.room && dpi == other.dpi;
}

const ChannelCluster::VerticalName& ChannelCluster::Fitted(const QPaintDevice* device, const QRectF& room) const
{
    // The label colour is not part of the key, because it is applied at drawing time and does not
    // move a letter.
    const FitKey key{mName, room, device->logicalDpiY()};
    if (!(key == mFitKey)) {
        mFitted = FitName(device, room);
        mFitKey = key;
    }
    return mFitted;
}

void ChannelCluster::DrawClusterName(QPainter& painter, const QRectF& room) const
{
    const VerticalName& name = Fitted(painter.device(), room);
    painter.setFont(name.font);
    painter.setPen(mLabelColour);
    for (int i = 0; i < name.text.size(); ++i)
        painter.drawText(name.origins[i], QString(name.text[i]));
}

QRectF ChannelCluster::NameExtent(const QPaintDevice* device, const QRectF& room) const
{
    return Fitted(device, room).extent;
}

void ChannelCluster::Clear()
{
    // Assigning a fresh cluster also resets the flags, the edges and the kept fit, so the colour
    // has to be saved first.
    const QColor colour = mLabelColour;
    *this = ChannelCluster();
    mLabelColour = colour;
}
