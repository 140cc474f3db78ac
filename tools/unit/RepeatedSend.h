#pragma once
// A stand-in's documents sent again and again against late joiners: a
// subscriber that connects after a publication never sees it, so the first
// send is repeated every period until count sends went out. One thread.

#include <chrono>

class cRepeatedSend
{
public:
    using Clock = std::chrono::steady_clock;

    // Nothing is due before the first Restart.
    cRepeatedSend(int count, std::chrono::milliseconds period) : miCount(count), mPeriod(period), miSent(count) {}

    // The first send is due at once.
    void Restart()
    {
        miSent = 0;
        mNext = Clock::now();
    }

    // True when a send is due now; the caller sends, and it is counted.
    bool Due()
    {
        if (miSent >= miCount || Clock::now() < mNext)
            return false;
        ++miSent;
        mNext += mPeriod;
        return true;
    }

private:
    int miCount;
    std::chrono::milliseconds mPeriod;
    int miSent;
    Clock::time_point mNext;
};
