#pragma once
// Which slots of a channel configuration a meter display shows and which
// mute, route and gain indices it publishes. The left display shows slots
// 0..7, every other display slots 8 and up; a configuration never gives the
// widget more than its 16 meters. Every range is first <= last, both within
// 0..16, whatever the count: a right display of a configuration with fewer
// than nine channels gets the empty range 8..8, never an index computed
// below zero.

#include <cstdint>

namespace barview {

constexpr uint8_t kMaxSlots = 16;
constexpr uint8_t kHalf = 8;

// Slots first .. last - 1 (last is one past).
struct SlotRange_s
{
    uint8_t first;
    uint8_t last;
};

// The count a configuration may use: at most kMaxSlots.
uint8_t UsableCount(int count);

// The slots a new configuration shows on the display (1 left; any other
// value the right display's half).
SlotRange_s SplitForDisplay(int display, uint8_t count);

// The slots a rebuild shows (meter set or meter count changed): all of them
// with 16 meters to show; otherwise the offset's half (offset 0: the first
// eight, else from the offset on). Not split by display.
SlotRange_s RebuildRange(uint8_t count, int metersToShow, int offset);

// The indices of the mute, route and gain arrays this display's requests
// name: 0..8 on the left display, 8..count on the others.
SlotRange_s PublishRange(int display, uint8_t count);

} // namespace barview
