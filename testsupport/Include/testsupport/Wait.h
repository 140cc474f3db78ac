#pragma once
// Waits on conditions with deadlines: no test sleeps for a fixed time.

#include <chrono>
#include <functional>

namespace testsupport {

using Millis = std::chrono::milliseconds;

// Calls `done` until it returns true (then true) or the timeout has passed
// (then false, after one last look). `poll` is the pause between looks.
bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll = Millis(5));

// Against ZeroMQ's slow joiners: calls `send`, then waits up to `every` for
// `done`, and repeats until `done` holds (true) or the timeout has passed
// (false). `send` runs at least once.
bool ResendUntil(const std::function<void()>& send, const std::function<bool()>& done,
                 Millis timeout, Millis every = Millis(100));

} // namespace testsupport
