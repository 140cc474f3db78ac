/*
 * Reads time from the system's monotonic and realtime clocks as nanoseconds and sleeps with
 * nanosleep. On a failed read the caller's value is left untouched.
 */
#include "RealClock.h"

#include <cerrno>
#include <ctime>

static bool ReadClock(clockid_t id, uint64_t* ns)
{
    struct timespec ts;
    if (clock_gettime(id, &ts) != 0)
        return false;
    *ns = uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
    return true;
}

bool cRealClock::MonotonicNs(uint64_t* ns) { return ReadClock(CLOCK_MONOTONIC, ns); }

bool cRealClock::RealtimeNs(uint64_t* ns) { return ReadClock(CLOCK_REALTIME, ns); }

void cRealClock::SleepNs(uint64_t ns)
{
    struct timespec req;
    req.tv_sec = time_t(ns / 1000000000ull);
    req.tv_nsec = long(ns % 1000000000ull);
    struct timespec rem;
    // A signal ends nanosleep early; going on with the remainder keeps the sleep from being cut
    // short.
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}
