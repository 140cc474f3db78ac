// The loudness calculator on single blocks: start-up, units of the record,
// true peaks, windows and resets. Expected values follow from the power
// scale's definition L = 10*log10(P) - C - 0.6974 and from BS.1770-4.

#include "LoudCalcBase.h"
#include "LoudConfigUser.h"
#include "LoudnessReference.h"
#include "PowerScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Feeds one calculator synthetic blocks and checks both forms of its result, the floating-point
// readings and the integer record. The fixture turns a loudness into block powers on the card's
// scale. Block counts matter, because momentary, program and integrated values first appear with
// blocks 4, 7 and 10. Window lengths are changed through the shared configuration object and count
// from the next reset. The last two tests build their own calculators, one to call it before
// initialisation and one for the main board's scale.
class LoudCalcBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(mCalc.LoudCalcInit(), 0); }

    void Feed(double loudness, int blocks, uint16_t peak = 1000)
    {
        for (int i = 0; i < blocks; ++i)
            mCalc.LoudCalcUpdate(CardPower(loudness), peak);
    }

    // The readings are floats in LU; the record below holds loudness in tenths and true peaks in
    // hundredths, so -23.0 becomes -230 and -6.02 dB becomes -602.
    const LoudCalcResultsAll_s& R() const { return mCalc.GetResults(); }
    const LoudnessData_t& D() const { return mCalc.GetLuData(); }

    // Declared before mCalc, which is built from it and picks up its windows again at a reset;
    // swapping the two would hand over an object not yet constructed.
    LoudConfigUser_t mConfig;
    cLoudCalcBase mCalc{cPowerScale::Card(), mConfig};
};

void ExpectRecord(const LoudnessData_t& d, const LoudnessData_t& e)
{
    EXPECT_EQ(d.MaxMomentary, e.MaxMomentary);
    EXPECT_EQ(d.Momentary, e.Momentary);
    EXPECT_EQ(d.ShortTerm, e.ShortTerm);
    EXPECT_EQ(d.Integrated, e.Integrated);
    EXPECT_EQ(d.Lra, e.Lra);
    EXPECT_EQ(d.Program, e.Program);
    EXPECT_EQ(d.MaxTruePeak, e.MaxTruePeak);
    EXPECT_EQ(d.TruePeak, e.TruePeak);
}

TEST_F(LoudCalcBaseTest, FirstThreeBlocksOnlyFillTheMomentaryWindow)
{
    Feed(-23.0, 3);
    ExpectRecord(D(), kLuDataInvalid);
    Feed(-23.0, 1);
    EXPECT_NEAR(R().Momentary, -23.0, 0.001);
    EXPECT_EQ(D().Momentary, -230);
    EXPECT_EQ(D().MaxMomentary, -230);
    // Short-term loudness does not wait for its full 30 blocks; with four it already has a value.
    EXPECT_EQ(D().ShortTerm, -230);
    EXPECT_EQ(D().Integrated, -990); // first taken with the 10th block
    EXPECT_EQ(D().Program, -990);    // first taken with the 7th block
    EXPECT_EQ(D().Lra, 0);
}

TEST_F(LoudCalcBaseTest, ReadingsAreTakenOnTheirOneSecondCycle)
{
    Feed(-23.0, 6);
    EXPECT_EQ(D().Program, -990);
    Feed(-23.0, 1);
    EXPECT_EQ(D().Program, -230);
    EXPECT_EQ(D().Integrated, -990);
    Feed(-23.0, 3);
    EXPECT_EQ(D().Integrated, -230);
}

TEST_F(LoudCalcBaseTest, ZeroPowerHasNoMomentaryAndPowerOneIsFarBelowTheGate)
{
    Feed(-23.0, 0);
    for (int i = 0; i < 4; ++i)
        mCalc.LoudCalcUpdate(0, 1000);
    EXPECT_EQ(R().Momentary, -99.0f);
    EXPECT_EQ(D().Momentary, -990);
    for (int i = 0; i < 4; ++i)
        mCalc.LoudCalcUpdate(1, 1000);
    // Power 1 has logarithm 0, which leaves just the scale's offsets, about -153.39. In tenths
    // that would be -1533, but the record stops at -990.
    EXPECT_NEAR(R().Momentary, -153.3879962, 1e-4);
    EXPECT_EQ(D().Momentary, -990);
}

