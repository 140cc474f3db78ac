// The 128-bit sum against the compiler's own 128-bit arithmetic (where the
// build machine has it) and against sums worked out by hand at the word
// boundaries.

#include "WideSum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

constexpr uint64_t kMax64 = ~uint64_t(0);

// A sum given as high x 2^64 + low, and the mean expected from it: rounded down, and 0 for a
// divisor of 0.
struct HandCase
{
    const char* what;
    uint64_t high;
    uint64_t low;
    uint32_t divisor;
    uint64_t mean;
};

// Builds the sum through the public calls only. AddProduct's count has 32 bits and can't hold
// 2^32, so each turn adds (2^32 - 1) x 2^32 and then 2^32 once more, 2^64 together. The loop runs
// high times, so it suits small values only.
cWideSum Of(uint64_t high, uint64_t low)
{
    cWideSum sum;
    // high x 2^64 as high x 2^32 twice over: (2^32) x (high x 2^32).
    for (uint64_t i = 0; i < high; ++i) {
        sum.AddProduct(0xFFFFFFFFu, uint64_t(1) << 32);
        sum.Add(uint64_t(1) << 32);
    }
    sum.Add(low);
    return sum;
}

TEST(WideSumTest, CarriesAndMeansAtTheWordBoundaries)
{
    // Worked out for two rows: 2^64 + (2^64 - 1) is 2^65 - 1, and half of that rounds down to 2^64
    // - 1. Four blocks of 2^64 - 1 make 2^66 - 4, which is 3 x 2^64 + (kMax64 - 3).
    const HandCase cases[] = {
        {"empty", 0, 0, 4, 0},
        {"below one word", 0, 40, 4, 10},
        {"rounds down", 0, 41, 4, 10},
        {"exactly 2^64", 1, 0, 2, uint64_t(1) << 63},
        {"2^64 + 2^64 - 1 over 2", 1, kMax64, 2, kMax64},
        {"four maximal blocks over four", 3, kMax64 - 3, 4, kMax64},
        {"divisor 0", 1, 5, 0, 0},
    };
    for (const HandCase& c : cases) {
        const cWideSum sum = Of(c.high, c.low);
        EXPECT_EQ(sum.High(), c.high) << c.what;
        EXPECT_EQ(sum.Low(), c.low) << c.what;
        EXPECT_EQ(sum.MeanOver(c.divisor), c.mean) << c.what;
    }
}

TEST(WideSumTest, FourMaximalBlocksCarryIntoTheHighWord)
{
    cWideSum sum;
    for (int i = 0; i < 4; ++i)
        sum.Add(kMax64);
    EXPECT_EQ(sum.High(), 3u);
    EXPECT_EQ(sum.Low(), kMax64 - 3);
    EXPECT_EQ(sum.MeanOver(4), kMax64);
    // Three maximal blocks remain, so their mean over three is still kMax64.
    ASSERT_TRUE(sum.Subtract(kMax64));
    EXPECT_EQ(sum.MeanOver(3), kMax64);
}

TEST(WideSumTest, SubtractingMoreThanTheSumChangesNothing)
{
    cWideSum sum;
    sum.Add(7);
    EXPECT_FALSE(sum.Subtract(8));
    EXPECT_EQ(sum.Low(), 7u);
    EXPECT_TRUE(sum.Below(8));
    EXPECT_FALSE(sum.Below(7));
    // Borrowing from the high word.
    sum.Add(kMax64);
    // 7 + kMax64 is 2^64 + 6, held as high 1 and low 6. Taking 10 from it must borrow, leaving
    // 2^64 - 4, which is kMax64 - 3 with an empty high word.
    ASSERT_TRUE(sum.Subtract(10));
    EXPECT_EQ(sum.High(), 0u);
    EXPECT_EQ(sum.Low(), kMax64 - 3);
}

#ifdef __SIZEOF_INT128__
TEST(WideSumTest, MatchesNative128BitArithmeticOnRandomWindows)
{
    // The fixed seed makes a failing round come up again on the next run of the same build.
    std::mt19937_64 random(20261213);
    for (int round = 0; round < 2000; ++round) {
        cWideSum sum;
        unsigned __int128 native = 0;
        const int terms = 1 + int(random() % 50);
        for (int t = 0; t < terms; ++t) {
            // The random shift spreads the values over all sizes, from full 64-bit words down to
            // single bits and 0.
            const uint64_t value = random() >> (random() % 64);
            // A shift of 32 to 63 leaves at most 32 bits, so the cast loses nothing. Products then
            // stay below 2^96, and 50 terms can't overflow the native sum.
            const uint32_t count = uint32_t(random() >> (32 + random() % 32));
            if (t % 3 == 0) {
                sum.AddProduct(count, value);
                native += static_cast<unsigned __int128>(count) * value;
            } else {
                sum.Add(value);
                native += value;
            }
        }
        ASSERT_EQ(sum.High(), uint64_t(native >> 64)) << "round " << round;
        ASSERT_EQ(sum.Low(), uint64_t(native)) << "round " << round;
        // Starts at 1 because the native division by 0 is undefined; the table of hand cases
        // covers that divisor.
        const uint32_t divisor = uint32_t(1 + random() % 100000);
        // With a small divisor the quotient can pass 64 bits; the cast keeps its low 64 bits, and
        // MeanOver is held to the same.
        ASSERT_EQ(sum.MeanOver(divisor), uint64_t(native / divisor)) << "round " << round;
    }
}
#endif

} // namespace
