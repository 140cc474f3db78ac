/*
 * Reads the balance register under a mask and sends new values as a level request through
 * FpgaStrobeLevelRequest.
 */
#include "FpgaBalance.h"

#include "FpgaLevelRequest.h"

Logger* cFpgaBalance::mpLogger = nullptr;
LogLevel_e cFpgaBalance::mLogLevel = MsgLevel_Debug;

namespace {
constexpr int kMapBalance = 91;
}

cFpgaBalance::cFpgaBalance() { mpLogger = Logger::GetInstance(); }

int cFpgaBalance::ReadMasked(uint32_t mask, int* out)
{
    uint32_t v = 0;
    if (ReadWord(kMapBalance, &v) != 0) {
        SITE_CRITICAL("Failed to read balance");
        return 1;
    }
    // On a failed read out keeps its old value, so callers must test the result first.
    if (out != nullptr)
        *out = int(v & mask);
    return 0;
}

int cFpgaBalance::GetBalanceRaw(int* out) { return ReadMasked(0x03FF03FFu, out); }
int cFpgaBalance::GetBalance(int* out) { return ReadMasked(0x3FFu, out); }

int cFpgaBalance::WriteBalanceRaw(uint32_t v)
{
    if (FpgaStrobeLevelRequest(kMapBalance, v & 0x03FF03FFu) != 0) {
        SITE_CRITICAL("Failed to write balance");
        return 1;
    }
    return 0;
}

// Moves the level into the requested field and drops what exceeds 10 bits: 0x200 becomes
// 0x02000000, 0x400 becomes 0.
int cFpgaBalance::SetBalance(uint32_t level) { return WriteBalanceRaw((level << 16) & 0x03FF0000u); }
