/*
 * Polls a condition until it holds or a steady-clock deadline passes, so changes of the wall clock
 * do not matter. ResendUntil also repeats an action before each round of polling.
 */
#include "testsupport/Wait.h"

#include <thread>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntilTime(const std::function<bool()>& done, Clock::time_point deadline, Millis poll)
{
    for (;;) {
        if (done())
            return true;
        const auto now = Clock::now();
        // Asked once more, as it may have come true since the check above.
        if (now >= deadline)
            return done();
        // Never sleeps past the deadline: with a poll of 50 ms and 20 ms left it sleeps 20 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(poll, deadline - now));
    }
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll)
{
    return WaitUntilTime(done, Clock::now() + timeout, poll);
}

bool ResendUntil(const std::function<void()>& send, const std::function<bool()>& done,
                 Millis timeout, Millis every)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        send();
        // The last round is cut at the deadline. Even with a zero timeout, send and done each run.
        const auto next = std::min(Clock::now() + every, deadline);
        if (WaitUntilTime(done, next, Millis(5)))
            return true;
        if (Clock::now() >= deadline)
            return false;
    }
}

} // namespace testsupport
