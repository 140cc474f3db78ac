/*
 * Exercises the rationing of repeated log lines on three levels: one gate by itself, the shared
 * table that keeps a gate per key, and the site macros as their records arrive at a sink. Time is
 * passed in by hand or comes from gFakeNow, so no test sleeps through an interval. The table is a
 * process-wide singleton, so the tests that use it finish with SingletonRegistry::ResetAll and
 * leave no used gate to the next one.
 */
#include "LogRate.h"
#include "LogSite.h"

#include "testsupport/LogCapture.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using testsupport::cLogCapture;

namespace {

using Clock = cLogRate::Clock;
using std::chrono::milliseconds;

TEST(LogRateTest, FirstAtOnceThenOnePerIntervalWithTheCountHeldBack)
{
    // The expected count covers the refusals since the last admitted call: at 10000 those at 1,
    // 5000 and 9999 make 3, and at 95000 there were none since 20000.
    const struct
    {
        int atMs;
        bool admitted;
        unsigned held; // when admitted
    } steps[] = {
        {0, true, 0},      {1, false, 0},     {5000, false, 0}, {9999, false, 0},
        {10000, true, 3},  {10001, false, 0}, {19999, false, 0}, // 10 s after the last admitted, not the first
        {20000, true, 2},  {95000, true, 0},  {95000, false, 0},
    };
    cLogRate gate;
    const Clock::time_point start{};
    for (const auto& s : steps) {
        // A value no step expects, so a gate that admits without writing the count fails.
        unsigned held = 12345;
        EXPECT_EQ(gate.Admit(start + milliseconds(s.atMs), &held), s.admitted) << s.atMs << " ms";
        if (s.admitted) {
            EXPECT_EQ(held, s.held) << s.atMs << " ms";
        }
    }
}

TEST(LogRateTest, EachKindHasItsOwnGate)
{
    cLogRates* rates = cLogRates::GetInstance();
    ASSERT_NE(rates, nullptr);
    // The key is the address, not the value: both hold 0 and are still two kinds.
    static const char kindA = 0, kindB = 0;
    const Clock::time_point t{};
    unsigned held = 0;
    EXPECT_TRUE(rates->Admit(&kindA, &held, t));
    EXPECT_FALSE(rates->Admit(&kindA, &held, t + milliseconds(1)));
    EXPECT_TRUE(rates->Admit(&kindB, &held, t + milliseconds(1)));
    SingletonRegistry::ResetAll(); // a test's reset starts every kind afresh
    EXPECT_TRUE(cLogRates::GetInstance()->Admit(&kindA, &held, t + milliseconds(2)));
    SingletonRegistry::ResetAll();
}

Clock::time_point gFakeNow{};
Clock::time_point FakeNow() { return gFakeNow; }

// A class that logs the way the call sites do.
struct cRefuser
{
    SITE_LOG_MEMBERS
    static void Refuse(const char* why) { SITE_WARN_LIMITED("Refused: %s", why); }
    static void Chatter() { SITE_DEBUG_LIMITED("Refused quietly"); }
};
Logger* cRefuser::mpLogger = nullptr;
LogLevel_e cRefuser::mLogLevel = MsgLevel_Warn;

class LimitedSiteTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        cRefuser::mpLogger = Logger::GetInstance();
        // The Logger itself lets Debug through, so only the class's own level decides what is
        // filtered.
        cRefuser::mpLogger->SetLogLevel(MsgLevel_Debug);
        gFakeNow = Clock::time_point{};
    }
    // The capture starts the rate afresh: the clock is set after it.
    static void UseFakeClock() { cLogRates::GetInstance()->SetClock(&FakeNow); }
    void TearDown() override
    {
        // The pointer goes first, because ResetAll frees the Logger it refers to.
        cRefuser::mpLogger = nullptr;
        SingletonRegistry::ResetAll();
        cRunRootTest::TearDown();
    }
};

TEST_F(LimitedSiteTest, AFloodOfOneSiteGivesItsFirstRecordThenACountAndTheNext)
{
    cLogCapture capture;
    ASSERT_TRUE(capture.Ok()) << capture.Error();
    UseFakeClock();
    for (int i = 0; i < 1000; ++i)
        cRefuser::Refuse(i == 0 ? "first" : "again");
    // All 1000 calls came at time zero: one was admitted and 999 held back. One whole interval
    // later the next call is due, and it brings the count with it.
    gFakeNow += cLogRate::kInterval;
    cRefuser::Refuse("after the interval");
    std::vector<testsupport::SinkMessageParts> parts;
    for (const auto& r : capture.Records()) {
        const auto p = testsupport::SplitSinkMessage(r.message);
        if (!p || !p->hasCallSite || p->file != "LogRateTest.cpp")
            continue; // the logger's own lines (its attach)
        EXPECT_EQ(r.level, 30) << r.message;
        parts.push_back(*p);
    }
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, "Refused: first");
    EXPECT_EQ(parts[1].text, "999 more lines like the next were held back since the last of them");
    EXPECT_EQ(parts[2].text, "Refused: after the interval");
    // The count names its site by the site's own file and line.
    for (const auto& p : parts)
        EXPECT_EQ(p.line, parts[0].line);
}

TEST_F(LimitedSiteTest, ARecordTheClassLevelFiltersDoesNotUseItsGate)
{
    cLogCapture capture;
    ASSERT_TRUE(capture.Ok()) << capture.Error();
    // Had this filtered call used up the gate, the second Chatter would be held back and the count
    // at the end would be 0.
    cRefuser::Chatter(); // Debug, below the class's Warn
    cRefuser::SetLogLevel(MsgLevel_Debug);
    cRefuser::Chatter();
    cRefuser::SetLogLevel(MsgLevel_Warn);
    EXPECT_EQ(capture.Count("Refused quietly"), 1u);
}

} // namespace
