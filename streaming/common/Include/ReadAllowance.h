#pragma once
// How many bytes a connection's input may take: a burst at first, then a
// steady rate (a token bucket). Times are monotonic microseconds, given by
// the caller.

#include <cstdint>

class cReadAllowance
{
public:
    cReadAllowance(uint64_t burst, uint64_t perSecond, int64_t nowUs);

    // Bytes that may be taken at nowUs.
    uint64_t Available(int64_t nowUs);
    // bytes were taken (at most what Available said).
    void Take(uint64_t bytes);
    // Microseconds from nowUs until bytes (at most the burst) are available.
    int64_t WaitFor(uint64_t bytes, int64_t nowUs);

private:
    const uint64_t mBurst;
    const uint64_t mPerSecond;
    uint64_t mAvailable;
    int64_t mRefilledUs;
};
