#include "ScalePictureLoudness.h"

#include "meters/MeterScaleTables.h"

#include <algorithm>

namespace touchdeck {

ScalePictureLoudness::ScalePictureLoudness(QObject* parent)
    : ScalePictureBase(parent)
{
    Init(kHeader);
}

void ScalePictureLoudness::FillLevelTable(int16_t* table, int count)
{
    const int16_t* scale = ScaleTable();
    if (scale == nullptr) {
        FillLinearTable(table, count, miSpan, miBottom);
        return;
    }
    // Row i shows scale entry count - 1 - i: the scale's top row is its
    // entry 0; the table holds no more rows than the scale has.
    const int n = std::clamp(count, 0, kMeterRows);
    for (int i = 0; i < n; ++i)
        table[i] = scale[n - 1 - i];
    std::fill(table + n, table + kLevelTableSize, kLevelAbove);
}

void ScalePictureLoudness::AddScaleLabels()
{
    AddScaleLabel(-6000, "-60");
    AddScaleLabel(-4000, "-40");
    AddScaleLabel(-3000, "-30");
    AddScaleLabel(-2000, "-20");
    AddScaleLabel(0, "-00");
    AddRefLabel(0, "-24");
}

void ScalePictureLoudness::AddColourBoundaries()
{
    AddBoundary(-3000, QColor(72, 130, 14));
    AddBoundary(-2000, QColor(255, 255, 0));
    AddBoundary(0, QColor(255, 0, 0));
}

} // namespace touchdeck
