#pragma once
// Helpers of the messaging tests: a fixture with its own run root, and a
// resend loop that keeps the Qt event loop running (the subscribers under
// test poll from Qt timers in this thread).

#include "QtWait.h"
#include "testsupport/RunRootTest.h"

#include <chrono>
#include <functional>

namespace fptest {

using Ms = std::chrono::milliseconds;

// Against ZeroMQ's slow joiners: calls `send`, runs the event loop up to
// `every` waiting for `done`, and repeats until `done` holds (true) or the
// timeout has passed (false).
inline bool ResendWithEvents(const std::function<void()>& send, const std::function<bool()>& done,
                             Ms timeout = Ms(5000), Ms every = Ms(100))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        send();
        if (WaitWithEvents(done, every))
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return done();
}

// Runs the event loop for a while, for tests that show nothing more arrives.
inline void RunEventsFor(Ms duration)
{
    WaitWithEvents([] { return false; }, duration);
}

class cFpMessagingTest : public testsupport::cRunRootTest
{
};

} // namespace fptest
