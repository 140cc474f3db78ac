/*
 * Gives the readers word access to one window and turns FpgaDev's true-on-failure results into
 * true on success. Without a window object each access fails.
 */
#include "cardservice/FpgaReg.h"

namespace cardd {

cFpgaReg::cFpgaReg(uint64_t windowBase) : mpCore(cFpgaCore::GetInstance(windowBase))
{
}

bool cFpgaReg::ReadWord(uint32_t offset, uint32_t& value)
{
    RwFpgaRegister_t reg{offset, 0, 0xFFFFFFFFu};
    if (mpCore == nullptr || mpCore->Dev().ReadReg(&reg))
        return false;
    value = static_cast<uint32_t>(reg.value);
    return true;
}

bool cFpgaReg::WriteWord(uint32_t offset, uint32_t value)
{
    RwFpgaRegister_t reg{offset, value, 0xFFFFFFFFu};
    return mpCore != nullptr && !mpCore->Dev().WriteReg(&reg);
}

bool cFpgaReg::ReadEntry(uint32_t index, uint32_t& value)
{
    // The index must be written before the data register is read; if that write fails, the read is
    // skipped, as it could return another entry's data.
    return WriteWord(kIndexReg, index) && ReadWord(kDataReg, value);
}

} // namespace cardd
