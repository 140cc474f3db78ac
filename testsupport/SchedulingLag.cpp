/*
 * Measures how late the machine wakes a sleeping thread: a background thread naps in a loop and
 * keeps its largest delay, which Stop returns after joining it.
 */
#include "testsupport/SchedulingLag.h"

#include <algorithm>
#include <chrono>

namespace testsupport {

namespace {

// How long the thread asks to sleep each time.
constexpr auto kNap = std::chrono::milliseconds(5);

} // namespace

void cSchedulingLag::Start()
{
    // Ends an earlier run first, as assigning to a joinable std::thread terminates the program.
    Stop();
    mLongestMs = 0;
    mRunning = true;
    mThread = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        while (mRunning) {
            const Clock::time_point asked = Clock::now() + kNap;
            std::this_thread::sleep_until(asked);
            // Whole milliseconds: a wake-up 12.7 ms late counts as 12.
            const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
            mLongestMs = std::max<long long>(mLongestMs.load(), late);
        }
    });
}

Millis cSchedulingLag::Stop()
{
    mRunning = false;
    if (mThread.joinable())
        mThread.join();
    return Longest();
}

} // namespace testsupport
