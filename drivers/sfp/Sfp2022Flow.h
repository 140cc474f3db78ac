#pragma once
// The decoder flow of a 2022-6 personality (page 0x90) as last read from one
// cage's module.
// Results: 0 when the page was parsed, 1 when the record was left as it was.

#include "LogSite.h"
#include "SfpFlowRecords.h"

#include <string>

class cSfp2022Flow
{
public:
    cSfp2022Flow();
    // 0 when parsed; 1 (record unchanged, logged) for a missing image or a
    // page that is not the flow page.
    [[nodiscard]] int ParsePage(const uint8_t* page);
    void Clear();
    // "HD-1920x1080i59.94", or "Invalid".
    std::string VideoFormatText() const;

    Sfp2022FlowRec_s mRecord;

    SITE_LOG_MEMBERS
};
