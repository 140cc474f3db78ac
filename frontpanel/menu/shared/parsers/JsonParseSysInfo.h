#pragma once
// Reader of the system settings service's software information
// ("SysSoftwareSettings"): the system version, its validity and the
// installed cards. It keeps the last "SystemVersion" and "ValidState"
// between messages. Problems are console lines; nothing is logged or thrown.

#include "SystemSettings.h"

#include <string>

class cJsonParseSysInfo
{
public:
    // Fills *record (which the caller zeroed): "SystemVersion" and
    // "ValidState" (also kept here), then the first kSystemInfoMaxCards
    // entries of "Cards" in order (later entries are left out): "QpnInfo"
    // ("CardType", "Qpn", "AssyRev", "ArtRev"), "HwInfo" ("Qpn", "AssyRev",
    // "ArtRev"), "PcieSlavePresent", "ValidState", "Version", each where
    // present with its type. Texts are cut to their fields and terminated.
    // 0; -1 with a console line and nothing filled when the text is not a
    // JSON object.
    int Parse(const char* text, SystemInfo_s* record);

    std::string msSystemVersion;
    bool mbValidState = false;
};
