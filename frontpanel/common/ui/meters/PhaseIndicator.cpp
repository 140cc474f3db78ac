/*
 * Draws the phase strip in one of two colours looked up by name once, at construction, so that a
 * repaint needs no lookup.
 */
#include "meters/PhaseIndicator.h"

#include "style/SystemColor.h"

#include <QPainter>

PhaseIndicator::PhaseIndicator()
    : mInPhaseColour(cSysColor::GetColor(QStringLiteral("DarkOliveGreen")))
    , mOutOfPhaseColour(cSysColor::GetColor(QStringLiteral("Red")))
{
}

void PhaseIndicator::Draw(QPainter& painter) const
{
    if (!mbShown)
        return;
    painter.fillRect(miX + 2, miY + 10, miWidth - 2 + miExtraWidth, 8,
                     mbInPhase ? mInPhaseColour : mOutOfPhaseColour);
}
