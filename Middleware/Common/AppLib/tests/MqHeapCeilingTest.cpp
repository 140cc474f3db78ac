// The memory figures, the ceiling's settings and its decisions over a
// series of samples.

#include "MqHeapCeiling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
using Ms = std::chrono::milliseconds;

TEST(MqHeapCeilingTest, TheFiguresFollowWhatIsAllocatedAndFreed)
{
    const size_t heapBefore = MqHeapInUse();
    const size_t memoryBefore = MqMemoryInUse();
    const size_t residentBefore = MqResidentBytes();
    ASSERT_GT(memoryBefore, 0u);
    ASSERT_GT(residentBefore, 0u);
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64; ++i) { // small blocks, as libzmq's frames are
        blocks.emplace_back(new char[128 * 1024]);
        std::memset(blocks.back().get(), 1, 128 * 1024);
    }
    const size_t held = MqHeapInUse();
    EXPECT_GE(held, heapBefore + 8 * kMiB);
    EXPECT_GE(MqMemoryInUse(), memoryBefore + 7 * kMiB);
    EXPECT_GE(MqResidentBytes(), residentBefore + 7 * kMiB); // read again on the same descriptor
    blocks.clear();
    MqReturnFreedMemory();
    EXPECT_LT(MqHeapInUse(), held - 7 * kMiB);
}

// Pages a file backs (the libraries and fonts a front panel reads in as it
// starts: some 50 MiB of Qt's) are no memory a peer made the program hold:
// a file read in through a mapping grows the resident size, not the
// ceiling's figure; the heap grows both.
TEST(MqHeapCeilingTest, PagesAFileBacksDoNotCountAgainstTheCeiling)
{
    constexpr size_t kFileBytes = 64 * kMiB;
    char path[] = "/tmp/heap-ceiling-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    (void)unlink(path);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kFileBytes)), 0);
    void* map = mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    const size_t memoryBefore = MqMemoryInUse();
    const size_t anonymousBefore = MqAnonymousResidentBytes();
    const size_t residentBefore = MqResidentBytes();
    std::memset(map, 1, kFileBytes);
    EXPECT_GE(MqResidentBytes(), residentBefore + kFileBytes - 8 * kMiB) << "the file was not read in";
    EXPECT_LT(MqMemoryInUse(), memoryBefore + 8 * kMiB) << "the file's pages counted";
    EXPECT_LT(MqAnonymousResidentBytes(), anonymousBefore + 8 * kMiB) << "the file's pages counted";
    (void)munmap(map, kFileBytes);
    (void)close(fd);

    std::unique_ptr<char[]> heap(new char[kFileBytes]);
    std::memset(heap.get(), 1, kFileBytes);
    EXPECT_GE(MqAnonymousResidentBytes(), anonymousBefore + kFileBytes - 8 * kMiB) << "the heap did not count";
}

// Sets one environment variable for the life of the object (unset: null).
class cEnv
{
public:
    cEnv(const char* name, const char* value) : mName(name)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~cEnv() { unsetenv(mName); }
    cEnv(const cEnv&) = delete;
    cEnv& operator=(const cEnv&) = delete;

private:
    const char* mName;
};

TEST(MqHeapCeilingTest, TheEnvironmentNarrowsTheHeadroomAndTheSettlingTime)
{
    struct Case
    {
        const char* headroomMb;
        const char* settleMs;
        size_t headroom;
        Ms settle;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, kMqHeapHeadroom, kMqSettleAfter},
        {"32", "0", 32 * kMiB, Ms(0)},
        {"1", "1500", 1 * kMiB, Ms(1500)},
        {"0", "-5", kMqHeapHeadroom, kMqSettleAfter},    // out of range: the defaults
        {"12x", "1e3", kMqHeapHeadroom, kMqSettleAfter}, // no number: the defaults
        {"", "", kMqHeapHeadroom, kMqSettleAfter},
    };
    for (const Case& c : cases) {
        cEnv headroom("UNIT_MEMORY_HEADROOM_MB", c.headroomMb);
        cEnv settle("UNIT_MEMORY_SETTLE_MS", c.settleMs);
        const MqCeilingSettings settings = MqCeilingSettingsFromEnvironment();
        EXPECT_EQ(settings.headroom, c.headroom) << (c.headroomMb ? c.headroomMb : "unset");
        EXPECT_EQ(settings.settle, c.settle) << (c.settleMs ? c.settleMs : "unset");
    }
}

struct Sample
{
    int ms;  // since the first sample
    size_t mib;
    bool drop;
    size_t ceilingMib;
};

void RunSamples(const std::vector<Sample>& samples, MqCeilingSettings settings)
{
    cMqHeapCeiling ceiling(settings);
    const cMqHeapCeiling::Clock::time_point start{};
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        EXPECT_EQ(ceiling.Past(s.mib * kMiB, start + Ms(s.ms)), s.drop) << "sample " << i << ": " << s.mib << " MiB";
        EXPECT_EQ(ceiling.Ceiling(), s.ceilingMib * kMiB) << "sample " << i;
    }
}

TEST(MqHeapCeilingTest, ConnectionsAreDroppedWhenMemoryPassesTheCeilingAndAgainWhileItStaysPastIt)
{
    // Settled at once at 10 MiB with 64 MiB of headroom: the ceiling is 74 MiB.
    RunSamples({
            {0, 10, false, 74}, {100, 60, false, 74}, {200, 74, false, 74}, // up to the ceiling
            {300, 75, true, 74},                                             // past it
            {400, 76, false, 74}, // a mebibyte more: not a peer still sending
            {500, 78, true, 74},  // more than that: dropped again
            {600, 90, true, 74},  // and again
            {700, 80, false, 74}, {800, 76, false, 74}, {900, 76, false, 74}, // what the drops released goes back slowly
            {1000, 74, false, 74}, {1100, 75, true, 74}, // under the ceiling, then past it again
            {1200, 30, false, 74}, {1300, 100, true, 74}, // far under, then far past
            {1400, 100, false, 74}, {2200, 101, false, 74}, // a slow flood the drop did not end
            {2300, 101, true, 74},                          // dropped again a second after
            {2400, 101, false, 74},
        },
        {64 * kMiB, Ms(0)});
}

TEST(MqHeapCeilingTest, TheCeilingStandsAboveTheSizeTheProgramSettledAt)
{
    // Started at 10 MiB, 64 MiB of headroom, settled after a second.
    RunSamples({
            {0, 10, false, 74},
            {500, 60, false, 74},  // start-up: a large preset, pages
            {1000, 70, false, 134}, // settled at 70 MiB
            {5000, 130, false, 134}, // growth in running, under the headroom again
            {6000, 135, true, 134},  // past it: a peer's flood
        },
        {64 * kMiB, Ms(1000)});
}

TEST(MqHeapCeilingTest, AFloodFromTheStartGainsNoMoreThanOneHeadroomAtTheSettling)
{
    RunSamples({
            {0, 10, false, 74},
            {500, 75, true, 74},      // a flood from the start: dropped
            {900, 80, true, 74},      // still sending
            {1000, 120, false, 138},  // settled at most one headroom above the start
            {1100, 100, false, 138},  // the drops' release
            {1200, 139, true, 138},
        },
        {64 * kMiB, Ms(1000)});
}

} // namespace
