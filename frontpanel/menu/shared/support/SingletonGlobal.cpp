/*
 * Maps a display name to its number once and keeps the result in a process-wide object.
 */
#include "SingletonGlobal.h"

#include "Singleton.h"

// The comparison is exact and case-sensitive: "leftmeterdisplay" gives DISPLAY_OTHER, as does an
// empty name.
cSingletonGlobal::cSingletonGlobal(const QString& name, int value)
    : miDisplay(name == QLatin1String("LeftMeterDisplay")    ? DISPLAY_LEFT
                : name == QLatin1String("RightMeterDisplay") ? DISPLAY_RIGHT
                                                             : DISPLAY_OTHER)
    , miValue(value)
{
}

cSingletonGlobal* cSingletonGlobal::GetInstance(const QString& name, int value)
{
    return cSingleton<cSingletonGlobal>::GetOrCreate([&] { return new cSingletonGlobal(name, value); },
                                                     nullptr);
}

void cSingletonGlobal::DeleteInstance()
{
    cSingleton<cSingletonGlobal>::Delete();
}
