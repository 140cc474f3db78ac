#include "meters/MeterBar.h"

#include "style/SystemColor.h"
#include "widgets/TextFit.h"

#include <QPainter>
#include <QPen>
#include <QSize>
#include <QStringList>

#include <algorithm>

MeterBar::MeterBar()
    : mWhite(cSysColor::GetColor(QStringLiteral("White")))
    , mBlue(cSysColor::GetColor(QStringLiteral("Blue")))
{
}

void MeterBar::ColorBoundaryAdd(int16_t level, int16_t row, const QColor& colour)
{
    mZones.Add(level, uint16_t(row), colour);
}

void MeterBar::ColorBoundaryClear()
{
    mZones.Clear();
}

void MeterBar::Draw(QPainter& painter) const
{
    int covered = 0;
    for (int i = 0; i < mZones.miCount; ++i) {
        const ColorBound_t& bound = mZones.mBounds[i];
        const bool reached = mfLevelRow <= float(bound.Row);
        const int top = reached ? int(muRows) - int(bound.Row) : int(float(muRows) - mfLevelRow);
        if (top > covered)
            painter.fillRect(miX + 2, miY - top, miWidth - 2, top - covered, bound.Colour);
        if (!reached)
            return;
        covered = top;
    }
}

void MeterBar::DrawMeterSelection(QPainter& painter) const
{
    painter.setPen(QPen(SelectionColour(), qreal(mfSelectionLineWidth)));
    const int top = miY - miHeight - 7;
    const int bottom = miY + 2;
    const int right = miX + miWidth;
    painter.drawLine(miX + 1, bottom, miX + 1, top);
    painter.drawLine(miX + 2, top, right, top);
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(miX + 2, bottom, right, bottom);
}

namespace {

constexpr int kChannelTextPoints = 10;
constexpr int kChannelTextWidth = 18;
constexpr int kChannelTextGap = 2;
constexpr int kHeaderTop = 30;
constexpr int kHeaderHeight = 30;

} // namespace

MeterHeader_s DesignedMeterHeader()
{
    QFont font(QStringLiteral("Serif"), kChannelTextPoints);
    font.setWeight(QFont::Normal);
    return {font, kChannelTextWidth, false, 0};
}

MeterHeader_s LayOutMeterHeader(const QStringList& texts, int columnWidth)
{
    MeterHeader_s header = DesignedMeterHeader();
    if (columnWidth <= kChannelTextGap)
        return header; // not laid out yet
    // Between two boxes a gap, and inside each the text leaves another, so
    // that neighbouring numbers read apart.
    header.width = std::min(kChannelTextWidth, columnWidth - kChannelTextGap);
    if (FitFontToBox(&header.font, texts, QSize(header.width - kChannelTextGap, kHeaderHeight)))
        return header;
    // Sixteen meters on a display leave 11-pixel columns: two-digit channel
    // numbers side by side ran into each other.
    header = DesignedMeterHeader();
    header.twoRows = true;
    header.width = 2 * columnWidth - kChannelTextGap;
    FitFontToBox(&header.font, texts, QSize(header.width - kChannelTextGap, kHeaderHeight / 2));
    return header;
}

QRect MeterBar::ChannelTextBox() const
{
    if (!mHeader.twoRows)
        return QRect(miX + 2, kHeaderTop, mHeader.width, kHeaderHeight);
    const int single = std::max(1, miWidth - kChannelTextGap);
    const int centre = miX + 2 + single / 2;
    return QRect(centre - mHeader.width / 2, kHeaderTop + mHeader.row * kHeaderHeight / 2, mHeader.width,
                 kHeaderHeight / 2);
}

const QFont& MeterBar::ChannelTextFont(const QString&) const
{
    return mHeader.font;
}

void MeterBar::DrawChannelText(QPainter& painter, const QString& text, const QColor& colour, int alignment) const
{
    painter.setFont(mHeader.font);
    painter.setPen(colour);
    painter.drawText(ChannelTextBox(), alignment, text);
}

void MeterBar::DrawDolbyRoute(QPainter& painter, const QRect& box, const QPainterPath* left, const QPainterPath* right,
                           const QColor& colour) const
{
    painter.setPen(QPen(cSysColor::GetColor(QStringLiteral("White")), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.fillRect(box, colour);
    painter.setBrush(cSysColor::GetColor(QStringLiteral("White")));
    if (left != nullptr)
        painter.drawPath(*left);
    if (right != nullptr)
        painter.drawPath(*right);
    painter.setBrush(Qt::NoBrush);
}
