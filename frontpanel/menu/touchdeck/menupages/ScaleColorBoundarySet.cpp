/*
 * Keeps one record per scale number in a map and sends each read and write through one lookup,
 * which gives null for an unknown number. Construction leaves the levels unset; red and yellow get
 * their defaults only when ResetToDefaults is called, and green has no setter here.
 */
#include "ScaleColorBoundarySet.h"

namespace touchdeck {

namespace {

// Red and yellow of each scale, hundredths of a dB relative to its reference.
constexpr int16_t kDefaults[cScaleColorBoundarySet::kScales][2] = {
    {800, -10},    // EBU
    {-2000, -3000}, // AES
    {0, -500},     // DIN
    {800, -10},    // BBC
    {0, -310},     // VU
    {0, -1010},    // EXTVU
    {0, -1010},    // NORDIC
};

} // namespace

cScaleColorBoundarySet::cScaleColorBoundarySet()
{
    for (int scale = 0; scale < kScales; ++scale)
        mBoundaries[scale] = std::make_shared<cScaleColorBoundary>(scale);
}

// The record stays owned by the map. Entries are never removed, so the pointer holds as long as
// the set lives.
cScaleColorBoundary* cScaleColorBoundarySet::Find(int scale) const
{
    const auto it = mBoundaries.find(scale);
    return it == mBoundaries.end() ? nullptr : it->second.get();
}

void cScaleColorBoundarySet::ResetToDefaults()
{
    // The scale number is also the row in kDefaults: scale 1 gets red -2000 and yellow -3000, that
    // is -20 dB and -30 dB.
    for (int scale = 0; scale < kScales; ++scale) {
        SetRed(scale, kDefaults[scale][0]);
        SetYellow(scale, kDefaults[scale][1]);
    }
}

void cScaleColorBoundarySet::SetRed(int scale, int16_t level)
{
    if (cScaleColorBoundary* b = Find(scale))
        b->miRed = level;
}

void cScaleColorBoundarySet::SetYellow(int scale, int16_t level)
{
    if (cScaleColorBoundary* b = Find(scale))
        b->miYellow = level;
}

int16_t cScaleColorBoundarySet::Red(int scale) const
{
    const cScaleColorBoundary* b = Find(scale);
    return b != nullptr ? b->miRed : cScaleColorBoundary::kUnset;
}

int16_t cScaleColorBoundarySet::Yellow(int scale) const
{
    const cScaleColorBoundary* b = Find(scale);
    return b != nullptr ? b->miYellow : cScaleColorBoundary::kUnset;
}

int16_t cScaleColorBoundarySet::Green(int scale) const
{
    const cScaleColorBoundary* b = Find(scale);
    return b != nullptr ? b->miGreen : cScaleColorBoundary::kUnset;
}

} // namespace touchdeck
