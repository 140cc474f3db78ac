#pragma once
// Parser of the hardware manager's "HwmSignalStatus" for the front panels.
// Every parse starts from the start values below, so a key missing from a
// message never shows an earlier message's value. Nothing is logged or
// thrown.

#include "MqSignalStatus.h"

#include <cstdint>
#include <string>

class cJsonParserSDIStatus
{
public:
    // True when "EncodedStatus", "Slot", "Status", "Type", "IsVideoEnabled"
    // and "ClkSrcLockStatus" are all present, whatever their types; every
    // present key of the accepted type is stored even when one is missing.
    // "HdrStatus" and "SignalStatusStr" are optional.
    bool ParseSDIStatus(const char* text);

    // The 32-bit SDI status word; a JSON integer of the int32 or the uint32
    // range (a word with bit 31 set) is stored as its 32 bits.
    int32_t miEncodedStatus = -1;
    int32_t miSlot = -1;
    int32_t miStatus = -1;
    int32_t miType = -1;
    int32_t miClkSrcLockStatus = -1; // nonzero = locked
    int32_t miHdrStatus = mqsignal::kHdrStatusNone;
    bool mbIsVideoEnabled = false;
    std::string msSignalStatusStr = mqsignal::kSignalUnlocked;
};
