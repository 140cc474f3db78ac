#pragma once
// The hardware-information file ("/run/shm/data/PromHwInfo.json" by
// default): one compact JSON object that services outside the unit's
// programs read after boot,
//   {"ManagementMac":"..","PcbInfo":{"<Name>":{"QPN":"..","AssyRev":"..","ArtRev":".."},..},"BootId":n}
// with the boards in list order.

#include "LogSite.h"
#include "PcbInfo.h"

#include <string>
#include <vector>

class cHwInfoFile
{
public:
    // The document text, strings escaped as JSON requires.
    static std::string Build(const std::string& managementMac, const std::vector<PcbInfo_t>& boards, int bootId);

    // Replaces the file at path with text in one step: the text goes to a new
    // temporary file in the same folder (never following a link), is synced,
    // made read-only for everybody (0444) and renamed over the old file, so a
    // reader sees the old or the new content, never a part. True on success;
    // failures are logged and leave the old file as it was.
    static bool Write(const std::string& path, const std::string& text);

    SITE_LOG_MEMBERS
};
