#pragma once
// The time source behind plat::ClockGetTime/MonotonicNs/SleepNs. The system
// clock by default; in-process tests install a cFakeClock so waits of seconds
// cost nothing.

#include <cstdint>

class cPlatClock
{
public:
    virtual ~cPlatClock() = default;
    // Monotonic nanoseconds; false when the clock cannot be read (errno set).
    virtual bool MonotonicNs(uint64_t* ns) = 0;
    // Wall-clock nanoseconds since the epoch.
    virtual bool RealtimeNs(uint64_t* ns) = 0;
    // Returns after ns nanoseconds of this clock's time.
    virtual void SleepNs(uint64_t ns) = 0;
};

namespace plat {
cPlatClock& Clock();
// Test-only: installs a clock the caller keeps alive; null restores the
// system clock. Returns the previous installed clock (null for the system's).
cPlatClock* InstallClock(cPlatClock* clock);
} // namespace plat
