#include "meters/ChannelCluster.h"

#include "meters/Text.h"
#include "style/SystemColor.h"

#include <QPainter>

ChannelCluster::ChannelCluster()
    : mLabelColour(cSysColor::GetColor(QStringLiteral("Orange")))
{
}

void ChannelCluster::DrawClusterName(QPainter& painter) const
{
    Text label;
    label.mText = mName;
    painter.setPen(mLabelColour);
    label.DrawVertical(painter, miX, miY, miWidth, miHeight, QFont(QStringLiteral("Helvetica")));
}

void ChannelCluster::Clear()
{
    const QColor colour = mLabelColour;
    *this = ChannelCluster();
    mLabelColour = colour;
}
