#pragma once
// One cluster of the audio meter: a run of adjacent columns whose meters
// share a cluster id, its touch box, its mute and solo flags and its name
// drawn vertically in the empty column after it.

#include "meters/MeterDraw.h"

#include <QColor>
#include <QString>

class QPainter;

class ChannelCluster : public meterDraw
{
public:
    ChannelCluster();

    // The name, vertically, in the cluster's box, "Helvetica" in the label
    // colour.
    void DrawClusterName(QPainter& painter) const;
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
};
