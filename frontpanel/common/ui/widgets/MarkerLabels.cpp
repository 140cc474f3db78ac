/*
 * Finds a plate for each marker's label by trying a fixed list of places around the marker, then
 * paints plates and letters. DrawMarkerLabels measures the texts, PlaceLabels picks the rectangles
 * one after another, and the drawing loop uses them by index. The markers, measured extents and
 * plates must therefore stay in the same order.
 */
#include "MarkerLabels.h"

#include "TextFit.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGap = 1.0;
constexpr int kRounds = 3;
// Around a label's letters on its plate.
constexpr double kPlateMargin = 2;
// Black letters do not read on a plate darker than this (dark red).
constexpr int kDarkPlate = 100;

QRectF Centred(const QPointF& centre, const QSizeF& size)
{
    return QRectF(std::round(centre.x() - size.width() / 2), std::round(centre.y() - size.height() / 2),
                  size.width(), size.height());
}

// The plate's centres to try, nearest first.
std::vector<QPointF> Places(const MarkerLabel& label)
{
    const QPointF centre = label.marker.center();
    std::vector<QPointF> places{centre};
    for (int round = 0; round < kRounds; ++round) {
        const double x = (label.marker.width() + label.plate.width()) / 2 + kGap +
                         round * (label.plate.width() + kGap);
        const double y = (label.marker.height() + label.plate.height()) / 2 + kGap +
                         round * (label.plate.height() + kGap);
        for (const QPointF& step : {QPointF(x, 0), QPointF(-x, 0), QPointF(0, y), QPointF(0, -y), QPointF(x, y),
                                    QPointF(-x, y), QPointF(x, -y), QPointF(-x, -y)})
            places.push_back(centre + step);
    }
    return places;
}

// The outer max lets the left and top edges win, so a plate larger than the bounds runs over at
// the right and bottom.
QRectF Inside(QRectF plate, const QRectF& bounds)
{
    plate.moveLeft(std::max(bounds.left(), std::min(plate.left(), bounds.right() - plate.width())));
    plate.moveTop(std::max(bounds.top(), std::min(plate.top(), bounds.bottom() - plate.height())));
    return plate;
}

// True when the plate keeps a blank pixel to every rectangle.
bool Apart(const QRectF& plate, const std::vector<QRectF>& others)
{
    // Touching edges do not count as intersecting, so a gap of exactly kGap passes.
    const QRectF around = plate.adjusted(-kGap, -kGap, kGap, kGap);
    for (const QRectF& other : others)
        if (around.intersects(other))
            return false;
    return true;
}

// Takes the first candidate that passes, so the order of Places decides. Two 10 x 10 markers on
// one spot with 30 x 12 plates, given enough room, show it: the first plate is centred, the second
// still meets it at all places of the first round and lands 52 pixels to the right.
QRectF Place(const std::vector<MarkerLabel>& labels, size_t index, const std::vector<QRectF>& placed,
             const QRectF& bounds)
{
    // The other markers, but those that share the label's marker's place: a
    // label on its marker covers them wherever it is put.
    const MarkerLabel& label = labels[index];
    std::vector<QRectF> markers;
    for (size_t other = 0; other < labels.size(); ++other)
        if (other != index && !labels[other].marker.intersects(label.marker))
            markers.push_back(labels[other].marker);
    // Rather where it covers no other marker; else clear of the plates alone.
    for (const bool clearOfMarkers : {true, false}) {
        for (const QPointF& centre : Places(label)) {
            const QRectF plate = Centred(centre, label.plate);
            if (bounds.contains(plate) && Apart(plate, placed) && (!clearOfMarkers || Apart(plate, markers)))
                return plate;
        }
    }
    return Inside(Centred(label.marker.center(), label.plate), bounds);
}

} // namespace

std::vector<QRectF> PlaceLabels(const std::vector<MarkerLabel>& labels, const QRectF& bounds)
{
    std::vector<QRectF> placed;
    placed.reserve(labels.size());
    // Each plate avoids only those already placed and is not moved afterwards, so earlier labels
    // get the better places.
    for (size_t index = 0; index < labels.size(); ++index)
        placed.push_back(Place(labels, index, placed, bounds));
    return placed;
}

void DrawMarkerLabels(QPainter& painter, const QFont& designed, double scale,
                      const std::vector<LabelledMarker>& markers, const QRectF& bounds)
{
    QFont font = PaintedFont(designed, painter.device());
    // PaintedFont sets a pixel size, so pixelSize() is valid here. The floor is applied again
    // because a scale below 1 could go under it.
    font.setPixelSize(std::max(kReadablePixels, int(std::lround(font.pixelSize() * scale))));
    const QFontMetricsF metrics(font);
    std::vector<MarkerLabel> labels;
    std::vector<QRectF> inks;
    for (const LabelledMarker& marker : markers) {
        // Measured from the text's baseline origin, which is why subtracting its centre from the
        // plate's centre gives the point to draw at.
        const QRectF ink = metrics.tightBoundingRect(marker.label);
        inks.push_back(ink);
        // Rounded up to whole pixels: ink of 23.4 x 9 gets a plate of 28 x 13.
        const QSizeF plate(std::ceil(ink.width() + 2 * kPlateMargin), std::ceil(ink.height() + 2 * kPlateMargin));
        labels.push_back({marker.marker, marker.label.isEmpty() ? QSizeF() : plate});
    }
    const std::vector<QRectF> plates = PlaceLabels(labels, bounds);
    painter.save();
    painter.setFont(font);
    for (size_t i = 0; i < markers.size(); ++i) {
        if (markers[i].label.isEmpty())
            continue;
        painter.fillRect(plates[i], markers[i].colour);
        painter.setPen(markers[i].colour.lightness() < kDarkPlate ? Qt::white : Qt::black);
        // The letters' extent centred on the plate.
        painter.drawText(plates[i].center() - inks[i].center(), markers[i].label);
    }
    painter.restore();
}
