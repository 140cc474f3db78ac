// Correlation arithmetic of one channel pair.
#include "PhaseCorrelation.h"

#include <gtest/gtest.h>

namespace {

TEST(PhaseCorrelation, Table)
{
    const struct {
        double xx, xy, yy;
        double expected;
    } cases[] = {
        {100, -100, 100, -1.0}, // opposite phase
        {100, 100, 100, 1.0},   // in phase
        {100, 0, 100, 0.0},     // uncorrelated
        {0, 0, 100, 0.0},       // a silent channel: no division by zero
        {100, 50, 100, 0.5},
        {1, 2, 1, 1.0},         // clamped
    };
    for (const auto& c : cases) {
        cPhaseCorrelation p;
        p.Reset();
        for (int i = 0; i < 3; ++i) {
            p.AddSample(c.xx, c.xy, c.yy);
            EXPECT_EQ(p.GetCorrelation(), 0.0); // fewer than four blocks
        }
        p.AddSample(c.xx, c.xy, c.yy);
        EXPECT_DOUBLE_EQ(p.GetCorrelation(), c.expected) << c.xx << " " << c.xy << " " << c.yy;
    }
}

TEST(PhaseCorrelation, KeepsTheLastFourBlocks)
{
    cPhaseCorrelation p;
    for (int i = 0; i < 4; ++i)
        p.AddSample(1, 1, 1);
    for (int i = 0; i < 4; ++i)
        p.AddSample(1, -1, 1);
    EXPECT_DOUBLE_EQ(p.GetCorrelation(), -1.0);
    EXPECT_EQ(p.miSampleCount, 4);
    EXPECT_EQ(p.miNextSlot, 4);
    p.Reset();
    EXPECT_EQ(p.GetCorrelation(), 0.0);
}

} // namespace
