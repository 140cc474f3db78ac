// The stand-in feeder's arithmetic: block powers on each board's scale
// (L = 10*log10(P) - C - 0.6974, with the logic's constants C), peak samples
// on a full scale of 32768, and a programme level that varies around its
// target within bounds; the card's stereo preset as the application server
// writes it.

#include "BoardFeeder.h"
#include "CardFeeder.h"
#include "ProgrammeLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct ScaleCase
{
    const char* board;
    double c; // the board's loudness-logic constant
    double loudness;
};

class BlockPowerTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(BlockPowerTest, ReadsBackAsTheLoudnessOnTheBoardsScale)
{
    const ScaleCase& s = GetParam();
    const uint64_t power = cBoardFeeder::BlockPower(s.loudness, s.c);
    EXPECT_NEAR(10.0 * std::log10(static_cast<double>(power)) - s.c - 0.6974, s.loudness, 1e-6) << s.board;
}

INSTANTIATE_TEST_SUITE_P(Boards, BlockPowerTest,
                         ::testing::Values(ScaleCase{"main", 151.1937805, -23.0},
                                           ScaleCase{"main", 151.1937805, -40.5},
                                           ScaleCase{"main", 151.1937805, -8.0},
                                           ScaleCase{"card", 152.6905962, -23.0},
                                           ScaleCase{"card", 152.6905962, -59.9}));

TEST(PeakSampleTest, FullScaleIs32768AndTheSampleStaysWithinItsWord)
{
    struct Case
    {
        double dbtp;
        uint32_t sample;
    } cases[] = {
        {-6.0206, 16384}, // half of full scale
        {-20.0, 3277},
        {0.0, 32767}, // full scale itself does not fit: the largest sample
        {3.0, 32767},
        {-120.0, 1}, // never 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(cBoardFeeder::PeakSample(c.dbtp), c.sample) << c.dbtp;
}

// BS.1770 integrates energy: the mean of 10^(L/10) over a long stretch
// must give the target, whatever the swings.
TEST(ProgrammeLevelTest, EnergyMeanIsTheTargetAndTheLevelVariesWithPeaksAboveIt)
{
    for (const double target : {-23.0, -31.0}) {
        SCOPED_TRACE(target);
        const cProgrammeLevel level(target, 3.0);
        double energy = 0.0;
        double low = 0.0;
        double high = -100.0;
        const uint64_t blocks = 30 * 60 * 10; // half an hour
        for (uint64_t n = 0; n < blocks; ++n) {
            const ProgrammeBlock_t b = level.Block(n);
            ASSERT_LE(std::fabs(b.loudness - target), cProgrammeLevel::kSwing) << n;
            ASSERT_LE(b.truePeak, -0.1) << n;
            ASSERT_GT(b.truePeak, b.loudness + 7.0) << n;
            energy += std::pow(10.0, b.loudness / 10.0);
            low = std::min(low, b.loudness);
            high = std::max(high, b.loudness);
        }
        EXPECT_NEAR(10.0 * std::log10(energy / blocks), target, 0.05);
        EXPECT_GT(high - low, 6.0) << "a programme, not a steady tone";
    }
}

TEST(ProgrammeLevelTest, SameBlockSameLevelAndThePhaseShiftsIt)
{
    const cProgrammeLevel level(-23.0);
    EXPECT_EQ(level.Block(1234).loudness, cProgrammeLevel(-23.0).Block(1234).loudness);
    EXPECT_NE(level.Block(1234).loudness, cProgrammeLevel(-23.0, 7.0).Block(1234).loudness);
}

// Written out here as the server's document, member for member: the
// feeder builds it from the preset's home.
TEST(CardFeederTest, StereoPresetIsTheServersDocument)
{
    EXPECT_EQ(cCardFeeder::StereoPreset(),
              R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo",)"
              R"("Name":"Programme"}],"MeterSet":{)"
              R"("1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,)"
              R"("InputNo":1}},)"
              R"("2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,)"
              R"("InputNo":1}}},)"
              R"("SystemClockSource":{"Type":"SDI","ConnectorType":"BNC","Pair":1,"InputNo":1,"Cage":0,"Slot":1},)"
              R"("Count":1})");
}

} // namespace
