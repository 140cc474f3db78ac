#include "FpgaReg.h"

#include "FpgaCore.h"

cFpgaCore* cFpgaReg::mpCore = nullptr;

cFpgaReg::cFpgaReg()
{
    if (mpCore == nullptr)
        mpCore = cFpgaCore::GetInstance();
}

int cFpgaReg::RegRead(FpgaRegister* reg) { return mpCore != nullptr ? mpCore->Read(reg) : 1; }
int cFpgaReg::RegWrite(const FpgaRegister* reg) { return mpCore != nullptr ? mpCore->WriteReg(reg) : 1; }
int cFpgaReg::RegWriteVerify(const FpgaRegister* reg) { return mpCore != nullptr ? mpCore->WriteVerify(reg) : 1; }

int cFpgaReg::ReadWord(int map, uint32_t* value)
{
    FpgaRegister reg{map, 0, 0xFFFFFFFFu};
    int rc = RegRead(&reg);
    *value = rc == 0 ? reg.value : 0;
    return rc;
}
