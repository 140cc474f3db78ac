#pragma once
// Where a picture of markers (the visualisers' speakers and objects) writes
// their labels, each on a plate of its own: centred on its marker where
// that keeps it a blank pixel clear of the plates placed before it and of
// the other markers (but those overlapping its own), within the bounds;
// else at the nearest place around the marker that does (beside, below,
// above, at a corner, then a plate's size further out); else at the
// nearest one clear of the plates alone. Markers that share a spot
// (objects above one another in a top view) thus keep their labels apart.
// A label with no free place stays on its marker, moved inside the bounds.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QFont;
class QPainter;

struct MarkerLabel
{
    QRectF marker; // the marker's box
    QSizeF plate;  // the size of its label's plate
};

// The plates, one per label in the order given (whole pixels).
std::vector<QRectF> PlaceLabels(const std::vector<MarkerLabel>& labels, const QRectF& bounds);

struct LabelledMarker
{
    QRectF marker; // the marker's box, as the painter's device shows it
    QString label; // none: no plate
    QColor colour; // the marker's, also its plate's
};

// Writes the labels in black (white on a dark plate), each on a plate in
// its marker's colour where PlaceLabels puts it (bounds in the device's
// pixels), in the designed font at `scale` times its size on the painter's
// device, never under the readable floor. To be called after every marker
// is drawn (nothing then covers a label), on a painter without a world
// transform.
void DrawMarkerLabels(QPainter& painter, const QFont& designed, double scale,
                      const std::vector<LabelledMarker>& markers, const QRectF& bounds);