struct TruePeakCase
{
    uint16_t sample;
    int16_t hundredths; // 20*log10(sample / 32768) in hundredths of a dB
};

class LoudCalcTruePeakTest : public LoudCalcBaseTest, public ::testing::WithParamInterface<TruePeakCase>
{
};

TEST_P(LoudCalcTruePeakTest, TruePeakInHundredthsOfADecibel)
{
    for (int i = 0; i < 4; ++i)
        mCalc.LoudCalcUpdate(CardPower(-23.0), GetParam().sample);
    EXPECT_EQ(D().TruePeak, GetParam().hundredths);
    EXPECT_EQ(D().MaxTruePeak, GetParam().hundredths);
}

// A zero sample has no logarithm and reads -9900. Values are rounded to nearest:
// 20*log10(3277/32768) is -19.9995 dB and gives -2000, where truncation would give -1999.
INSTANTIATE_TEST_SUITE_P(Samples, LoudCalcTruePeakTest,
                         ::testing::Values(TruePeakCase{0, -9900}, TruePeakCase{32768, 0},
                                           TruePeakCase{16384, -602}, TruePeakCase{65535, 602},
                                           TruePeakCase{3277, -2000}, TruePeakCase{1, -9031}));

TEST_F(LoudCalcBaseTest, PeaksOfTheFirstThreeBlocksCount)
{
    // The loud peak arrives while the record still shows no values, yet it must reach the maximum.
    // TruePeak follows the latest block, not the four-block window, which still contains the
    // 30000.
    mCalc.LoudCalcUpdate(CardPower(-23.0), 30000);
    Feed(-23.0, 3, 1000);
    // 20*log10(30000/32768) = -0.766 dB; 20*log10(1000/32768) = -30.31 dB.
    EXPECT_EQ(D().MaxTruePeak, -77);
    EXPECT_EQ(D().TruePeak, -3031);
}

TEST_F(LoudCalcBaseTest, MaximaHoldUntilReset)
{
    Feed(-20.0, 4, 20000);
    Feed(-30.0, 10, 2000);
    EXPECT_EQ(D().MaxMomentary, -200);
    EXPECT_EQ(D().Momentary, -300);
    EXPECT_EQ(D().MaxTruePeak, -429); // 20*log10(20000/32768)
    mCalc.LoudCalcReset();
    ExpectRecord(D(), kLuDataInvalid);
    EXPECT_EQ(R().LRA, 0.0f);
    Feed(-30.0, 4, 2000);
    EXPECT_EQ(D().MaxMomentary, -300);
    EXPECT_EQ(D().MaxTruePeak, -2429);
}

// Tech 3341: short-term loudness is the ungated mean power of 3 s. 2 s at
// -20 LUFS and 1 s at -80 LUFS: 10*log10((20*10^-2 + 10*10^-8) / 30).
TEST_F(LoudCalcBaseTest, ShortTermIsTheUngatedMeanOfThreeSeconds)
{
    // The expected mean is about -21.76. An absolute gate at -70 would drop the -80 blocks and
    // read -20.0 instead.
    Feed(-20.0, 20);
    Feed(-80.0, 10);
    EXPECT_NEAR(R().ShortTerm, 10.0 * std::log10((20 * 1e-2 + 10 * 1e-8) / 30.0), 0.001);
    // Then 3 s at -80 only.
    Feed(-80.0, 30);
    EXPECT_NEAR(R().ShortTerm, -80.0, 0.001);
    EXPECT_EQ(D().ShortTerm, -800);
}

