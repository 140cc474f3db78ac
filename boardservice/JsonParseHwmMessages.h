#pragma once
// Reader of the option card's SDI status ("MXOptSDIStatus"): which input
// (slot, cage, connector type) and its raw 32-bit SDI status word. The
// hardware-manager status/request document arrives with the status
// messages.
//
// Nothing is logged or thrown; reactor thread only.

#include <cstdint>

namespace rackd {

class cJsonParseHwmMessages
{
public:
    // "Slot", "Cage", "ConnType" (int32 integers, 0 when absent or of
    // another type) and "Status" (an unsigned 32-bit integer). Returns 1 only
    // when "Status" is there as such; 0 for a text that is not a JSON
    // object or lacks it (the outputs are then unspecified).
    int ParseOptSdiStatus(const char* text, uint32_t* status, int* slot, int* cage, int* connectorType);
};

} // namespace rackd
