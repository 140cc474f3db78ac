#pragma once
// Millisecond timer on the monotonic clock (the plat clock, so tests can run
// it on a fake clock). Elapsed time is unsigned 32-bit arithmetic and stays
// right across the wrap of the millisecond counter.

#include <cstdint>

class cTimer
{
public:
    cTimer() = default;
    explicit cTimer(uint32_t timeoutMs);

    // Milliseconds of the monotonic clock (wrapping); 0 when it cannot be read.
    static uint32_t GetCurrentTimeMs();

    void Start();
    void StartIfStopped();
    void StartWithTimeout(uint32_t ms);
    void Stop();
    void SetTimeout(uint32_t ms);
    uint32_t GetElapsedMs() const;
    // True when stopped; otherwise true (and stopped) once more than the
    // time-out has elapsed.
    bool IsExpired();
    // False when stopped; otherwise stops and tells whether the time-out passed.
    bool CheckAndStop();
    bool IsRunning() const { return mbRunning; }
    uint32_t GetTimeout() const { return muTimeout; }

private:
    uint32_t muStart = 0;
    uint32_t muTimeout = 0;
    bool mbRunning = false;
};
