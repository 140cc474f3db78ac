/*
 * Forwards access to and deletion of the shared solo state to cSingleton.
 */
#include "meters/MeterSoloState.h"

#include "Singleton.h"

cMeterSoloState* cMeterSoloState::GetInstance()
{
    return cSingleton<cMeterSoloState>::Get();
}

void cMeterSoloState::DeleteInstance()
{
    cSingleton<cMeterSoloState>::Delete();
}
