#pragma once
// One cluster of the audio meter: a run of adjacent columns whose meters
// share a cluster id, its touch box, its mute and solo flags and its name
// drawn vertically in the empty column after it.

#include "meters/MeterDraw.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QPaintDevice;

class ChannelCluster : public meterDraw
{
public:
    ChannelCluster();

    // Between two characters of a name, and around it.
    static constexpr int kNameGapPixels = 2;

    // The name as drawn down its column: the font, the characters shown,
    // where each is drawn (the origin of its baseline) and the extent of
    // their letters.
    struct VerticalName
    {
        QFont font;
        QString text;
        QVector<QPointF> origins;
        QRectF extent;
    };

    // The name fitted to `room` (where its letters may stand) on `device`:
    // one character under the other from the room's top, each centred
    // across the room, as far apart as the tallest of them plus
    // kNameGapPixels (a blank keeps its place). The type, "Helvetica" of the
    // default size in pixels on the device, gets smaller (not below the
    // readable floor, widgets/TextFit.h) while a letter is wider than the
    // room or the name longer; only a name still longer than the room at
    // the floor gives way in the middle to a vertical ellipsis, so that its
    // start and its end (often a number) stay readable.
    VerticalName FitName(const QPaintDevice* device, const QRectF& room) const;
    // The fitted name in the label colour. The fit is kept until the name,
    // the room or the device's resolution change: the meters are painted
    // many times a second.
    void DrawClusterName(QPainter& painter, const QRectF& room) const;
    // Where the fitted name's letters stand (empty without a name).
    QRectF NameExtent(const QPaintDevice* device, const QRectF& room) const;
    // Back to no cluster (empty name); the label colour stays.
    void Clear();

    QString mName;
    int miClusterId = 0;
    int miFirstColumn = 0;
    int miLastColumn = 0;
    int miLeftX = 0;
    int miRightX = 0;
    int miTopY = 0;
    int miBottomY = 0;
    bool mbSolo = false;
    bool mbAudible = false;
    int miHalfColumnWidth = 0;
    QColor mLabelColour;

private:
    const VerticalName& Fitted(const QPaintDevice* device, const QRectF& room) const;

    // What the kept fit was made for.
    struct FitKey
    {
        QString name;
        QRectF room;
        int dpi;
        bool operator==(const FitKey& other) const;
    };
    mutable FitKey mFitKey{QString(), QRectF(), 0};
    mutable VerticalName mFitted;
};
