/*
 * Turns a display number and a channel count into half-open slot ranges; each one passes through
 * Range, whose clamps keep both ends within 0..16.
 */
#include "MeterSplit.h"

#include <algorithm>

namespace barview {

namespace {

constexpr int kLeftDisplay = 1;

SlotRange_s Range(int first, int last)
{
    const int from = std::clamp(first, 0, int(kMaxSlots));
    // The lower limit is the clamped first, so a short count empties the range instead of
    // reversing it: Range(8, 6) gives 8..8.
    const int to = std::clamp(last, from, int(kMaxSlots));
    return {uint8_t(from), uint8_t(to)};
}

} // namespace

uint8_t UsableCount(int count)
{
    return uint8_t(std::clamp(count, 0, int(kMaxSlots)));
}

SlotRange_s SplitForDisplay(int display, uint8_t count)
{
    const int n = UsableCount(count);
    if (display == kLeftDisplay)
        return Range(0, std::min(n, int(kHalf)));
    return Range(kHalf, n);
}

SlotRange_s RebuildRange(uint8_t count, int metersToShow, int offset)
{
    const int n = UsableCount(count);
    if (metersToShow == kMaxSlots)
        return Range(0, n);
    if (offset != 0)
        return Range(offset, n);
    return Range(0, std::min(n, int(kHalf)));
}

SlotRange_s PublishRange(int display, uint8_t count)
{
    // The count plays no part here: with 6 channels the left range stays 0..8, where
    // SplitForDisplay gives 0..6.
    if (display == kLeftDisplay)
        return Range(0, kHalf);
    return Range(kHalf, UsableCount(count));
}

} // namespace barview
