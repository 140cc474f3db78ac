// Gated sliding-window integrator over a shared ring of bin indices.

#include "Bin.h"
#include "CircBuf.h"
#include "LoudInteg.h"
#include "LoudnessReference.h"
#include "PowerScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A ring and one integrator on it, fed the way the calculator feeds them.
class LoudIntegTest : public ::testing::Test
{
protected:
    LoudIntegTest() : mRing(100), mInteg(cPowerScale::Card(), -10.0f, &mRing) {}

    void Add(double loudness, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            const uint16_t bin = Cbin::GetBinIndx(static_cast<float>(loudness));
            mRing.AddElement(bin);
            mInteg.AddNewSample(bin);
        }
    }

    cCircBuf mRing;
    cLoudInteg mInteg;
};

TEST_F(LoudIntegTest, WindowHoldsTheLastNReadings)
{
    mInteg.Reset(5);
    Add(-20.0);
    Add(-40.0, 3);
    EXPECT_EQ(mInteg.GetNumBinnedValues(), 4u);
    Add(-40.0, 2);
    // Six readings in a window of five: the loud first one has left.
    EXPECT_EQ(mInteg.GetNumBinnedValues(), 5u);
    EXPECT_NEAR(mInteg.GetGatedLkfsReading(), -40.0, 0.012);
}

TEST_F(LoudIntegTest, WindowSlidesAcrossTheRingWrap)
{
    mInteg.Reset(10);
    for (int i = 0; i < 250; ++i)
        Add(i % 2 == 0 ? -30.0 : -31.0);
    EXPECT_EQ(mInteg.GetNumBinnedValues(), 10u);
    EXPECT_NEAR(mInteg.GetGatedLkfsReading(), PowerMean({-30.0, -31.0}), 0.012);
}

TEST_F(LoudIntegTest, RelativeGateDropsReadingsTenLuBelowTheAbsoluteGatedMean)
{
    mInteg.Reset(50);
    Add(-20.0, 10);
    Add(-40.0, 10);
    // Absolute-gated mean -22.6; gate -32.6 leaves the -20 readings.
    EXPECT_NEAR(mInteg.GetGatedLkfsReading(), -20.0, 0.012);
}

TEST(LoudIntegGateTest, DisabledRelativeGateGivesTheAbsoluteGatedMean)
{
    cCircBuf ring(100);
    cLoudInteg integ(cPowerScale::MainBoard(), -99.0f, &ring);
    integ.Reset(50);
    for (double l : {-20.0, -40.0, -75.0}) {
        const uint16_t bin = Cbin::GetBinIndx(static_cast<float>(l));
        ring.AddElement(bin);
        integ.AddNewSample(bin);
    }
    EXPECT_NEAR(integ.GetGatedLkfsReading(), PowerMean({-20.0, -40.0}), 0.012);
}

TEST_F(LoudIntegTest, ReadingsBelowSeventyGiveNoLoudnessAndNoRange)
{
    mInteg.Reset(20);
    Add(-75.0, 20);
    EXPECT_EQ(mInteg.GetGatedLkfsReading(), -99.0f);
    EXPECT_EQ(mInteg.GetLra(), 0.0f);
}

TEST_F(LoudIntegTest, ConstantLoudnessReadsItsBinCentreWithNoRange)
{
    mInteg.Reset(30);
    Add(-23.005, 40);
    EXPECT_NEAR(mInteg.GetGatedLkfsReading(), -23.01, 0.002);
    EXPECT_EQ(mInteg.GetLra(), 0.0f);
}

TEST_F(LoudIntegTest, WindowIsLimitedToTwoHours)
{
    mInteg.Reset(100000);
    EXPECT_EQ(mInteg.GetIntegrationTimeSamples(), 72000u);
    mInteg.Reset(30);
    EXPECT_EQ(mInteg.GetIntegrationTimeSamples(), 30u);
}

// EBU Tech 3342: one relative gate, 20 LU below the absolute-gated mean.
// 50 readings at -20, 30 at -42.5, 20 at -60: the absolute-gated mean is
// -23.0, the gate -43.0, so the -42.5 readings count and the range is 22.5.
// (Gating twice, 20 LU below the already gated mean -22.0, would drop them.)
TEST(LoudIntegRangeTest, RangeAppliesTheRelativeGateOnce)
{
    cCircBuf ring(200);
    cLoudInteg integ(cPowerScale::Card(), -20.0f, &ring);
    integ.Reset(100);
    auto add = [&](double l, int times) {
        for (int i = 0; i < times; ++i) {
            const uint16_t bin = Cbin::GetBinIndx(static_cast<float>(l));
            ring.AddElement(bin);
            integ.AddNewSample(bin);
        }
    };
    add(-20.0, 50);
    add(-42.5, 30);
    add(-60.0, 20);
    EXPECT_NEAR(integ.GetLra(), 22.5, 0.021);
}

// A quiet programme: the relative gate would fall below -70, so the absolute
// gate bounds the readings and the range is still measured.
TEST(LoudIntegRangeTest, QuietProgrammeStillHasARange)
{
    cCircBuf ring(200);
    cLoudInteg integ(cPowerScale::Card(), -20.0f, &ring);
    integ.Reset(100);
    for (int i = 0; i < 100; ++i) {
        const uint16_t bin = Cbin::GetBinIndx(i % 2 == 0 ? -55.0f : -65.0f);
        ring.AddElement(bin);
        integ.AddNewSample(bin);
    }
    EXPECT_NEAR(integ.GetLra(), 10.0, 0.021);
}

} // namespace
