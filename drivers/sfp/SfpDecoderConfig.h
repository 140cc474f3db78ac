#pragma once
// The decoder output of a 2110 personality (page 0xC0): which audio flow
// channel feeds each of the 16 output channels, and the reference offset.
// Results: 0 when the page was parsed, 1 when the record was left as it was.

#include "LogSite.h"
#include "SfpFlowRecords.h"

class cSfpDecoderConfig
{
public:
    cSfpDecoderConfig();
    // 0 when parsed; 1 (record unchanged, logged) for a missing image or a
    // page that is not the decoder-output page.
    [[nodiscard]] int ParseDecoderConfigPage(const uint8_t* page);
    void Clear();

    SfpDecoderConfigRec_s mRecord;

    SITE_LOG_MEMBERS
};
