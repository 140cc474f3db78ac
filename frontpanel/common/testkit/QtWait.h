#pragma once
// Deadline waits for widget tests: the Qt event loop keeps running (timers
// fire, sockets are polled, repaints happen) while the condition is checked.

#include <chrono>
#include <functional>

namespace fptest {

// Runs the event loop until `done` holds (true) or the timeout has passed
// (false, after one last look). `poll` is the longest pause between looks.
bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds poll = std::chrono::milliseconds(2));

} // namespace fptest
