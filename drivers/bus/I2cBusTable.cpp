#include "I2cBusTable.h"

#include "Plat.h"
#include "Singleton.h"

cI2cBusTable* cI2cBusTable::GetInstance() { return cSingleton<cI2cBusTable>::Get(); }

cI2cBusTable* cI2cBusTable::Existing() { return cSingleton<cI2cBusTable>::Existing(); }

void cI2cBusTable::DeleteInstance() { cSingleton<cI2cBusTable>::Delete(); }

cI2cBusTable::~cI2cBusTable()
{
    for (int32_t fd : mDescriptors)
        if (fd >= 0)
            (void)plat::Close(fd); // nothing is left to do with a bus that fails to close
}
