// Conformance of the loudness engine: a stand-in for the logic turns
// synthesised 48 kHz PCM into K-weighted 100 ms block powers and true peaks
// (ITU-R BS.1770-4), the engine measures them, and the readings are checked
//  - against EBU Tech 3341 (cases 1-6, 9, 12 and a true-peak case) and
//    EBU Tech 3342 (cases 1-4) within the tolerances those documents give;
//  - against libebur128 fed the same PCM: momentary, short-term and
//    integrated/programme loudness within 0.1 LU, maximum true peak within
//    0.05 dB, loudness range within 0.2 LU on steady tones and 0.5 LU on
//    programme-like material (implementations place the range percentiles
//    differently; Tech 3342 itself allows +-1 LU).

#include "PowerScale.h"
#include "conformance/ConformanceRun.h"
#include "conformance/TestSignal.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Tolerances of EBU Tech 3341 / 3342.
constexpr double kTech3341Lu = 0.1;
constexpr double kTech3341TruePeakOver = 0.2;
constexpr double kTech3341TruePeakUnder = 0.4;
constexpr double kTech3342Lu = 1.0;
// Agreement with libebur128.
constexpr double kRefLoudnessLu = 0.1;
constexpr double kRefTruePeakDb = 0.05;
constexpr double kRefRangeSteadyLu = 0.2;
constexpr double kRefRangeProgrammeLu = 0.5;

// First blocks at which a reading covers a full window: 400 ms and 3 s.
constexpr size_t kFullMomentary = 4;
constexpr size_t kFullShortTerm = 30;

struct Layout
{
    std::vector<double> weights;
    std::vector<int> channelMap;
};

const Layout kStereo{{1.0, 1.0}, {EBUR128_LEFT, EBUR128_RIGHT}};
// L, R, C, Ls, Rs with the surround weight 1.41 of BS.1770-4.
const Layout kFiveZero{{1.0, 1.0, 1.0, 1.41, 1.41},
                       {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_LEFT_SURROUND,
                        EBUR128_RIGHT_SURROUND}};

cTestSignal Stereo()
{
    return cTestSignal(2);
}

// The engine's integrated readings (user window and 2 h programme window)
// as last taken, the way a reader of the published record sees them.
void ExpectIntegrated(const cConformanceRun& run, double expected, double tolerance)
{
    EXPECT_NEAR(run.Last().engine.Program, expected, tolerance);
    EXPECT_NEAR(run.Last().engine.Integrated, expected, tolerance);
    EXPECT_NEAR(run.Last().record.Program / 10.0, expected, tolerance + 0.05);
}

void ExpectAgreesWithReference(const cConformanceRun& run)
{
    size_t compared = 0;
    EXPECT_LE(run.MaxMomentaryDeviation(kFullMomentary, &compared), kRefLoudnessLu);
    EXPECT_GT(compared, 0u);
    EXPECT_LE(run.MaxShortTermDeviation(kFullShortTerm, &compared), kRefLoudnessLu);
    EXPECT_GT(compared, 0u);
    EXPECT_LE(run.MaxProgramDeviation(&compared), kRefLoudnessLu);
    EXPECT_GT(compared, 0u);
    EXPECT_LE(run.MaxIntegratedDeviation(&compared), kRefLoudnessLu);
    EXPECT_GT(compared, 0u);
}

// Every block from `from` on reads `expected` within the tolerance.
void ExpectSteady(const cConformanceRun& run, size_t from, double expected,
                  float LoudCalcResultsAll_s::*reading, const char* name)
{
    double worst = 0.0;
    for (size_t i = from - 1; i < run.Blocks().size(); ++i)
        worst = std::max(worst, std::fabs(run.Blocks()[i].engine.*reading - expected));
    EXPECT_LE(worst, kTech3341Lu) << name << " strays from " << expected;
}

// ---------------------------------------------------------------------------
// EBU Tech 3341 minimum requirements (1 kHz sines, levels are sine peaks).

struct Tech3341Case
{
    const char* name;
    std::function<cTestSignal()> signal;
    const Layout* layout;
    double expected;
    size_t momentaryFrom; // 0: momentary not specified for the case
    size_t shortTermFrom; // 0: short-term not specified
    bool integrated;
    bool truePeak = false; // also check the maximum true peak (the sine's peak)
};

