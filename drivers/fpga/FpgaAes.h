#pragma once
// AES input status: bits 0-3 and 17 of the global source status (MAP 11).
// Result: FpgaSuccess_e (FpgaSuccess_Ok, 1, on success).

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaAes : public cFpgaReg, public cFpgaSingleton<cFpgaAes>
{
public:
    cFpgaAes();
    // out = MAP 11 AND 0x2000F (0 on failure).
    // Returns FpgaSuccess_Ok (1) on success, FpgaSuccess_Failed (0) on failure.
    [[nodiscard]] FpgaSuccess_e GetStatus(int* out);

    SITE_LOG_MEMBERS
};
