/*
 * Sends one level word twice, with bit 31 raised and then lowered, through the core if it already
 * exists; otherwise nothing is written.
 */
#include "FpgaLevelRequest.h"

#include "FpgaCore.h"
#include "Plat.h"

int FpgaStrobeLevelRequest(int map, uint32_t word)
{
    cFpgaCore* core = cFpgaCore::Existing();
    if (core == nullptr)
        return 1;
    FpgaRegister raised{map, word | 0x80000000u, 0xFFFFFFFFu};
    int rc = core->WriteReg(&raised);
    plat::SleepUs(50);
    FpgaRegister lowered{map, word & ~0x80000000u, 0xFFFFFFFFu};
    rc |= core->WriteReg(&lowered);
    return rc;
}