std::string CaseName(const ::testing::TestParamInfo<Tech3341Case>& info)
{
    return info.param.name;
}

class Tech3341Test : public ::testing::TestWithParam<Tech3341Case>
{
};

TEST_P(Tech3341Test, ReadsTheExpectedLoudnessAndAgreesWithLibebur128)
{
    const Tech3341Case& c = GetParam();
    cConformanceRun run(cPowerScale::Card(), c.layout->weights, c.layout->channelMap, c.truePeak);
    ASSERT_TRUE(run.Run(c.signal()));
    if (c.truePeak) {
        const double peak = run.Last().engine.MaxTruePeak;
        EXPECT_LE(peak, c.expected + kTech3341TruePeakOver);
        EXPECT_GE(peak, c.expected - kTech3341TruePeakUnder);
        EXPECT_NEAR(peak, run.RefMaxTruePeakDb(), kRefTruePeakDb);
    }
    if (c.momentaryFrom != 0)
        ExpectSteady(run, c.momentaryFrom, c.expected, &LoudCalcResultsAll_s::Momentary, "M");
    if (c.shortTermFrom != 0)
        ExpectSteady(run, c.shortTermFrom, c.expected, &LoudCalcResultsAll_s::ShortTerm, "S");
    if (c.integrated)
        ExpectIntegrated(run, c.expected, kTech3341Lu);
    ExpectAgreesWithReference(run);
}

INSTANTIATE_TEST_SUITE_P(
    Ebu, Tech3341Test,
    ::testing::Values(
        Tech3341Case{"Case1", [] { return Stereo().Sine(20, -23.0); }, &kStereo, -23.0,
                     kFullMomentary, kFullShortTerm, true, true},
        Tech3341Case{"Case2", [] { return Stereo().Sine(20, -33.0); }, &kStereo, -33.0,
                     kFullMomentary, kFullShortTerm, true, true},
        Tech3341Case{"Case3", [] { return Stereo().Sine(10, -36.0).Sine(60, -23.0).Sine(10, -36.0); },
                     &kStereo, -23.0, 0, 0, true},
        Tech3341Case{"Case4",
                     [] {
                         return Stereo().Sine(10, -72.0).Sine(10, -36.0).Sine(60, -23.0).Sine(10, -36.0).Sine(
                             10, -72.0);
                     },
                     &kStereo, -23.0, 0, 0, true},
        Tech3341Case{"Case5", [] { return Stereo().Sine(20, -26.0).Sine(20.1, -20.0).Sine(20, -26.0); },
                     &kStereo, -23.0, 0, 0, true},
        Tech3341Case{"Case6",
                     [] { return cTestSignal(5).Sine(20, {-28.0, -28.0, -24.0, -30.0, -30.0}); },
                     &kFiveZero, -23.0, 0, 0, true},
        Tech3341Case{"Case9",
                     [] {
                         cTestSignal s = Stereo();
                         for (int i = 0; i < 20; ++i)
                             s.Sine(1.34, -20.0).Sine(1.66, -30.0);
                         return s;
                     },
                     &kStereo, -23.0, 0, kFullShortTerm, false},
        Tech3341Case{"Case12",
                     [] {
                         cTestSignal s = Stereo();
                         for (int i = 0; i < 25; ++i)
                             s.Sine(0.18, -20.0).Sine(0.22, -30.0);
                         return s;
                     },
                     &kStereo, -23.0, 10, 0, false}),
    CaseName);

// A 12 kHz sine at 45 degrees: every sample is 3 dB below the waveform's
// peak, which only the oversampled true peak sees (Tech 3341 true-peak
// tolerance +0.2 / -0.4 dB).
TEST(Tech3341TruePeakTest, OversampledPeakFindsThePeakBetweenSamples)
{
    cTestSignal signal = Stereo();
    signal.Sine(3, {-6.0, -6.0}, 12000.0, M_PI / 4.0);
    cConformanceRun run(cPowerScale::Card(), kStereo.weights, kStereo.channelMap, true);
    ASSERT_TRUE(run.Run(signal));
    const double peak = run.Last().engine.MaxTruePeak;
    EXPECT_LE(peak, -6.0 + kTech3341TruePeakOver);
    EXPECT_GE(peak, -6.0 - kTech3341TruePeakUnder);
    EXPECT_NEAR(run.Last().record.MaxTruePeak / 100.0, peak, 0.006);
    // Interpolators differ most near a quarter of the sample rate: here
    // libebur128 only has to be inside the same band (it reads about -5.9).
    EXPECT_LE(run.RefMaxTruePeakDb(), -6.0 + kTech3341TruePeakOver);
    EXPECT_GE(run.RefMaxTruePeakDb(), -6.0 - kTech3341TruePeakUnder);
}

