/*
 * Checks the two polling helpers that other tests rely on, for both their result and their timing.
 * WaitUntil polls a condition until it holds or the time is up; ResendUntil also repeats an action
 * at an interval. Lower time bounds are exact, while upper ones are generous so that a loaded
 * machine does not fail the test.
 */
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

TEST(WaitUntil, ReturnsAtOnceWhenTheConditionHolds)
{
    const auto start = Clock::now();
    EXPECT_TRUE(WaitUntil([] { return true; }, Millis(5000)));
    EXPECT_LT(Clock::now() - start, Millis(100));
}

TEST(WaitUntil, GivesUpAtTheDeadline)
{
    const auto start = Clock::now();
    EXPECT_FALSE(WaitUntil([] { return false; }, Millis(150)));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Millis(150));
    EXPECT_LT(took, Millis(1000));
}

TEST(WaitUntil, SeesAChangeMadeByAnotherThread)
{
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(Millis(30));
        flag = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return flag.load(); }, Millis(5000)));
    // The thread refers to the local flag, so it must end before the flag does.
    setter.join();
}

TEST(ResendUntil, SendsAgainUntilTheEffectAppears)
{
    int sent = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(ResendUntil([&] { ++sent; }, [&] { return sent >= 3; }, Millis(5000), Millis(20)));
    // The condition is looked at after each send and before the next: sends at about 0, 20 and 40
    // ms bring the count to 3, and no fourth follows.
    EXPECT_EQ(sent, 3);
    EXPECT_LT(Clock::now() - start, Millis(1000));
}

TEST(ResendUntil, SendsOnceWhenTheEffectIsImmediate)
{
    int sent = 0;
    EXPECT_TRUE(ResendUntil([&] { ++sent; }, [&] { return sent > 0; }, Millis(5000)));
    EXPECT_EQ(sent, 1);
}

TEST(ResendUntil, StopsAtTheDeadline)
{
    int sent = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(ResendUntil([&] { ++sent; }, [] { return false; }, Millis(200), Millis(50)));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Millis(200));
    EXPECT_LT(took, Millis(1000));
    // Sent at once, then again at most once per 50 ms: how many times a
    // loaded machine let it send in the 200 ms is its own business.
    EXPECT_GE(sent, 1);
    // The bound follows the time really taken: 200 ms allows 1 + 200 / 50 = 5 sends, and a slower
    // run allows more.
    EXPECT_LE(sent, 1 + std::chrono::duration_cast<Millis>(took).count() / 50);
}
