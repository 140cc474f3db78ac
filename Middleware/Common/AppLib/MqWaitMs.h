#pragma once
// Waits in whole milliseconds, as the drop watch's thread computes them for
// its wait (MqWatchLoop.h, MqAdmission.h). Private to the messaging core.

#include <algorithm>
#include <chrono>

// Milliseconds from now until `at`, rounded up (0 when past).
inline int MqMsUntil(std::chrono::steady_clock::time_point at, std::chrono::steady_clock::time_point now)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The sooner of two waits in milliseconds, -1 standing for none.
inline int MqSooner(int a, int b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}
