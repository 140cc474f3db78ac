/*
 * Turns speaker names and decoder coordinates into room positions for one view, and room positions
 * into screen pixels. BedMap reads fixed places from a table while ObjectPosition computes them,
 * and both results go through the same projection in ScreenCentre. IsDrawable is the separate test
 * for a position that can be painted. The functions share only constant tables, so they keep no
 * state and need no order of calls.
 */
#include "VisualiserGeometry.h"

#include <cmath>
#include <cstring>

namespace metaview {

namespace {

const char* const kSpeakerNames[] = {"",    "L",   "R",   "C",   "LFE", "Ls",  "Rs",  "Lrs", "Rrs",
                                     "Ltf", "Rtf", "Ltm", "Rtm", "Ltr", "Rtr", "Lfw", "Rfw"};

struct BedPlace
{
    const char* name;
    QVector3D front;
    QVector3D top;
};

// Depth depends on the view: Ls has depth 1 in the front view but 0.68 in the top view, where the
// height speakers such as Ltf take depth 1.
const BedPlace kBedPlaces[] = {
    {"L", {-1, 1, 0.5f}, {-1, -1, 0.68f}},        {"R", {1, 1, 0.5f}, {1, -1, 0.68f}},
    {"C", {0, 1, 0.5f}, {0, -1, 0.68f}},          {"LFE", {-0.13f, 1, 0.5f}, {-0.13f, -1, 0.68f}},
    {"Ls", {-1, 1, 1}, {-1, 1, 0.68f}},           {"Rs", {1, 1, 1}, {1, 1, 0.68f}},
    {"Ltf", {-1, -1, 0.5f}, {-1, -1, 1}},         {"Rtf", {1, -1, 0.5f}, {1, -1, 1}},
    {"Ltr", {-1, -1, 1}, {-1, 1, 1}},             {"Rtr", {1, -1, 1}, {1, 1, 1}},
};

} // namespace

eVisualiserView ViewFromText(const char* text)
{
    return text != nullptr && std::strcmp(text, "Front View") == 0 ? eVisualiserView::Front
                                                                    : eVisualiserView::Top;
}

const char* ViewName(eVisualiserView view)
{
    return view == eVisualiserView::Front ? "Front View" : "Top View";
}

const char* SpeakerName(int index)
{
    constexpr int kCount = static_cast<int>(sizeof kSpeakerNames / sizeof kSpeakerNames[0]);
    return index >= 0 && index < kCount ? kSpeakerNames[index] : nullptr;
}

QMap<QString, QVector3D> BedMap(eVisualiserView view)
{
    QMap<QString, QVector3D> map;
    for (const BedPlace& place : kBedPlaces)
        map.insert(QString::fromLatin1(place.name), view == eVisualiserView::Front ? place.front : place.top);
    return map;
}

QVector3D ObjectPosition(float x, float y, float z, eVisualiserView view)
{
    // At the decoder's (0, 1, 0) the front view gives (0, 1, 0.5), exactly the place of the bed
    // speaker C.
    if (view == eVisualiserView::Front)
        return QVector3D(x, 1.0f - 2.0f * z, 0.75f - 0.25f * y);
    return QVector3D(x, -y, 0.3f * z + 0.7f);
}

QPointF ScreenCentre(const QVector3D& p)
{
    const qreal z = p.z();
    // Dividing by 2.0 keeps the half pixel: x = -1 at depth 1 gives 236 - 207.5 = 28.5.
    return QPointF(kRoomCentreX + kRoomWidth / 2.0 * z * p.x(), kRoomCentreY + kRoomHeight / 2.0 * z * p.y());
}

bool IsDrawable(const QVector3D& p)
{
    // Decoder positions lie within the room (-1..1); far outside it a
    // marker would only reach the painter as overflowing pixel numbers.
    constexpr float kLimit = 10.0f;
    const auto inRange = [](float v, float low) { return std::isfinite(v) && v >= low && v <= kLimit; };
    // inRange includes its lower bound, so depth 0 needs its own test; there the marker would
    // shrink to nothing at the picture's centre.
    return inRange(p.x(), -kLimit) && inRange(p.y(), -kLimit) && inRange(p.z(), 0.0f) && p.z() > 0.0f;
}

} // namespace metaview
