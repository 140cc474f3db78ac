// The user's loudness configuration as the engine reads it.

#include "LoudConfigUser.h"

#include "LuConf.h"

#include <gtest/gtest.h>

namespace {

// Checks setters and getters that share one configuration for the whole process, which is why the
// fixture resets it before each of its tests, so that no value leaks from one to the next. Window
// lengths are clamped, unknown enumerators are ignored, and a cLuConf is applied in one call with
// the same limits.
class LoudConfigUserTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetLoudConfigUser(); }
};

TEST_F(LoudConfigUserTest, DefaultsAreThreeSecondsIntegratedAndNineSecondsRange)
{
    EXPECT_EQ(GetIntegWinTime(), 3u);
    EXPECT_EQ(GetLraWinTime(), 9u);
    EXPECT_EQ(GetLuWinType(), LOUD_WIN_TYPE_MOMENTARY);
    EXPECT_EQ(GetLuMode(), LOUD_MODE_CONTINUOUS);
    EXPECT_EQ(GetClusterId(), 0u);
    EXPECT_FALSE(IsOriginFromFP4Cmd());
    EXPECT_FALSE(IsOriginFromFP4Conf());
    EXPECT_FALSE(IsOriginFromFP4Prog());
}

struct ClampCase
{
    uint32_t given;
    uint32_t integrated;
    uint32_t range;
};

// Runs without the fixture's reset, which does not matter here because both windows are set before
// they are read.
class LoudConfigClampTest : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(LoudConfigClampTest, WindowsAreClampedToTheirLimits)
{
    SetIntegWinTime(GetParam().given);
    SetLraWinTime(GetParam().given);
    EXPECT_EQ(GetIntegWinTime(), GetParam().integrated);
    EXPECT_EQ(GetLraWinTime(), GetParam().range);
}

// Integrated time is held to 1..7200 s and range time to 9..10800 s, so 7201 becomes 7200 for the
// first and stays 7201 for the second. 0xFFFFFFFF must count as a huge value, not as -1.
INSTANTIATE_TEST_SUITE_P(Limits, LoudConfigClampTest,
                         ::testing::Values(ClampCase{0, 1, 9}, ClampCase{1, 1, 9}, ClampCase{5, 5, 9},
                                           ClampCase{9, 9, 9}, ClampCase{60, 60, 60},
                                           ClampCase{7200, 7200, 7200}, ClampCase{7201, 7200, 7201},
                                           ClampCase{10800, 7200, 10800},
                                           ClampCase{20000, 7200, 10800},
                                           ClampCase{0xFFFFFFFFu, 7200, 10800}));

TEST_F(LoudConfigUserTest, UnknownWindowTypeAndModeKeepThePreviousValues)
{
    // A type other than the default is set first; otherwise keeping the previous value and falling
    // back to the default would look alike.
    SetLuWinType(LOUD_WIN_TYPE_SHORT);
    SetLuWinType(static_cast<LoudWinType_e>(3));
    SetLuWinType(static_cast<LoudWinType_e>(-1));
    EXPECT_EQ(GetLuWinType(), LOUD_WIN_TYPE_SHORT);
    SetLuMode(LOUD_MODE_START_STOP);
    SetLuMode(static_cast<teLoudModes>(2));
    EXPECT_EQ(GetLuMode(), LOUD_MODE_START_STOP);
}

TEST_F(LoudConfigUserTest, ClusterAndOriginFlagsAreStored)
{
    SetClusterId(7);
    SetOriginFromFP4Cmd(true);
    SetOriginFromFP4Prog(true);
    EXPECT_EQ(GetClusterId(), 7u);
    EXPECT_TRUE(IsOriginFromFP4Cmd());
    EXPECT_FALSE(IsOriginFromFP4Conf());
    EXPECT_TRUE(IsOriginFromFP4Prog());
}

TEST_F(LoudConfigUserTest, AcceptedConfigurationSetsWindowsModeAndOrigin)
{
    cLuConf conf;
    conf.SetLoudnessWindow(LOUD_WIN_TYPE_INTEGRATED);
    conf.SetMode(LOUD_MODE_START_STOP);
    conf.SetLraWindow(3);
    conf.SetLoudnessWindowTime(9000);
    // The range window of 3 s comes out as 9 and the 9000 s as 7200.
    SetLoudConfigUserFrom(conf, true);
    EXPECT_EQ(GetLuWinType(), LOUD_WIN_TYPE_INTEGRATED);
    EXPECT_EQ(GetLuMode(), LOUD_MODE_START_STOP);
    EXPECT_EQ(GetLraWinTime(), 9u);
    EXPECT_EQ(GetIntegWinTime(), 7200u);
    EXPECT_TRUE(IsOriginFromFP4Conf());
}

} // namespace
