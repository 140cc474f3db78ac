#pragma once
// The system's clocks (CLOCK_MONOTONIC, CLOCK_REALTIME, nanosleep).

#include "PlatClock.h"

class cRealClock : public cPlatClock
{
public:
    bool MonotonicNs(uint64_t* ns) override;
    bool RealtimeNs(uint64_t* ns) override;
    void SleepNs(uint64_t ns) override;
};
