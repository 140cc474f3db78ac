#include "I2cBusXps.h"

#include "I2cBusSwitchPCA9564A.h"

namespace {

cI2cBusSwitchPCA9564A* gXps[2] = {nullptr, nullptr};

} // namespace

int CreateI2cBusXps(bool optionCard)
{
    if (gXps[0] == nullptr)
        gXps[0] = new cI2cBusSwitchPCA9564A(0x77, 1, "I2c U216 Bus XP");
    if (optionCard && gXps[1] == nullptr)
        gXps[1] = new cI2cBusSwitchPCA9564A(0x77, 0, "I2c Opt-SFP U1 Bus XP");
    return DisableAllI2cBusXps();
}

int DisableAllI2cBusXps()
{
    int rc = 0;
    for (cI2cBusSwitchPCA9564A* xp : gXps)
        if (xp != nullptr)
            rc |= xp->DisableAll();
    return rc;
}

int SelectI2cBusXpChannel(int index, uint32_t channel)
{
    const int rc = DisableAllI2cBusXps();
    if (cI2cBusSwitchPCA9564A* xp = GetI2cBusXp(index))
        xp->EnableChannel(channel);
    return rc;
}

cI2cBusSwitchPCA9564A* GetI2cBusXp(int index) { return index == 0 || index == 1 ? gXps[index] : nullptr; }

void DeleteI2cBusXps()
{
    for (cI2cBusSwitchPCA9564A*& xp : gXps) {
        delete xp;
        xp = nullptr;
    }
}
