// cTimer on the plat clock (a fake one here), cValueMonitor and cDebounce.
#include "Debounce.h"
#include "ScopedFakeClock.h"
#include "Timer.h"
#include "ValueMonitor.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

namespace {

// Nanoseconds in a millisecond, the unit the fake clock is moved in.
constexpr uint64_t kMs = 1000000ull;

TEST(Timer, ExpiresOnlyAfterMoreThanTheTimeout)
{
    cScopedFakeClock clock;
    cTimer t;
    EXPECT_TRUE(t.IsExpired());     // stopped
    EXPECT_FALSE(t.CheckAndStop()); // stopped
    t.StartWithTimeout(20);
    // The comparison is strict: 20 ms elapsed is not over a limit of 20, 21 is.
    clock->Advance(20 * kMs);
    EXPECT_FALSE(t.IsExpired());
    clock->Advance(1 * kMs);
    EXPECT_TRUE(t.IsExpired());
    EXPECT_FALSE(t.IsRunning());
}

TEST(Timer, ElapsedSurvivesTheMillisecondWrap)
{
    // Starts at 4294967290 ms. Ten later the counter has wrapped to 4, and 4 - 4294967290 in 32
    // bits is still 10.
    cScopedFakeClock clock((uint64_t(0xFFFFFFFFu) - 5) * kMs);
    cTimer t(100);
    clock->Advance(10 * kMs);
    EXPECT_EQ(t.GetElapsedMs(), 10u);
    EXPECT_FALSE(t.IsExpired());
}

TEST(Timer, CheckAndStopReportsAndStops)
{
    cScopedFakeClock clock;
    cTimer t;
    // Leaves the timer stopped, so StartIfStopped below does start it and the 6 ms count from
    // there.
    t.SetTimeout(5);
    EXPECT_FALSE(t.IsRunning());
    t.StartIfStopped();
    clock->Advance(6 * kMs);
    EXPECT_TRUE(t.CheckAndStop());
    EXPECT_FALSE(t.IsRunning());
}

TEST(Timer, BrokenClockReadsZero)
{
    cScopedFakeClock clock;
    clock->SetBroken(true);
    // Not 0, so the 0 checked below must come from the call.
    uint32_t now = 1;
    const std::string printed = testsupport::StdoutOf([&] { now = cTimer::GetCurrentTimeMs(); });
    EXPECT_EQ(now, 0u);
    EXPECT_NE(printed.find("Timer Err : GetTime Failed."), std::string::npos);
}

TEST(ValueMonitor, TracksRangeAndLimits)
{
    cValueMonitor v;
    v.Init(0, 0, 0);
    v.Update(-5);
    EXPECT_EQ(v.miMin, -5);
    EXPECT_EQ(v.miMax, 0);
    v.SetLimits(10, 70);
    v.Update(71);
    EXPECT_TRUE(v.mbOutOfRange);
    // Back on the limit itself the flag clears, while 71 stays as the maximum.
    v.Update(70);
    EXPECT_FALSE(v.mbOutOfRange);
    EXPECT_EQ(v.miMax, 71);
}

TEST(Debounce, SixteenEqualSamplesDecide)
{
    cDebounce d;
    for (int i = 0; i < 15; ++i) {
        d.AddSample(1);
        EXPECT_EQ(d.miState, 2);
    }
    d.AddSample(1);
    EXPECT_EQ(d.miState, 1);
    // The history becomes 0xFFFE, neither all ones nor all zeros; fifteen more zeros push the last
    // one out.
    d.AddSample(0);
    EXPECT_EQ(d.miState, 2);
    for (int i = 0; i < 15; ++i)
        d.AddSample(0);
    EXPECT_EQ(d.miState, 0);
}

} // namespace
