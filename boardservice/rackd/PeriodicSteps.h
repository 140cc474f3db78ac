#pragma once
// The hardware manager's periodic steps on one timer of kTickMs: a step of
// a longer period runs on every n-th tick, and the steps due on one tick
// run in the order they were added. The first tick comes kTickMs after the
// timer starts, so a step of period P first runs P after it, as on a timer
// of its own.
//
// One timer rather than one per step: the reactor's loop keeps each
// timer's phase from the millisecond it was added, so two steps added a
// millisecond apart (a start-up preempted between them) wake the loop apart
// for as long as it runs. Two 10 ms steps out of phase doubled the loop's wake-ups, and a
// wake-up costs far more than the steps themselves.
//
// An exception from a step is logged at Critical, as the reactor logs one
// from a timer, and the tick's other steps still run.
//
// Main thread only.

#include "LogSite.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rackd {

class cPeriodicSteps
{
public:
    using Step = void (*)();
    static constexpr uint32_t kTickMs = 10;

    // Adds step, every periodMs; false (nothing added) for a null step or a
    // period that is not a whole number of ticks.
    [[nodiscard]] bool Add(Step step, uint32_t periodMs);
    // One tick: every step due on it, in the order added.
    void Tick();
    size_t Count() const { return mSteps.size(); }

    SITE_LOG_MEMBERS

private:
    struct Entry
    {
        Step step;
        uint32_t everyTicks;
    };
    void Run(Step step);

    std::vector<Entry> mSteps;
    uint64_t mTicks = 0;
};

} // namespace rackd
