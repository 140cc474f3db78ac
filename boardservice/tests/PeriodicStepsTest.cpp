// Rackd's periodic steps on one 10 ms timer: each step runs on the ticks of
// its period, the steps of one tick in the order they were added, as the
// separate timers of those periods ran them; an exception from one step
// leaves the others of its tick and the next ticks running.

#include "boardservice/rackd/PeriodicSteps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using rackd::cPeriodicSteps;

std::string gCalls;

void Fast() { gCalls += 'f'; }
void Slow() { gCalls += 's'; }
void Second() { gCalls += 'S'; }
void Other() { gCalls += 'o'; }
void Throws()
{
    gCalls += 'x';
    throw std::runtime_error("a step that fails");
}

class PeriodicStepsTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }

    // Ticks on up to tick last (the first is 1); the calls of ticks
    // first..last, one group per tick.
    std::string Ticks(int first, int last)
    {
        std::string groups;
        while (mTick < last) {
            gCalls.clear();
            mSteps.Tick();
            if (++mTick >= first)
                groups += (groups.empty() ? "" : " ") + gCalls;
        }
        return groups;
    }

    cPeriodicSteps mSteps;
    int mTick = 0;
};

TEST_F(PeriodicStepsTest, EachStepRunsOnTheTicksOfItsPeriodInTheOrderAdded)
{
    // Rackd's pattern: a 10 ms step, 100 ms steps, a 10 ms step among them.
    ASSERT_TRUE(mSteps.Add(Fast, 10));
    ASSERT_TRUE(mSteps.Add(Slow, 100));
    ASSERT_TRUE(mSteps.Add(Other, 10));
    ASSERT_TRUE(mSteps.Add(Second, 1000));
    EXPECT_EQ(Ticks(1, 11), "fo fo fo fo fo fo fo fo fo fso fo");
    EXPECT_EQ(Ticks(99, 101), "fo fsoS fo"); // the 1000 ms step first on the 100th tick
}

TEST_F(PeriodicStepsTest, PeriodsThatAreNoWholeNumberOfTicksAreRefused)
{
    struct Case
    {
        cPeriodicSteps::Step step;
        uint32_t periodMs;
        bool added;
    } cases[] = {{Fast, 10, true}, {Fast, 20, true}, {Fast, 0, false}, {Fast, 5, false},
                 {Fast, 15, false}, {nullptr, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodMs);
        cPeriodicSteps steps;
        EXPECT_EQ(steps.Add(c.step, c.periodMs), c.added);
        EXPECT_EQ(steps.Count(), c.added ? 1u : 0u);
    }
}

TEST_F(PeriodicStepsTest, AStepThatThrowsLeavesTheOtherStepsRunning)
{
    ASSERT_TRUE(mSteps.Add(Fast, 10));
    ASSERT_TRUE(mSteps.Add(Throws, 10));
    ASSERT_TRUE(mSteps.Add(Other, 10));
    EXPECT_EQ(Ticks(1, 2), "fxo fxo");
}

} // namespace
