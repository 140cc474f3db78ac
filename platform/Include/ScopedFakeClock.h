#pragma once
// Installs a cFakeClock for the scope of a test and restores the previous
// clock afterwards.

#include "FakeClock.h"

class cScopedFakeClock
{
public:
    explicit cScopedFakeClock(uint64_t startNs = 1000000000ull);
    ~cScopedFakeClock();
    cScopedFakeClock(const cScopedFakeClock&) = delete;
    cScopedFakeClock& operator=(const cScopedFakeClock&) = delete;
    cFakeClock& operator*() { return mClock; }
    cFakeClock* operator->() { return &mClock; }

private:
    cFakeClock mClock;
    cPlatClock* mpPrevious;
};
