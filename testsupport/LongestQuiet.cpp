/*
 * Finds the longest stretch without an arrival in a window, counting those before the first and
 * after the last.
 */
#include "testsupport/LongestQuiet.h"

#include <algorithm>

namespace testsupport {

Millis LongestQuiet(const std::vector<std::chrono::steady_clock::time_point>& arrivals,
                    std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    Millis longest{0};
    for (const std::chrono::steady_clock::time_point at : arrivals) {
        if (at < from || at > to)
            continue;
        longest = std::max(longest, std::chrono::duration_cast<Millis>(at - from));
        // Arrivals at 10 and 40 ms in a 0 to 100 window leave 60.
        from = at;
    }
    return std::max(longest, std::chrono::duration_cast<Millis>(to - from));
}

} // namespace testsupport
