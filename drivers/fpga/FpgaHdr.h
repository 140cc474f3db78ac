#pragma once
// HDR flags of the SDI crosspoints (GLBL_HDR_DETECT, MAP 104).

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaHdr : public cFpgaReg, public cFpgaSingleton<cFpgaHdr>
{
public:
    cFpgaHdr();
    // HDR type of crosspoint xp as the status documents carry it
    // (mqsignal::kHdrStatus*); *last keeps the register value last seen.
    int GetHdrType(int* last, int xp);
    int GetHdrTypeForInput(int* last, int slot, int connectorType, int cage, int inputNo);

    int32_t miLastValue = 5;

    SITE_LOG_MEMBERS
};
