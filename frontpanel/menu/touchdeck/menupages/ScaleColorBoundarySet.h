#pragma once
// The colour boundaries of the seven meter scales (EBU 0, AES 1, DIN 2, BBC
// 3, VU 4, EXTVU 5, NORDIC 6), one record each, created at start with every
// level unset. Getters give -99 for a scale outside the set; setters ignore
// it. GUI thread only.

#include "ScaleColorBoundary.h"

#include <map>
#include <memory>

namespace touchdeck {

class cScaleColorBoundarySet
{
public:
    static constexpr int kScales = 7;

    cScaleColorBoundarySet();

    // The default red and yellow boundaries of every scale.
    void ResetToDefaults();
    void SetRed(int scale, int16_t level);
    void SetYellow(int scale, int16_t level);
    int16_t Red(int scale) const;
    int16_t Yellow(int scale) const;
    int16_t Green(int scale) const;

private:
    cScaleColorBoundary* Find(int scale) const;

    std::map<int, std::shared_ptr<cScaleColorBoundary>> mBoundaries;
};

} // namespace touchdeck
