// The simulated boards' programme: the same block always gives the same
// levels; the passages follow each other every 30 s; the tone is a sine of
// -20 dBFS (RMS 3.01 dB lower; one channel of it reads -23.01 LUFS, as
// BS.1770 gives a 1 kHz sine); speech and music move; the logic's words
// follow their scales (a meter word of full scale 32767, the card's block
// power P of loudness 10 log10(P) - 152.6905962 - 0.6974).

#include "Programme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kSpeech = 0;
constexpr uint64_t kMusic = cProgramme::kPassageBlocks;
constexpr uint64_t kTone = 2 * cProgramme::kPassageBlocks;
constexpr uint64_t kSilence = 3 * cProgramme::kPassageBlocks;

TEST(ProgrammeTest, PassagesFollowEachOtherEveryThirtySecondsAndRepeat)
{
    struct Row
    {
        uint64_t block;
        Passage_e passage;
    };
    for (const Row& r : {Row{0, Passage_e::Speech}, Row{299, Passage_e::Speech}, Row{300, Passage_e::Music},
                         Row{600, Passage_e::Tone}, Row{899, Passage_e::Tone}, Row{900, Passage_e::Silence},
                         Row{1200, Passage_e::Speech}, Row{1500, Passage_e::Music}})
        EXPECT_EQ(cProgramme::PassageOf(r.block), r.passage) << r.block;
}

TEST(ProgrammeTest, TheSameBlockGivesTheSameLevels)
{
    for (uint64_t block : {uint64_t{0}, uint64_t{123}, kMusic + 77, uint64_t{98765}}) {
        for (unsigned channel : {0u, 5u, 15u}) {
            const ChannelBlock_t a = cProgramme::Channel(block, channel);
            const ChannelBlock_t b = cProgramme::Channel(block, channel);
            EXPECT_EQ(a.silent, b.silent);
            EXPECT_EQ(a.loudness, b.loudness);
            EXPECT_EQ(a.peak, b.peak);
        }
    }
}

TEST(ProgrammeTest, TheToneIsASineOfMinusTwentyDbfsOnEveryChannel)
{
    for (unsigned channel = 0; channel < 16; ++channel) {
        const ChannelBlock_t c = cProgramme::Channel(kTone + 10, channel);
        ASSERT_FALSE(c.silent);
        EXPECT_NEAR(c.peak, -20.0, 1e-9);
        EXPECT_NEAR(c.average, -23.01, 0.01);
        EXPECT_NEAR(c.loudness, -23.01, 0.01);
        EXPECT_NEAR(c.truePeak, -20.0, 1e-9);
    }
}

TEST(ProgrammeTest, SilenceIsSilentOnEveryChannel)
{
    for (uint64_t block = kSilence; block < kSilence + cProgramme::kPassageBlocks; block += 7)
        for (unsigned channel = 0; channel < 16; ++channel)
            EXPECT_TRUE(cProgramme::Channel(block, channel).silent) << block << " " << channel;
}

// Speech and music move within a programme's range: a spread of several
// dB, never at or above full scale, peaks above the RMS; speech pauses,
// music does not; the channels of a pair differ.
TEST(ProgrammeTest, SpeechAndMusicMoveLikeProgrammeMaterial)
{
    struct Row
    {
        uint64_t first;
        bool pauses;
    };
    for (const Row& r : {Row{kSpeech, true}, Row{kMusic, false}}) {
        double low = 0, high = -100;
        int silent = 0, pairDiffers = 0;
        for (uint64_t b = r.first; b < r.first + cProgramme::kPassageBlocks; ++b) {
            const ChannelBlock_t left = cProgramme::Channel(b, 0);
            const ChannelBlock_t right = cProgramme::Channel(b, 1);
            if (left.silent) {
                ++silent;
                continue;
            }
            low = std::min(low, left.loudness);
            high = std::max(high, left.loudness);
            EXPECT_LT(left.peak, 0.0);
            EXPECT_GT(left.peak, left.average);
            EXPECT_GT(left.loudness, -40.0);
            if (!right.silent && std::fabs(right.loudness - left.loudness) > 0.1)
                ++pairDiffers;
        }
        EXPECT_GT(high - low, 4.0) << r.first;
        EXPECT_EQ(silent > 0, r.pauses) << r.first;
        EXPECT_GT(pairDiffers, 100) << r.first;
    }
}

TEST(ProgrammeTest, LogicWordsFollowTheirScales)
{
    EXPECT_EQ(cProgramme::MeterWord(0.0), 32767);
    EXPECT_EQ(cProgramme::MeterWord(20.0 * std::log10(0.5)), 16384); // half of full scale, rounded
    EXPECT_EQ(cProgramme::MeterWord(-120.0), 0);
    EXPECT_EQ(cProgramme::MeterWord(6.0), 32767);
    EXPECT_EQ(cProgramme::CardPeak(0.0), 32767u);
    EXPECT_EQ(cProgramme::CardPeak(20.0 * std::log10(0.25)), 8192u);
    // Each board's logic: L = 10 log10(P) - C - 0.6974, C its own.
    for (double lufs : {-23.0, -40.0, -10.0}) {
        const double card = static_cast<double>(cProgramme::CardPower(lufs));
        EXPECT_NEAR(10.0 * std::log10(card) - 152.6905962 - 0.6974, lufs, 1e-6) << lufs;
        const double main = static_cast<double>(cProgramme::MainPower(lufs));
        EXPECT_NEAR(10.0 * std::log10(main) - 151.1937805 - 0.6974, lufs, 1e-6) << lufs;
    }
}

} // namespace
