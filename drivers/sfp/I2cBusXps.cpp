/*
 * Holds up to two PCA9564A switch objects in one process-wide set and routes the bus by closing
 * their channels before opening one. Creation comes first: until then, and after deletion, the
 * lookup gives null, so disabling and selecting pass over the absent switches and return 0.
 */
#include "I2cBusXps.h"

#include "I2cBusSwitchPCA9564A.h"
#include "Singleton.h"

#include <memory>

namespace {

// The process's crosspoints, on the singleton idiom: gone after
// SingletonRegistry::ResetAll like every other driver object.
struct BusXps_t {
    std::unique_ptr<cI2cBusSwitchPCA9564A> xps[2];
};

} // namespace

int CreateI2cBusXps(bool optionCard)
{
    BusXps_t* set = cStaticState<BusXps_t>::Get();
    if (set == nullptr)
        return 1;
    // A repeated call keeps the objects it finds, so pointers from GetI2cBusXp stay valid.
    if (!set->xps[0])
        set->xps[0] = std::make_unique<cI2cBusSwitchPCA9564A>(0x77, 1, "I2c U216 Bus XP");
    if (optionCard && !set->xps[1])
        set->xps[1] = std::make_unique<cI2cBusSwitchPCA9564A>(0x77, 0, "I2c Opt-SFP U1 Bus XP");
    return DisableAllI2cBusXps();
}

int DisableAllI2cBusXps()
{
    int rc = 0;
    for (int index = 0; index < 2; ++index)
        if (cI2cBusSwitchPCA9564A* xp = GetI2cBusXp(index))
            rc |= xp->DisableAll();
    return rc;
}

int SelectI2cBusXpChannel(int index, uint32_t channel)
{
    // The enable below is tried even when this disabling fails.
    const int rc = DisableAllI2cBusXps();
    if (cI2cBusSwitchPCA9564A* xp = GetI2cBusXp(index))
        (void)xp->EnableChannel(channel); // a failed enable shows as the module's failed read
    return rc;
}

cI2cBusSwitchPCA9564A* GetI2cBusXp(int index)
{
    BusXps_t* set = cStaticState<BusXps_t>::Existing();
    return set != nullptr && (index == 0 || index == 1) ? set->xps[index].get() : nullptr;
}

void DeleteI2cBusXps() { cStaticState<BusXps_t>::Delete(); }
