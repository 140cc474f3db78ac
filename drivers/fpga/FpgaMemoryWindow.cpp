/*
 * Fetches one measurement word through the existing core, writing the address first because the
 * data read that follows depends on it.
 */
#include "FpgaMemoryWindow.h"

#include "FpgaCore.h"

int FpgaReadMeasureWord(uint32_t address, uint32_t* value)
{
    *value = 0;
    cFpgaCore* core = cFpgaCore::Existing();
    if (core == nullptr)
        return 1;
    FpgaRegister select{32, address, 0xFFFFFFFFu};
    if (core->WriteReg(&select) != 0)
        return 1;
    FpgaRegister data{34, 0, 0xFFFFFFFFu};
    if (core->Read(&data) != 0)
        return 1;
    *value = data.value;
    return 0;
}
