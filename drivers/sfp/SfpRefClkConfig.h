#pragma once
// The PTP reference clock of a 2110 personality (page 0xF0): lock,
// presence, control bits, domain, DSCP, VLAN and grandmaster identity.
// Results: 0 when the page was parsed, 1 when the record was left as it was.

#include "LogSite.h"
#include "SfpFlowRecords.h"

class cSfpRefClkConfig
{
public:
    cSfpRefClkConfig();
    // 0 when parsed; 1 (record unchanged, logged) for a missing image or a
    // page other than firstPage (0xF0 for every caller).
    [[nodiscard]] int ParseRefClkFlowPage(const uint8_t* page, uint8_t firstPage = 0xF0);
    // Every byte 0xFF.
    void Clear();

    SfpRefClkConfigRec_s mRecord;

    SITE_LOG_MEMBERS
};
