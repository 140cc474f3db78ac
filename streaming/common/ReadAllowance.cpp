/*
 * Limits a byte rate with a bucket that starts full, refills with time and holds at most mBurst
 * bytes. Callers ask Available or WaitFor, then report use through Take. Times are in
 * microseconds.
 */
#include "ReadAllowance.h"

#include <algorithm>

cReadAllowance::cReadAllowance(uint64_t burst, uint64_t perSecond, int64_t nowUs)
    : mBurst(burst), mPerSecond(perSecond), mAvailable(burst), mRefilledUs(nowUs)
{
}

uint64_t cReadAllowance::Available(int64_t nowUs)
{
    // Whole bytes only; the remainder's time stays for the next refill.
    const int64_t elapsed = std::max<int64_t>(0, nowUs - mRefilledUs);
    const uint64_t earned = static_cast<uint64_t>(elapsed) * mPerSecond / 1000000;
    if (mAvailable + earned >= mBurst) {
        mAvailable = mBurst;
        mRefilledUs = nowUs;
    } else if (earned > 0) {
        mAvailable += earned;
        // At 3 bytes per second, 500000 us earn 1 byte; the mark advances 333333 us and the other
        // 166667 us count next time.
        mRefilledUs += static_cast<int64_t>(earned * 1000000 / mPerSecond);
    }
    return mAvailable;
}

void cReadAllowance::Take(uint64_t bytes)
{
    // Clamped, since an unsigned value would wrap below zero.
    mAvailable -= std::min(bytes, mAvailable);
}

int64_t cReadAllowance::WaitFor(uint64_t bytes, int64_t nowUs)
{
    // More than a full bucket can never be there, so the wait is for a full one.
    const uint64_t wanted = std::min(bytes, mBurst);
    const uint64_t available = Available(nowUs);
    if (available >= wanted)
        return 0;
    // Rounded up: at that time the bytes are there.
    const uint64_t missing = wanted - available;
    return static_cast<int64_t>((missing * 1000000 + mPerSecond - 1) / mPerSecond) - (nowUs - mRefilledUs);
}
