#pragma once
// The video flow of a 2110 personality (page 0x90) as last read from one
// cage's module. Zeroed at construction; Clear marks it unknown (all 0xFF),
// which publishes as a disabled flow.
// Results: 0 when the page was parsed, 1 when the record was left as it was.

#include "LogSite.h"
#include "SfpFlowRecords.h"

#include <string>

class cSfpVideoFlow
{
public:
    cSfpVideoFlow();
    // 0 when the page was parsed; 1 (record unchanged, logged) when the page
    // image is missing or is not the video flow page.
    [[nodiscard]] int ParseVidFlowPage(const uint8_t* page);
    void Clear();
    // The format name of the three SDI detail bytes ("1080i50").
    std::string VideoFormatText() const;

    SfpVideoFlowRec_s mRecord;

    SITE_LOG_MEMBERS
};
