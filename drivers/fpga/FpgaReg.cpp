/*
 * Passes register accesses on to the shared core, which constructing any register object requests.
 * The helpers look the core up on each call, so they return 1 instead of using a null pointer.
 */
#include "FpgaReg.h"

#include "FpgaCore.h"

cFpgaReg::cFpgaReg() { cFpgaCore::GetInstance(); }

int cFpgaReg::RegRead(FpgaRegister* reg)
{
    cFpgaCore* core = cFpgaCore::Existing();
    return core != nullptr ? core->Read(reg) : 1;
}

int cFpgaReg::RegWrite(const FpgaRegister* reg)
{
    cFpgaCore* core = cFpgaCore::Existing();
    return core != nullptr ? core->WriteReg(reg) : 1;
}

int cFpgaReg::RegWriteVerify(const FpgaRegister* reg)
{
    cFpgaCore* core = cFpgaCore::Existing();
    return core != nullptr ? core->WriteVerify(reg) : 1;
}

int cFpgaReg::ReadWord(int map, uint32_t* value)
{
    FpgaRegister reg{map, 0, 0xFFFFFFFFu};
    int rc = RegRead(&reg);
    *value = rc == 0 ? reg.value : 0;
    return rc;
}
