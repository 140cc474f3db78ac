/*
 * Installs its own fake clock on construction and puts the previous clock back on destruction, so
 * nested objects must end in reverse order.
 */
#include "ScopedFakeClock.h"

cScopedFakeClock::cScopedFakeClock(uint64_t startNs)
    : mClock(startNs), mpPrevious(plat::InstallClock(&mClock))
{
}

cScopedFakeClock::~cScopedFakeClock() { plat::InstallClock(mpPrevious); }
