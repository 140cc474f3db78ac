// The running correlation of a channel pair over four blocks: the sum of the
// cross products over the geometric mean of the squared sums, limited to
// -1 .. 1, 0 before four blocks and for a silent channel. The expected values
// are those of the definition, r = Sxy / sqrt(Sxx * Syy).

#include "PairCorrelation.h"

#include <gtest/gtest.h>

namespace {

struct SteadyCase
{
    const char* name;
    double xx, xy, yy; // each of four blocks
    double expected;
};

const SteadyCase kSteady[] = {
    {"OppositePhase", 100, -100, 100, -1.0},
    {"OppositeSignalsOfOtherLevels", 100, -200, 400, -1.0},
    {"InPhase", 100, 100, 100, 1.0},
    {"IdenticalSignals", 250, 250, 250, 1.0},
    {"Uncorrelated", 100, 0, 100, 0.0},
    {"HalfAsCorrelated", 100, 50, 100, 0.5},
    {"SilentFirstChannel", 0, 0, 400, 0.0},
    {"SilentSecondChannel", 9, -3, 0, 0.0},
    {"NegativeProductIsNoSignal", -4, 1, 4, 0.0},
    {"CrossBeyondTheMeanIsLimited", 1, 5, 1, 1.0},
    {"TwiceTheMeanIsLimited", 1, 2, 1, 1.0},
    {"AndBelow", 1, -7, 1, -1.0},
};

class SteadyBlocks : public testing::TestWithParam<SteadyCase>
{
};

TEST_P(SteadyBlocks, CorrelateOnlyOnceFourAreIn)
{
    const SteadyCase& c = GetParam();
    cPairCorrelation p;
    for (int i = 0; i < 3; ++i) {
        p.Add(c.xx, c.xy, c.yy);
        EXPECT_EQ(p.Correlation(), 0.0) << "fewer than four blocks";
    }
    p.Add(c.xx, c.xy, c.yy);
    EXPECT_DOUBLE_EQ(p.Correlation(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SteadyBlocks, testing::ValuesIn(kSteady),
                         [](const testing::TestParamInfo<SteadyCase>& row) { return row.param.name; });

TEST(PairCorrelation, TheOldestBlockGivesWay)
{
    cPairCorrelation p;
    for (int i = 0; i < 4; ++i)
        p.Add(100, 100, 100);
    for (int i = 0; i < 3; ++i)
        p.Add(100, -100, 100);
    EXPECT_DOUBLE_EQ(p.Correlation(), -0.5) << "one in-phase block left of four";
    p.Add(100, -100, 100);
    EXPECT_DOUBLE_EQ(p.Correlation(), -1.0);
}

TEST(PairCorrelation, TheSlotsTurnOverFourAndTheFillStopsAtFour)
{
    cPairCorrelation p;
    const int expectedNext[] = {1, 2, 3, 4, 1, 2, 3, 4, 1};
    for (int i = 0; i < 9; ++i) {
        p.Add(1, 1, 1);
        EXPECT_EQ(p.NextSlot(), expectedNext[i]) << "block " << i;
        EXPECT_EQ(p.Filled(), i < 4 ? i + 1 : 4) << "block " << i;
    }
}

TEST(PairCorrelation, ResetEmptiesTheRing)
{
    cPairCorrelation p;
    for (int i = 0; i < 4; ++i)
        p.Add(1, -1, 1);
    p.Reset();
    EXPECT_EQ(p.Correlation(), 0.0);
    EXPECT_EQ(p.Filled(), 0);
    EXPECT_EQ(p.NextSlot(), 0);
    // The old blocks are gone: three new ones do not complete a ring.
    for (int i = 0; i < 3; ++i)
        p.Add(1, 1, 1);
    EXPECT_EQ(p.Correlation(), 0.0);
    p.Add(1, 1, 1);
    EXPECT_DOUBLE_EQ(p.Correlation(), 1.0);
}

} // namespace
