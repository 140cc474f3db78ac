/*
 * Keeps time as a counter that sleeps and Advance move forward. Each move, and each newly
 * scheduled action, makes RunDue run the due actions on the calling thread, earliest first. One
 * mutex guards all the state, so it must be released before RunDue locks it again.
 */
#include "FakeClock.h"

#include <cerrno>

cFakeClock::cFakeClock(uint64_t startNs) : mNowNs(startNs) {}

bool cFakeClock::MonotonicNs(uint64_t* ns)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mbBroken) {
        errno = EINVAL;
        return false;
    }
    *ns = mNowNs;
    return true;
}

bool cFakeClock::RealtimeNs(uint64_t* ns)
{
    // A fixed wall-clock origin (2024-01-01) plus the fake monotonic time.
    std::lock_guard<std::mutex> lock(mMutex);
    *ns = 1704067200ull * 1000000000ull + mNowNs;
    return true;
}

void cFakeClock::SleepNs(uint64_t ns)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSleptNs += ns;
    }
    Advance(ns);
}

void cFakeClock::Advance(uint64_t ns)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mNowNs += ns;
    }
    RunDue();
}

void cFakeClock::At(uint64_t monotonicNs, std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mActions.emplace(monotonicNs, std::move(action));
    }
    RunDue();
}

uint64_t cFakeClock::Now()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mNowNs;
}

uint64_t cFakeClock::SleptNs()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSleptNs;
}

void cFakeClock::SetBroken(bool broken)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mbBroken = broken;
}

void cFakeClock::RunDue()
{
    // Actions run without the mutex: they may read the clock themselves.
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            auto it = mActions.begin();
            // With actions at 300 and 500, a jump from 100 to 500 runs both, and both read 500.
            if (it == mActions.end() || it->first > mNowNs)
                return;
            // Taken out of the map before it runs, so an action that calls Advance or At does not
            // start itself again.
            action = std::move(it->second);
            mActions.erase(it);
        }
        action();
    }
}
