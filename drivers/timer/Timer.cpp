/*
 * Keeps a start stamp, a limit and a running flag; expiry is worked out only when a caller asks.
 * Stop and SetTimeout restamp the start, so elapsed time on a stopped timer counts from the stop.
 */
#include "Timer.h"

#include "Plat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

uint32_t cTimer::GetCurrentTimeMs()
{
    struct timespec ts;
    if (plat::ClockGetTime(CLOCK_MONOTONIC, &ts) != 0) {
        std::printf("Timer Err : ");
        std::printf("GetTime Failed.  Reason: %s\n", std::strerror(errno));
        return 0;
    }
    // The cast keeps the low 32 bits: 4294967300 ms reads as 4.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

cTimer::cTimer(uint32_t timeoutMs) : muStart(GetCurrentTimeMs()), muTimeout(timeoutMs), mbRunning(true) {}

void cTimer::Start()
{
    muStart = GetCurrentTimeMs();
    mbRunning = true;
}

void cTimer::StartIfStopped()
{
    if (!mbRunning)
        Start();
}

void cTimer::StartWithTimeout(uint32_t ms)
{
    muTimeout = ms;
    Start();
}

void cTimer::Stop()
{
    muStart = GetCurrentTimeMs();
    mbRunning = false;
}

void cTimer::SetTimeout(uint32_t ms)
{
    Stop();
    muTimeout = ms;
}

uint32_t cTimer::GetElapsedMs() const { return GetCurrentTimeMs() - muStart; }

bool cTimer::IsExpired()
{
    if (!mbRunning)
        return true;
    if (GetElapsedMs() <= muTimeout)
        return false;
    Stop();
    return true;
}

bool cTimer::CheckAndStop()
{
    if (!mbRunning)
        return false;
    // Taken before Stop, which moves muStart to now and would leave nothing elapsed.
    const bool expired = GetElapsedMs() > muTimeout;
    Stop();
    return expired;
}
