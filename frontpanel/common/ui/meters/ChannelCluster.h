#pragma once
// One cluster of the audio meter: a run of adjacent columns whose meters
// share a cluster id, its touch box, its mute and solo flags and its name
// drawn vertically in the empty column after it.

#include "meters/MeterDraw.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPaintDevice;

class ChannelCluster : public meterDraw
{
public:
    ChannelCluster();

    // The smallest type a name is made (points).
    static constexpr int kSmallestNamePoints = 6;

    // The name as drawn down its column: the font and the characters shown.
    struct VerticalName
    {
        QFont font;
        QString text;
    };

    // The name fitted to the cluster's box (x, y, width, height as set for
    // drawing) above `bottom`, as the characters stand where
    // Text::DrawVertical places them, measured on `device`: the type,
    // "Helvetica", gets smaller (not below kSmallestNamePoints) while a
    // character is taller than the distance between two characters or wider
    // than the column; when the last characters would still end below
    // `bottom`, the middle of the name gives way to a vertical ellipsis, so
    // the name's start and its end (often a number) stay readable.
    VerticalName FitName(const QPaintDevice* device, int bottom) const;
    // The fitted name, vertically, in the cluster's box, in the label colour.
    // The fit is kept until the name, the box, `bottom` or the device's
    // resolution change: the meters are painted many times a second.
    void DrawClusterName(QPainter& painter, int bottom) const;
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
    // What the kept fit was made for.
    struct FitKey
    {
        QString name;
        int x, y, width, height, bottom, dpi;
        bool operator==(const FitKey& other) const;
    };
    mutable FitKey mFitKey{QString(), 0, 0, 0, 0, -1, 0};
    mutable VerticalName mFitted;
};
