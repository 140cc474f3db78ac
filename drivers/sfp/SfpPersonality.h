#pragma once
// The JSON form of one SFP personality, shared by the version information
// ("HwmVersionInfo") and the SFP status message ("HwmSfpFlowStatus").

#include "SfpCageInfo.h"
#include "SfpJson.h"

class cSfpPersonality
{
public:
    // Adds "Id", "Approved", "Version" ("major.minor"), "Tag" ("0x%08x"),
    // "Tamsk Pn", "Descr Short" and "Descr Long" to object.
    static void AddToJson(const SfpApprPers_s& pers, rapidjson::Value& object, SfpJsonAlloc& alloc);
};
