#pragma once
// The four audio flows of a 2110 personality (pages 0xA0..0xA3) as last read
// from one cage's module. Zeroed at construction; Clear marks them unknown
// (all 0xFF), which publishes as disabled flows.
// Results: 0 when the page was parsed, 1 when the records were left as they were.

#include "LogSite.h"
#include "SfpFlowRecords.h"
#include "SfpRequests.h"

class cSfpAudioFlow
{
public:
    cSfpAudioFlow();
    // flow 0..3. 0 when parsed; 1 (records unchanged, logged) for a missing
    // image, a page that is not audio flow page flow, or a flow above 3.
    [[nodiscard]] int ParseAudFlowPage(const uint8_t* page, int flow);
    void Clear();

    SfpAudioFlowRec_s mRecords[kSfpAudioFlows];

    SITE_LOG_MEMBERS
};
