// What the Dolby decoder stand-in sees: following the board's detection, it
// is locked only while pair 1 is Dolby and each new lock is the next item;
// on its own cycle it is always locked and steps through the items in time.

#include "DolbyStreamSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(DolbyStreamSource, FollowsTheDetectionAndTakesTheNextItemAtEachLock)
{
    const struct
    {
        bool pair1;
        bool locked;
        uint64_t position; // compared while locked
        bool changed;
    } steps[] = {
        {false, false, 0, false}, // PCM from the start
        {true, true, 0, true},    // the first lock: the first item
        {true, true, 0, false},   // still the same stream
        {false, false, 0, true},  // gone: PCM
        {false, false, 0, false},
        {true, true, 1, true},    // the next lock: the next item
        {false, false, 0, true},
        {true, true, 2, true},
    };
    size_t at = 0;
    cDolbyStreamSource source = cDolbyStreamSource::Following([&](bool* pair1) {
        *pair1 = steps[at].pair1;
        return true;
    });
    EXPECT_TRUE(source.Follows());
    const Clock::time_point t0 = Clock::now();
    DolbyStream_t stream;
    for (; at < std::size(steps); ++at) {
        SCOPED_TRACE(at);
        const DolbyStream_t before = stream;
        const Clock::time_point now = t0 + milliseconds(100 * at);
        ASSERT_TRUE(source.Next(now, &stream));
        EXPECT_EQ(stream.locked, steps[at].locked);
        if (steps[at].locked) {
            EXPECT_EQ(stream.position, steps[at].position);
        }
        EXPECT_EQ(StreamChanged(before, stream), steps[at].changed);
        if (steps[at].locked && steps[at].changed) {
            EXPECT_EQ(stream.since, now) << "an item starts at its lock";
        }
    }
}

TEST(DolbyStreamSource, AnUnreadableDetectionLeavesTheStreamAsItWas)
{
    bool readable = true;
    cDolbyStreamSource source = cDolbyStreamSource::Following([&](bool* pair1) {
        *pair1 = true;
        return readable;
    });
    DolbyStream_t stream;
    ASSERT_TRUE(source.Next(Clock::now(), &stream));
    ASSERT_TRUE(stream.locked);
    readable = false;
    const DolbyStream_t before = stream;
    EXPECT_FALSE(source.Next(Clock::now(), &stream));
    EXPECT_FALSE(StreamChanged(before, stream));
}

TEST(DolbyStreamSource, OnItsOwnCycleItIsAlwaysLockedAndStepsInTime)
{
    const Clock::time_point start = Clock::now();
    cDolbyStreamSource source = cDolbyStreamSource::Cycling(milliseconds(4000), start);
    EXPECT_FALSE(source.Follows());
    const struct
    {
        int ms;
        uint64_t position;
        int since;
    } steps[] = {{0, 0, 0}, {3999, 0, 0}, {4000, 1, 4000}, {9000, 2, 8000}, {17000, 4, 16000}};
    DolbyStream_t stream;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ms);
        ASSERT_TRUE(source.Next(start + milliseconds(step.ms), &stream));
        EXPECT_TRUE(stream.locked);
        EXPECT_EQ(stream.position, step.position);
        EXPECT_EQ(stream.since, start + milliseconds(step.since));
    }
}

} // namespace
