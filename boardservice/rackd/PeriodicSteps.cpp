/*
 * Keeps the steps with their periods counted in ticks, and on each tick runs those whose count
 * divides the tick number.
 */
#include "boardservice/rackd/PeriodicSteps.h"

#include <exception>

namespace rackd {

Logger* cPeriodicSteps::mpLogger = nullptr;
LogLevel_e cPeriodicSteps::mLogLevel = MsgLevel_Info;

bool cPeriodicSteps::Add(Step step, uint32_t periodMs)
{
    // A period of 0 would lead to a division by zero in Tick.
    if (step == nullptr || periodMs == 0 || periodMs % kTickMs != 0)
        return false;
    mpLogger = Logger::GetInstance();
    mSteps.push_back({step, periodMs / kTickMs});
    return true;
}

void cPeriodicSteps::Tick()
{
    // Counted up first: a 100 ms step, kept as 10 ticks, runs on ticks 10 and 20.
    ++mTicks;
    for (const Entry& entry : mSteps) {
        if (mTicks % entry.everyTicks == 0)
            Run(entry.step);
    }
}

void cPeriodicSteps::Run(Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        SITE_CRITICAL("Exception %s", e.what());
    } catch (...) {
        SITE_CRITICAL("Exception %s", "of unknown type");
    }
}

} // namespace rackd
