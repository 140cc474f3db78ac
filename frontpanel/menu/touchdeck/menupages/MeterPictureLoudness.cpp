#include "MeterPictureLoudness.h"

#include <algorithm>
#include <cstdint>

namespace touchdeck {

MeterPictureLoudness::MeterPictureLoudness(QObject* parent)
    : MeterPictureBase(parent)
{
    Init(kHeader);
}

void MeterPictureLoudness::FillLevelTable(int16_t* table, int count)
{
    const int n = std::clamp(count, 0, kLevelTableSize);
    for (int i = 0; i < n; ++i) {
        const int64_t level = -100LL * miBottom + (100LL * miSpan * i) / n;
        table[i] = static_cast<int16_t>(std::clamp<int64_t>(level, INT16_MIN, INT16_MAX));
    }
    std::fill(table + n, table + kLevelTableSize, kLevelAbove);
}

void MeterPictureLoudness::AddScaleLabels()
{
    static const char* const kTexts[] = {"-36", "-30", "-24", "-18", "-12", " -6", "Ref", " +6", "+12", "+18"};
    int16_t level = -3600;
    for (const char* text : kTexts) {
        AddScaleLabel(level, text);
        level = static_cast<int16_t>(level + 600);
    }
    AddRefLabel(0, "-24");
}

void MeterPictureLoudness::AddColourBoundaries()
{
    AddBoundary(-2000, QColor(51, 102, 255));
    AddBoundary(-100, QColor(72, 130, 14));
    AddBoundary(100, QColor(255, 101, 0));
}

} // namespace touchdeck
