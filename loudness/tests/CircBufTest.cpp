// Ring of bin indices.

#include "CircBuf.h"

#include <gtest/gtest.h>

namespace {

TEST(CircBufTest, FirstEntryLandsAtIndexZero)
{
    cCircBuf ring(5);
    EXPECT_EQ(ring.GetMaxNumElements(), 5u);
    EXPECT_EQ(ring.GetNumElementsInUse(), 0u);
    ring.AddElement(42);
    EXPECT_EQ(ring.GetElementValue(0), 42);
    // The current index names the slot written last, not the next one to fill.
    EXPECT_EQ(ring.GetCurrentElementIndx(), 0u);
    EXPECT_EQ(ring.GetNumElementsInUse(), 1u);
}

TEST(CircBufTest, OneWriteBeyondCapacityOverwritesTheOldest)
{
    const uint32_t n = 7;
    cCircBuf ring(n);
    for (uint32_t i = 1; i <= n + 1; ++i)
        ring.AddElement(static_cast<uint16_t>(100 + i));
    // With n = 7 the loop writes 101 to 108; the eighth value wraps to index 0 and replaces 101.
    EXPECT_EQ(ring.GetElementValue(0), 100 + n + 1);
    EXPECT_EQ(ring.GetElementValue(1), 102);
    EXPECT_EQ(ring.GetNumElementsInUse(), n);
}

TEST(CircBufTest, IndexBeyondCapacityReadsZero)
{
    cCircBuf ring(3);
    // Filled with nonzero values, so an index that wrapped (3 to 0) would read 9 instead of 0.
    for (int i = 0; i < 3; ++i)
        ring.AddElement(9);
    EXPECT_EQ(ring.GetElementValue(3), 0);
    EXPECT_EQ(ring.GetElementValue(0xFFFFFFFFu), 0);
}

TEST(CircBufTest, ResetZeroFillsAndRestartsAtIndexZero)
{
    cCircBuf ring(4);
    // Six writes into four slots end at index 1, so without a position restart the later 3 would
    // land at index 2.
    for (int i = 0; i < 6; ++i)
        ring.AddElement(7);
    ring.Reset();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ring.GetElementValue(i), 0);
    EXPECT_EQ(ring.GetNumElementsInUse(), 0u);
    ring.AddElement(3);
    EXPECT_EQ(ring.GetElementValue(0), 3);
}

TEST(CircBufTest, ZeroCapacityHoldsOneEntry)
{
    cCircBuf ring(0);
    EXPECT_EQ(ring.GetMaxNumElements(), 1u);
    ring.AddElement(5);
    // The single slot is overwritten by each write.
    ring.AddElement(6);
    EXPECT_EQ(ring.GetElementValue(0), 6);
}

} // namespace
