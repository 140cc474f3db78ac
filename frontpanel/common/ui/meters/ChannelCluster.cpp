#include "meters/ChannelCluster.h"

#include "meters/Text.h"
#include "style/SystemColor.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Qt::AlignHCenter | Qt::AlignVCenter, as Text::DrawVertical centres.
constexpr int kCentred = 132;
// U+22EE VERTICAL ELLIPSIS, or a full stop where the font has none.
constexpr ushort kVerticalEllipsis = 0x22EE;

// Where Qt puts a character centred in each box (boxes of negative height
// included): its line's rectangle.
QRect LineOf(const QFontMetrics& metrics, const QRect& box, QChar character)
{
    return metrics.boundingRect(box, kCentred, QString(character));
}

// The widest character of the text.
int WidestOf(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (QChar character : text)
        widest = std::max(widest, metrics.horizontalAdvance(character));
    return widest;
}

// How many of `count` character places end above `bottom`.
int PlacesAbove(const QFontMetrics& metrics, const QVector<QRect>& boxes, int bottom)
{
    int places = 0;
    while (places < boxes.size() && LineOf(metrics, boxes[places], QLatin1Char('M')).bottom() < bottom)
        ++places;
    return places;
}

// The first and last characters of the text around the ellipsis, `places`
// characters in all.
QString ElideMiddle(const QString& text, int places, QChar ellipsis)
{
    if (places <= 0)
        return QString();
    const int kept = places - 1;
    const int tail = kept / 2;
    return text.left(kept - tail) + ellipsis + text.right(tail);
}

} // namespace

ChannelCluster::ChannelCluster()
    : mLabelColour(cSysColor::GetColor(QStringLiteral("Orange")))
{
}

ChannelCluster::VerticalName ChannelCluster::FitName(const QPaintDevice* device, int bottom) const
{
    VerticalName fitted{QFont(QStringLiteral("Helvetica")), mName};
    if (mName.isEmpty())
        return fitted;
    // Two places show how far apart the characters stand, whatever the name.
    const QVector<QRect> boxes = Text::VerticalBoxes(miX, miY, miWidth, miHeight, std::max(2, int(mName.size())));
    QFont font = fitted.font;
    for (int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize(); points > kSmallestNamePoints; --points) {
        const QFontMetrics metrics(font, device);
        const int spacing = LineOf(metrics, boxes[1], QLatin1Char('M')).top() - LineOf(metrics, boxes[0], QLatin1Char('M')).top();
        if (metrics.height() <= spacing && WidestOf(metrics, mName) <= miWidth)
            break;
        font.setPointSize(points - 1);
    }
    fitted.font = font;
    const QFontMetrics metrics(font, device);
    const int places = PlacesAbove(metrics, boxes.mid(0, mName.size()), bottom);
    if (places < mName.size()) {
        const QChar ellipsis = metrics.inFont(QChar(kVerticalEllipsis)) ? QChar(kVerticalEllipsis) : QLatin1Char('.');
        fitted.text = ElideMiddle(mName, places, ellipsis);
    }
    return fitted;
}

bool ChannelCluster::FitKey::operator==(const FitKey& other) const
{
    return name == other.name && x == other.x && y == other.y && width == other.width && height == other.height &&
           bottom == other.bottom && dpi == other.dpi;
}

void ChannelCluster::DrawClusterName(QPainter& painter, int bottom) const
{
    const FitKey key{mName, miX, miY, miWidth, miHeight, bottom, painter.device()->logicalDpiY()};
    if (!(key == mFitKey)) {
        mFitted = FitName(painter.device(), bottom);
        mFitKey = key;
    }
    Text label;
    label.mText = mFitted.text;
    painter.setPen(mLabelColour);
    label.DrawVertical(painter, miX, miY, miWidth, miHeight, mFitted.font);
}

void ChannelCluster::Clear()
{
    const QColor colour = mLabelColour;
    *this = ChannelCluster();
    mLabelColour = colour;
}
