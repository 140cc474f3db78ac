#pragma once
// The machine's load, measured as a process test runs: a thread of the test
// that sleeps a few milliseconds over and over and notes how much later
// than asked it woke. A bound on how promptly a program under test acts
// (its beats, its answers) that the machine's load alone could break
// carries this lag: a program that stalls by itself fails the bound on a
// quiet machine and a loaded one alike, while cores taken by others (two
// cores shared by the suite's parallel tests, a crowd of processes the
// test runs) move the bound by what they made any thread wait.

#include "testsupport/Wait.h"

#include <atomic>
#include <thread>

namespace testsupport {

class cSchedulingLag
{
public:
    cSchedulingLag() = default;
    ~cSchedulingLag() { Stop(); }
    cSchedulingLag(const cSchedulingLag&) = delete;
    cSchedulingLag& operator=(const cSchedulingLag&) = delete;

    // Starts measuring (again, from nothing).
    void Start();
    // Stops measuring; the longest lateness seen.
    Millis Stop();
    // The longest lateness seen so far.
    Millis Longest() const { return Millis(mLongestMs.load()); }

private:
    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<long long> mLongestMs{0};
};

} // namespace testsupport
