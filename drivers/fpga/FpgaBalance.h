#pragma once
// Balance register (MAP 91): current balance in bits 0-9, requested in bits
// 16-25, request strobe bit 31.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaBalance : public cFpgaReg, public cFpgaSingleton<cFpgaBalance>
{
public:
    cFpgaBalance();
    [[nodiscard]] int GetBalanceRaw(int* out);
    [[nodiscard]] int GetBalance(int* out);
    [[nodiscard]] int WriteBalanceRaw(uint32_t v);
    [[nodiscard]] int SetBalance(uint32_t level);

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int ReadMasked(uint32_t mask, int* out);
};