TEST_F(LoudCalcBaseTest, IntegratedWindowComesFromTheConfigurationAtReset)
{
    mConfig.IntegWinSecs = 1;
    mCalc.LoudCalcReset();
    Feed(-20.0, 100);
    Feed(-30.0, 20);
    // The last second holds only -30 readings; the two hours hold both.
    EXPECT_NEAR(R().Integrated, -30.0, 0.011);
    EXPECT_GT(R().Program, -25.0);

    mConfig.IntegWinSecs = 60;
    Feed(-30.0, 20);
    EXPECT_NEAR(R().Integrated, -30.0, 0.011) << "a new window waits for the reset";
    mCalc.LoudCalcReset();
    Feed(-20.0, 103);
    Feed(-30.0, 20);
    EXPECT_GT(R().Integrated, -25.0);
}

TEST_F(LoudCalcBaseTest, RangeComesFromFullShortTermReadings)
{
    mConfig.LraWinTime = 60;
    mCalc.LoudCalcReset();
    Feed(-20.0, 200);
    Feed(-30.0, 200);
    // 10 LU between the plateaus (Tech 3342 case 1 in block powers).
    EXPECT_NEAR(R().LRA, 10.0, 0.05);
    // The cast truncates toward zero: a range of 9.98 LU is stored as 99, not 100.
    EXPECT_EQ(D().Lra, static_cast<int16_t>(R().LRA * 10.0f));
}

TEST_F(LoudCalcBaseTest, DefaultRangeWindowIsNineSeconds)
{
    Feed(-20.0, 200);
    // Short-term windows that still contain -20 blocks end within the first three of these 20 s,
    // well before the last nine readings.
    Feed(-30.0, 200);
    // Only the last nine short-term readings count: all at -30.
    EXPECT_NEAR(R().LRA, 0.0, 0.05);
}

TEST_F(LoudCalcBaseTest, LargestBlockPowersDoNotWrap)
{
    // Two such powers already exceed 64 bits, so sums over 4 or 30 blocks need more width. Forty
    // blocks fill both windows, and the mean must equal the single power, about 39.27 LUFS.
    for (int i = 0; i < 40; ++i)
        mCalc.LoudCalcUpdate(std::numeric_limits<uint64_t>::max(), 65535);
    const double top = 10.0 * std::log10(18446744073709551615.0) - kCardScaleC - kLoudnessOffset;
    EXPECT_NEAR(R().Momentary, top, 0.001);
    EXPECT_NEAR(R().ShortTerm, top, 0.001);
    EXPECT_NEAR(R().Program, 9.99, 0.002) << "the top bin holds everything above 10 LU";
}

// Uses no fixture, because its SetUp would already have initialised the calculator.
TEST(LoudCalcBaseInitTest, BlocksBeforeInitAreIgnored)
{
    LoudConfigUser_t config;
    cLoudCalcBase calc(cPowerScale::MainBoard(), config);
    EXPECT_FALSE(calc.IsInitialised());
    calc.LoudCalcUpdate(1000000000000, 1000);
    ExpectRecord(calc.GetLuData(), kLuDataInvalid);
    ASSERT_EQ(calc.LoudCalcInit(), 0);
    calc.LoudCalcCleanup();
    EXPECT_FALSE(calc.IsInitialised());
    calc.LoudCalcUpdate(1000000000000, 1000);
}

TEST(LoudCalcBaseInitTest, MainBoardScaleReadsItsOwnPowers)
{
    LoudConfigUser_t config;
    cLoudCalcBase calc(cPowerScale::MainBoard(), config);
    ASSERT_EQ(calc.LoudCalcInit(), 0);
    const uint64_t power = MainBoardPower(-23.0);
    for (int i = 0; i < 10; ++i)
        calc.LoudCalcUpdate(power, 1000);
    EXPECT_NEAR(calc.GetResults().Momentary, -23.0, 0.001);
    // Looser than the momentary check because integrated loudness is built from bins, whose centre
    // can lie 0.01 LU from the input.
    EXPECT_NEAR(calc.GetResults().Integrated, -23.0, 0.011);
}

} // namespace