// ---------------------------------------------------------------------------
// EBU Tech 3342 loudness range (1 kHz stereo sines).

struct Tech3342Case
{
    const char* name;
    std::function<cTestSignal()> signal;
    double expected;
};

class Tech3342Test : public ::testing::TestWithParam<Tech3342Case>
{
};

TEST_P(Tech3342Test, ReadsTheExpectedRangeAndAgreesWithLibebur128)
{
    const Tech3342Case& c = GetParam();
    cConformanceRun run(cPowerScale::Card(), kStereo.weights, kStereo.channelMap, false);
    ASSERT_TRUE(run.Run(c.signal()));
    // Read once the engine has taken its range from every short-term reading.
    const float range = run.Last().engine.LRA;
    EXPECT_NEAR(range, c.expected, kTech3342Lu);
    EXPECT_NEAR(range, run.RefRange(), kRefRangeSteadyLu);
    EXPECT_EQ(run.Last().record.Lra, static_cast<int16_t>(range * 10.0f));
}

std::string RangeCaseName(const ::testing::TestParamInfo<Tech3342Case>& info)
{
    return info.param.name;
}

// Each signal ends 1.5 s after a whole second, so the engine has just taken
// its range when the run ends.
INSTANTIATE_TEST_SUITE_P(
    Ebu, Tech3342Test,
    ::testing::Values(
        Tech3342Case{"Case1", [] { return Stereo().Sine(20, -20.0).Sine(20.5, -30.0); }, 10.0},
        Tech3342Case{"Case2", [] { return Stereo().Sine(20, -20.0).Sine(20.5, -15.0); }, 5.0},
        Tech3342Case{"Case3", [] { return Stereo().Sine(20, -40.0).Sine(20.5, -20.0); }, 20.0},
        Tech3342Case{"Case4",
                     [] {
                         return Stereo().Sine(20, -50.0).Sine(20, -35.0).Sine(20, -20.0).Sine(20, -35.0).Sine(
                             20.5, -50.0);
                     },
                     15.0}),
    RangeCaseName);

// ---------------------------------------------------------------------------
// Programme-like material: wandering low-passed noise, tone, digital
// silence, a quiet passage between the absolute and the relative gate
// (-58 dBFS), one below the absolute gate (-78 dBFS), on both boards' scales.

cTestSignal ProgrammeMaterial()
{
    cTestSignal s = Stereo();
    s.Programme(8, -26.0, 1)
        .Silence(3)
        .Programme(6, -20.0, 2)
        .Programme(5, -58.0, 3)
        .Programme(9, -31.0, 4)
        .Sine(4, -18.0)
        .Silence(2)
        .Programme(7, -24.0, 5)
        .Programme(4, -78.0, 6)
        .Programme(8.5, -28.0, 7);
    return s;
}

class ProgrammeTest : public ::testing::TestWithParam<const cPowerScale*>
{
};

TEST_P(ProgrammeTest, AgreesWithLibebur128)
{
    cConformanceRun run(*GetParam(), kStereo.weights, kStereo.channelMap, true);
    ASSERT_TRUE(run.Run(ProgrammeMaterial()));
    ExpectAgreesWithReference(run);
    EXPECT_NEAR(run.Last().engine.LRA, run.RefRange(), kRefRangeProgrammeLu);
    EXPECT_GT(run.RefRange(), 5.0) << "material without a range tests nothing";
    EXPECT_NEAR(run.Last().engine.MaxTruePeak, run.RefMaxTruePeakDb(), kRefTruePeakDb);
}

INSTANTIATE_TEST_SUITE_P(Boards, ProgrammeTest,
                         ::testing::Values(&cPowerScale::Card(), &cPowerScale::MainBoard()));

} // namespace
