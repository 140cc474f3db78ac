#pragma once
// Reader of the system settings service's network settings
// ("SysNetworkSettings"). Problems are console lines ("ZUZ ERROR : ...");
// nothing is logged or thrown.

#include "SystemSettings.h"

class cJsonParseSysNetwork
{
public:
    // Fills *record (which the caller zeroed). "Iface", "Mac", "IpAddress",
    // "Netmask", "Gateway", "Dns": a non-empty string is copied (cut to the
    // field, terminated); an empty string gives the field's fallback ("",
    // "00:00:00:00:00:00" or "0.0.0.0") and, except for "Dns", its console
    // line; a missing key, JSON null or a value of another type leaves the
    // field empty without a line. "Dhcp": a present non-null value gives 1
    // when it is JSON true, else 0. "OriginFromFp": 1 when JSON true.
    // 0, or -1 (with a console line) when the text is not a JSON object.
    int Parse(const char* text, IpStatusString_s* record);
};
