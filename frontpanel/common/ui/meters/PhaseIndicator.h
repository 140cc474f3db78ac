#pragma once
// The phase strip under a meter: dark olive green while in phase, red while
// out of phase. The first meter of a pair draws it wider so it spans the pair.

#include "meters/MeterDraw.h"

#include <QColor>

class QPainter;

class PhaseIndicator : public meterDraw
{
public:
    PhaseIndicator();

    // Only when shown: a box at x + 2, y + 10, (width - 2 + extra width) x 8.
    void Draw(QPainter& painter) const;

    bool mbInPhase = true;
    bool mbShown = false;
    int miExtraWidth = 0;
    QColor mInPhaseColour;
    QColor mOutOfPhaseColour;
};
