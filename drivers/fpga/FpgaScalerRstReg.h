#pragma once
// Releases the video scaler from reset (MAP 7) in its fixed eleven-word order.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaScalerRstReg : public cFpgaReg, public cFpgaSingleton<cFpgaScalerRstReg>
{
public:
    static constexpr uint32_t kSequence[11] = {0x401, 0x601, 0x701, 0x781, 0x7C1, 0x7E1,
                                               0x7F1, 0x7F9, 0x7FB, 0x3FA, 0x3FE};
    cFpgaScalerRstReg();
    // All eleven words are written even when one fails; the OR of the results.
    [[nodiscard]] int Reset();

    SITE_LOG_MEMBERS
};
