// Histogram of 0.02 LU bins: bin layout, gated means and range percentiles.

#include "Bin.h"
#include "LoudnessReference.h"
#include "PowerScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct BinIndexCase
{
    float loudness;
    uint16_t bin;
};

class BinIndexTest : public ::testing::TestWithParam<BinIndexCase>
{
};

TEST_P(BinIndexTest, MapsLoudnessToItsBin)
{
    EXPECT_EQ(Cbin::GetBinIndx(GetParam().loudness), GetParam().bin) << GetParam().loudness;
}

// Bin 1 starts at -70 and each bin is 0.02 wide, so the index is 1 + floor((loudness + 70) /
// 0.02): -23 gives 1 + 2350 = 2351. Anything lower goes to bin 0, as does NaN, and 10.0, which
// would give 4001, is held at 4000.
INSTANTIATE_TEST_SUITE_P(Boundaries, BinIndexTest,
                         ::testing::Values(BinIndexCase{-70.0f, 1}, BinIndexCase{-70.01f, 0},
                                           BinIndexCase{-99.0f, 0}, BinIndexCase{-69.99f, 1},
                                           BinIndexCase{-69.97f, 2}, BinIndexCase{-23.0f, 2351},
                                           BinIndexCase{9.97f, 3999}, BinIndexCase{10.0f, 4000},
                                           BinIndexCase{120.0f, 4000},
                                           BinIndexCase{-std::numeric_limits<float>::infinity(), 0},
                                           BinIndexCase{std::numeric_limits<float>::infinity(), 4000},
                                           BinIndexCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// The parameter is the power scale, so every test below runs once for the card and once for the
// main board.
class BinScaleTest : public ::testing::TestWithParam<const cPowerScale*>
{
};

// Entry i is the power whose loudness is the centre of bin i; the card's
// (K, C) pair differs by 0.0015 dB, well inside half a bin.
TEST_P(BinScaleTest, BinCentreHasTheLoudnessOfTheCentre)
{
    const cPowerScale& scale = *GetParam();
    // Bin 0 collects what lies below the absolute gate and stands for no power.
    EXPECT_EQ(scale.BinCenter(0), 0u);
    for (uint32_t i : {1u, 2u, 1000u, 2351u, 3999u, 4000u}) {
        // Bin 2351 covers -23.00 to -22.98, so its centre is -70 + 47 + 0.01 = -22.99.
        const double centre = -70.0 + (i - 1) * 0.02 + 0.01;
        EXPECT_NEAR(scale.LoudnessOf(static_cast<double>(scale.BinCenter(i))), centre, 0.002) << i;
    }
}

TEST_P(BinScaleTest, EmptyHistogramHasNoLoudnessAndNoRange)
{
    Cbin bins(*GetParam());
    // -99 is the value that stands for no loudness, and it is returned exactly.
    EXPECT_EQ(bins.GetLoudnessLkfs(-70.0f), -99.0f);
    EXPECT_EQ(bins.GetLra(1), 0.0f);
}

TEST_P(BinScaleTest, ReadingsBelowTheAbsoluteGateGiveNoLoudness)
{
    Cbin bins(*GetParam());
    for (int i = 0; i < 10; ++i)
        bins.Increment(Cbin::GetBinIndx(-80.0f));
    // These readings all sit in bin 0, which must stay out of the mean even when the gate is at
    // its lowest, -70.
    for (float gate : {-70.0f, -40.0f, 0.0f})
        EXPECT_EQ(bins.GetLoudnessLkfs(gate), -99.0f) << gate;
}

TEST_P(BinScaleTest, GatedMeanIsThePowerMeanOfTheReadingsAboveTheGate)
{
    Cbin bins(*GetParam());
    // The -80 reading must not count under any gate used below. The others leave one by one as the
    // gate rises: -45 at -31, then -30 and -23 at -21.
    const std::vector<double> readings = {-20.0, -30.0, -23.0, -45.0, -80.0};
    for (double l : readings)
        bins.Increment(Cbin::GetBinIndx(static_cast<float>(l)));
    // Each reading stands for its bin centre: within 0.01 LU (+ scale error).
    EXPECT_NEAR(bins.GetLoudnessLkfs(-70.0f), PowerMean({-20.0, -30.0, -23.0, -45.0}), 0.012);
    // The mean is taken over powers, not decibels: these three give about -22.7, where averaging
    // the decibel values would give -24.3.
    EXPECT_NEAR(bins.GetLoudnessLkfs(-31.0f), PowerMean({-20.0, -30.0, -23.0}), 0.012);
    EXPECT_NEAR(bins.GetLoudnessLkfs(-21.0f), -20.0, 0.012);
    // No reading lies above this gate, so the answer is the no-loudness value and not a division
    // by zero.
    EXPECT_EQ(bins.GetLoudnessLkfs(-10.0f), -99.0f);
}

// 72000 readings at the top bin: a 64-bit power sum would wrap.
TEST_P(BinScaleTest, LongWindowOfLoudReadingsDoesNotOverflow)
{
    Cbin bins(*GetParam());
    for (int i = 0; i < 72000; ++i)
        bins.Increment(4000);
    // With every reading in bin 4000 the mean must be that bin's centre, -70 + 3999 x 0.02 + 0.01
    // = 9.99.
    EXPECT_NEAR(bins.GetLoudnessLkfs(-70.0f), 9.99, 0.002);
}

TEST_P(BinScaleTest, SingleReadingHasNoRange)
{
    Cbin bins(*GetParam());
    bins.Increment(Cbin::GetBinIndx(-23.0f));
    // The 10 % and 95 % points both fall on the only reading, so their distance is 0.
    EXPECT_EQ(bins.GetLra(1), 0.0f);
}

// 100 readings evenly spread from -40 to -20.2 LU: the 10 % point (nearest
// rank 10) is -38.2, the 95 % point (rank 96) is -21.0.
TEST_P(BinScaleTest, RangeSpansTheTenthToTheNinetyFifthPercentile)
{
    Cbin bins(*GetParam());
    // Steps of 0.2 from -40 land exactly on bin edges, where float rounding could pick either
    // neighbour; the extra 0.005 moves each reading inside its bin.
    for (int j = 0; j < 100; ++j)
        bins.Increment(Cbin::GetBinIndx(-40.0f + 0.2f * j + 0.005f));
    // Ranks 10 and 96 are 86 steps of 0.2 apart, which is 17.2; the tolerance allows one bin of
    // error.
    EXPECT_NEAR(bins.GetLra(1), 17.2, 0.021);
    // Readings below the lowest bin do not count: of the 50 from -30.0 up,
    // rank 5 is -29.2 and rank 48 is -20.6.
    EXPECT_NEAR(bins.GetLra(Cbin::GetBinIndx(-30.0f)), 8.6, 0.021);
}

TEST_P(BinScaleTest, IndicesAboveTheTopBinCountInTheTopBin)
{
    Cbin bins(*GetParam());
    bins.Increment(5000);
    EXPECT_EQ(bins.GetBinCount(4000), 1u);
    // 5000 and 6000 are both held at bin 4000, so this removes the reading added above.
    bins.Decrement(6000);
    EXPECT_EQ(bins.GetBinCount(4000), 0u);
    EXPECT_EQ(bins.GetNumBinnedValues(), 0u);
}

TEST_P(BinScaleTest, RemovingFromAnEmptyHistogramIsReportedAndKeepsZero)
{
    Cbin bins(*GetParam());
    // The reports go to standard output, so the capture has to start before the call that prints
    // them.
    testing::internal::CaptureStdout();
    bins.Decrement(10);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LOUD C ERR: Tried to decrement when bins are empty."), std::string::npos);
    EXPECT_NE(out.find("Tried to decrement bin 10 when it was empty."), std::string::npos);
    EXPECT_EQ(bins.GetNumBinnedValues(), 0u);
    EXPECT_EQ(bins.GetBinCount(10), 0u);

    // Now the histogram holds a reading but bin 10 does not, which tests the empty-bin report
    // apart from the empty-histogram one; bin 11 must keep its count.
    bins.Increment(11);
    testing::internal::CaptureStdout();
    bins.Decrement(10);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("bin 10 when it was empty"), std::string::npos);
    EXPECT_EQ(bins.GetNumBinnedValues(), 0u);
    EXPECT_EQ(bins.GetBinCount(11), 1u);
}

TEST_P(BinScaleTest, ResetEmptiesTheHistogram)
{
    Cbin bins(*GetParam());
    bins.Increment(100);
    bins.Reset();
    EXPECT_EQ(bins.GetNumBinnedValues(), 0u);
    EXPECT_EQ(bins.GetBinCount(100), 0u);
    // The loudness is checked as well as the counts, so no power from before the reset may linger.
    EXPECT_EQ(bins.GetLoudnessLkfs(-70.0f), -99.0f);
}

INSTANTIATE_TEST_SUITE_P(Boards, BinScaleTest,
                         ::testing::Values(&cPowerScale::Card(), &cPowerScale::MainBoard()));

} // namespace
