#pragma once
// A clock for in-process tests: time stands still until a sleep or Advance
// moves it, so a 30 s lock wait costs nothing. Actions scheduled with At run
// (on the sleeping thread) once the clock passes their time, which lets a test
// change the board while the code under test waits.

#include "PlatClock.h"

#include <functional>
#include <map>
#include <mutex>

class cFakeClock : public cPlatClock
{
public:
    explicit cFakeClock(uint64_t startNs = 1000000000ull);

    bool MonotonicNs(uint64_t* ns) override;
    bool RealtimeNs(uint64_t* ns) override;
    void SleepNs(uint64_t ns) override;

    void Advance(uint64_t ns);
    void At(uint64_t monotonicNs, std::function<void()> action);
    uint64_t Now();
    // Total time slept through SleepNs.
    uint64_t SleptNs();
    // Makes MonotonicNs fail (errno EINVAL) while set.
    void SetBroken(bool broken);

private:
    void RunDue();

    std::mutex mMutex;
    uint64_t mNowNs;
    uint64_t mSleptNs = 0;
    bool mbBroken = false;
    std::multimap<uint64_t, std::function<void()>> mActions;
};
