#pragma once
// The loudness bar's picture: one bar on a linear scale from -bottom to
// -bottom + span (whole LU, relative to the reference), scale labels on the
// right (-36 .. +18 by default), the reference on the left, blue below
// -1 LU, green within +-1 LU and orange above by default.

#include "MeterPictureBase.h"

namespace touchdeck {

class MeterPictureLoudness : public MeterPictureBase
{
public:
    static constexpr MeterPictureHeader kHeader{92, 220, 10, 3, 4, 1, 1};

    explicit MeterPictureLoudness(QObject* parent = nullptr);

    // Whole LU; RebuildLevelTable applies them.
    void SetSpan(int span) { miSpan = span; }
    void SetBottom(int bottom) { miBottom = bottom; }
    int Span() const { return miSpan; }
    int BottomLevel() const { return miBottom; }

protected:
    void FillLevelTable(int16_t* table, int count) override;
    void AddScaleLabels() override;
    void AddColourBoundaries() override;

private:
    int miSpan = 55;
    int miBottom = 36;
};

} // namespace touchdeck
