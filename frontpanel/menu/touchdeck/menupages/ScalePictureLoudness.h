#pragma once
// The Meter Scales page's preview picture: one bar of 80 x 167 pixels with
// the scale labels on the right. Its lookup table is the chosen scale's
// table turned bottom-up (or, without one, a linear table); until the page
// configures a scale it shows AES labels and segments.

#include "ScalePictureBase.h"

namespace touchdeck {

class ScalePictureLoudness : public ScalePictureBase
{
public:
    static constexpr MeterPictureHeader kHeader{80, 167, 8, 5, 4, 1, 1};

    explicit ScalePictureLoudness(QObject* parent = nullptr);

protected:
    void FillLevelTable(int16_t* table, int count) override;
    void AddScaleLabels() override;
    void AddColourBoundaries() override;
};

} // namespace touchdeck
