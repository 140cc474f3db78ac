#pragma once
// What the volume and balance sliders share: the value labels, the marker's
// colour ramp and its position along the travel.

#include <QLinearGradient>
#include <QRect>
#include <QString>

class QLabel;

// A value label: 14 points, centred, text "0", at the given place.
void SetUpValueLabel(QLabel& label, const QRect& geometry);

// The ramp's colours at 0 and 1, by colour name.
void SetRampColours(QLinearGradient& ramp, const QString& start, const QString& end);

// Left edge of the marker for a value 0..100: travel.left + (travel width) x
// value / 100 - halfWidth, in single precision, cut toward zero.
int MarkerLeft(const QRect& travel, float value, float halfWidth);
