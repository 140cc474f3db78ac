#pragma once
// The visualiser's room model: where bed speakers and dynamic objects sit in
// the picture for the top and the front view, and where a room position
// lands on the screen. Room positions are (x, y, z): x from the left wall -1
// to the right wall +1, y from the top -1 to the bottom +1, z the depth from
// the back wall (0) towards the viewer (1), which is also the drawing scale.

#include <QMap>
#include <QPointF>
#include <QString>
#include <QVector3D>

namespace metaview {

enum class eVisualiserView {
    Front = 0,
    Top = 1,
};

// The picture's centre and the room's outer size, in screen pixels.
constexpr int kRoomCentreX = 236;
constexpr int kRoomCentreY = 133;
constexpr int kRoomWidth = 415;
constexpr int kRoomHeight = 234;
// The drawing area the picture fills, from the page's top-left corner.
constexpr int kRenderWidth = 472;
constexpr int kRenderHeight = 266;
// Side of a speaker square or object circle at depth 1.
constexpr int kMarkerSide = 32;

// "Top View" and "Front View"; any other text means the top view.
eVisualiserView ViewFromText(const char* text);
const char* ViewName(eVisualiserView view);

// Speaker name of a bed entry's speaker index: "" for 0, "L", "R", "C",
// "LFE", "Ls", "Rs", "Lrs", "Rrs", "Ltf", "Rtf", "Ltm", "Rtm", "Ltr", "Rtr",
// "Lfw", "Rfw" for 1..16; null outside 0..16.
const char* SpeakerName(int index);

// The bed speakers' positions in a view. Names without a place in the map
// (e.g. "Lrs") sit at (0, 0, 0).
QMap<QString, QVector3D> BedMap(eVisualiserView view);

// The room position of a dynamic object at the decoder's (x, y, z):
// top view (x, -y, 0.3 z + 0.7), front view (x, 1 - 2 z, 0.75 - 0.25 y).
QVector3D ObjectPosition(float x, float y, float z, eVisualiserView view);

// Where the centre of a marker at that room position is drawn:
// (236 + 207.5 z x, 133 + 117 z y); its side is 32 z.
QPointF ScreenCentre(const QVector3D& position);

// True when a position can be drawn: finite, x and y within -10..10, depth
// above 0 (in front of the back wall) and at most 10.
bool IsDrawable(const QVector3D& position);

} // namespace metaview
