/*
 * Stateless helpers; MarkerLeft does not clamp, so callers check the range first.
 */
#include "widgets/SliderMarker.h"

#include "style/SystemColor.h"

#include <QLabel>

void SetUpValueLabel(QLabel& label, const QRect& geometry)
{
    label.setTextFormat(Qt::PlainText);
    QFont font = label.font();
    font.setPointSize(14);
    label.setFont(font);
    label.setText(QStringLiteral("0"));
    label.setGeometry(geometry);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void SetRampColours(QLinearGradient& ramp, const QString& start, const QString& end)
{
    ramp.setColorAt(0.0, cSysColor::GetColor(start));
    ramp.setColorAt(1.0, cSysColor::GetColor(end));
}

int MarkerLeft(const QRect& travel, float value, float halfWidth)
{
    // QRect's right() is left + width - 1, hence the + 1. A travel from 30 to 274 spans 245, so
    // value 50 with half width 5 gives 147.5, cut to 147.
    const float span = float(travel.right() - travel.left() + 1);
    return int(float(travel.left()) + span * value / 100.0f - halfWidth);
}
