// The heap's figure and the ceiling's decisions over a series of samples.

#include "MqHeapCeiling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kMiB = 1u << 20;

TEST(MqHeapCeilingTest, TheFigureFollowsWhatIsAllocatedAndFreed)
{
    const size_t before = MqHeapInUse();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64; ++i) { // small blocks, as libzmq's frames are
        blocks.emplace_back(new char[128 * 1024]);
        std::memset(blocks.back().get(), 1, 128 * 1024);
    }
    const size_t held = MqHeapInUse();
    EXPECT_GE(held, before + 8 * kMiB);
    blocks.clear();
    MqReturnFreedMemory();
    EXPECT_LT(MqHeapInUse(), held - 7 * kMiB);
}

struct Sample
{
    size_t inUseMiB;
    bool drop;
};

TEST(MqHeapCeilingTest, ConnectionsAreDroppedWhenTheHeapPassesTheCeilingAndWhileItGoesOnGrowingPastIt)
{
    // Started at 10 MiB with 64 MiB of headroom: the ceiling is 74 MiB.
    const std::vector<Sample> samples = {
        {10, false}, {60, false}, {74, false}, // up to the ceiling
        {75, true},                            // past it
        {76, false},                           // a mebibyte more: not a peer still sending
        {78, true},                            // more than that: dropped again
        {90, true},                            // and again
        {80, false}, {76, false}, {76, false}, // what the drops released goes back slowly
        {74, false}, {75, true},               // under the ceiling, then past it again
        {30, false}, {100, true},              // far under, then far past
    };
    cMqHeapCeiling ceiling(10 * kMiB, 64 * kMiB);
    EXPECT_EQ(ceiling.Ceiling(), 74 * kMiB);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(ceiling.Past(samples[i].inUseMiB * kMiB), samples[i].drop)
            << "sample " << i << ": " << samples[i].inUseMiB << " MiB";
}

} // namespace
