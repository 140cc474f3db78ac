#pragma once
// Reader of the application server's hardware information
// ("AppHwInformation"): the main board's serial number, management MAC,
// unit mode and the option card's part number. Problems are console lines
// ("ZUZ ERROR : ..." or the bare line); nothing is logged or thrown.

#include "ServerRecords.h"

class cJsonParseHwInfo
{
public:
    // Fills *record (which the caller zeroed) from "HwInformation"."0":
    // "SerialNumber", "ManagementMac" (strings), "BootId" (an integer of the
    // int32 range) and "PcbInfo"."OptionCard"."QPN" (string), each where
    // present with its type; texts are cut to their fields and terminated.
    // 0 on success; -1 when the text is not a JSON object, has no
    // "HwInformation" object, or no "0" object in it.
    int Parse(const char* text, HardwareInfo_s* record);
};
