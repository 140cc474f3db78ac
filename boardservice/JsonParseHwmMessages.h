#pragma once
// Readers of the option card's SDI status ("MXOptSDIStatus"): which input
// (slot, cage, connector type) and its raw 32-bit SDI status word; and of
// the hardware-manager status/request document ("HwmStatusOrRequest",
// written as HwmJsonMessageCreater writes its HwmMessage document).
//
// Nothing is logged or thrown; reactor thread only.

#include <cstdint>

#include "boardservice/HwmJsonMessageCreater.h"

namespace rackd {

class cJsonParseHwmMessages
{
public:
    // "Slot", "Cage", "ConnType" (int32 integers, 0 when absent or of
    // another type) and "Status" (an unsigned 32-bit integer). Returns 1 only
    // when "Status" is there as such; 0 for a text that is not a JSON
    // object or lacks it (the outputs are then unspecified).
    int ParseOptSdiStatus(const char* text, uint32_t* status, int* slot, int* cage, int* connectorType);
    // Accepts a document whose "Slot" is an integer other than -1 and equal
    // to slotFilter (any slot when the filter is -1); otherwise 0 and the
    // record untouched. On acceptance the record is reset (preset count -1,
    // numbers 0, texts empty) and filled: "PresetCount", "Type" (1..3, else
    // 0), "Status" (1..8, else 0), "Request" (1..5, else 0), the unsigned
    // status and mask members, "DolbyAutoMute"; members of another JSON
    // type are skipped. 1 when "Status" is nonzero or "Request" 1..5.
    int ParseHwmMessage(const char* text, int slotFilter, HwmMessage_t* record);
};

} // namespace rackd
