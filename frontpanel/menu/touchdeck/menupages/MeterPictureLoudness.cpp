/*
 * Supplies the loudness bar's level table, labels and colour limits to the base class through
 * three overrides; a new span or bottom takes effect only when the table is filled again.
 */
#include "MeterPictureLoudness.h"

#include <cstdint>

namespace touchdeck {

MeterPictureLoudness::MeterPictureLoudness(QObject* parent)
    : MeterPictureBase(parent)
{
    Init(kHeader);
}

void MeterPictureLoudness::FillLevelTable(int16_t* table, int count)
{
    FillLinearTable(table, count, miSpan, miBottom);
}

void MeterPictureLoudness::AddScaleLabels()
{
    static const char* const kTexts[] = {"-36", "-30", "-24", "-18", "-12", " -6", "Ref", " +6", "+12", "+18"};
    // Ten labels 600 apart run from -3600 to 1800, in step with the texts.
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
