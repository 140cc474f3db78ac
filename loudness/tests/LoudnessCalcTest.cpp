// The 100 ms publication step both loudness programs share: nothing while
// the probe-data switch is off or the program is not measuring, the running
// record while the action word holds "running" alone, otherwise one pending
// action in the order reset, pause, play, stop, start (a reset restarts the
// engine and publishes once). Readings follow from the main board's power
// scale, L = 10*log10(P) - 151.1937805 - 0.6974, in tenths of a LU.

#include "LoudConfigUser.h"
#include "LoudnessCalc.h"
#include "LoudnessReference.h"
#include "PowerScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int16_t kNoLoudness = -990; // tenths of a LU: no value

// A program's calculation as the step sees it: what it publishes is kept.
class cTestCalc : public cLoudnessCalc
{
public:
    cTestCalc() : cLoudnessCalc(cPowerScale::MainBoard()) {}

    void ApplyCommand(LuCmd_e cmd, const char*) override { mActions.ApplyMainBoardCommand(cmd); }
    void SetWord(uint32_t word) { mActions.SetWord(word); }

    std::vector<LoudnessData_t> published;
    bool measuring = true;
    int refusedSteps = 0;
    const LoudnessData_t* frozen = nullptr;

protected:
    void Publish(const LoudnessData_t& data) override { published.push_back(data); }
    bool Measuring() override
    {
        if (!measuring)
            ++refusedSteps;
        return measuring;
    }
    const LoudnessData_t& RunningRecord() const override
    {
        return frozen != nullptr ? *frozen : cLoudnessCalc::RunningRecord();
    }
};

class LoudnessCalcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetLoudConfigUser();
        ASSERT_EQ(mCalc.LoudCalcInit(), 0);
    }

    void Feed(double loudness, int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            mCalc.LoudCalcUpdate(MainBoardPower(loudness), 1000);
    }

    // One step with the switch on and this action word.
    void StepWith(uint32_t word)
    {
        mCalc.SetEnableProbeData(true);
        mCalc.SetWord(word);
        mCalc.SendLoudnessData();
    }

    cTestCalc mCalc;
};

struct StepCase
{
    const char* name;
    bool enabled;
    uint32_t word;
    size_t published;  // records the step publishes
    uint32_t wordAfter; // the action word after the step
};

const StepCase kSteps[] = {
    {"SwitchOffPublishesNothing", false, LU_ACTION_RUNNING, 0, LU_ACTION_RUNNING},
    {"SwitchOffCarriesOutNothing", false, LU_ACTION_RESET | LU_ACTION_RUNNING, 0, LU_ACTION_RESET | LU_ACTION_RUNNING},
    {"NothingBeforeTheFirstStart", true, 0, 0, 0},
    {"RunningAlonePublishes", true, LU_ACTION_RUNNING, 1, LU_ACTION_RUNNING},
    {"ResetFirstAndPublishedOnce", true, LU_ACTION_START | LU_ACTION_RESET | LU_ACTION_RUNNING, 1,
     LU_ACTION_START | LU_ACTION_RUNNING},
    {"PauseBeforePlayPublishesNothing", true, LU_ACTION_PAUSE | LU_ACTION_PLAY | LU_ACTION_RUNNING, 0,
     LU_ACTION_PLAY | LU_ACTION_RUNNING},
    {"StopClearsItsBit", true, LU_ACTION_STOP, 0, 0},
    {"StartLeavesRunning", true, LU_ACTION_START | LU_ACTION_RUNNING, 0, LU_ACTION_RUNNING},
};

class Step : public LoudnessCalcTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(Step, FollowsTheSwitchAndTheActionWord)
{
    const StepCase& c = GetParam();
    mCalc.SetEnableProbeData(c.enabled);
    mCalc.SetWord(c.word);
    mCalc.SendLoudnessData();
    EXPECT_EQ(mCalc.published.size(), c.published);
    EXPECT_EQ(mCalc.GetActionWord(), c.wordAfter);
}

INSTANTIATE_TEST_SUITE_P(Words, Step, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& row) { return row.param.name; });

TEST_F(LoudnessCalcTest, RunningPublishesTheEngineReadings)
{
    Feed(-23.0, 4);
    StepWith(LU_ACTION_RUNNING);
    ASSERT_EQ(mCalc.published.size(), 1u);
    EXPECT_EQ(mCalc.published[0].Momentary, -230);
}

TEST_F(LoudnessCalcTest, AResetStartsANewMeasurementAndPublishesIt)
{
    Feed(-23.0, 4);
    ASSERT_EQ(mCalc.Engine().GetLuData().Momentary, -230);
    StepWith(LU_ACTION_RESET | LU_ACTION_RUNNING);
    ASSERT_EQ(mCalc.published.size(), 1u);
    EXPECT_EQ(mCalc.published[0].Momentary, kNoLoudness);
    // The measurement goes on from the new start.
    Feed(-18.0, 4);
    mCalc.SendLoudnessData();
    ASSERT_EQ(mCalc.published.size(), 2u);
    EXPECT_EQ(mCalc.published[1].Momentary, -180);
}

TEST_F(LoudnessCalcTest, AProgramThatIsNotMeasuringTakesNoStep)
{
    mCalc.measuring = false;
    StepWith(LU_ACTION_RESET | LU_ACTION_RUNNING);
    EXPECT_EQ(mCalc.refusedSteps, 1);
    EXPECT_TRUE(mCalc.published.empty());
    EXPECT_EQ(mCalc.GetActionWord(), LU_ACTION_RESET | LU_ACTION_RUNNING);
}

TEST_F(LoudnessCalcTest, TheProgramChoosesTheRunningRecord)
{
    LoudnessData_t held = kLuDataInvalid;
    held.Momentary = -311;
    mCalc.frozen = &held;
    Feed(-23.0, 4);
    StepWith(LU_ACTION_RUNNING);
    ASSERT_EQ(mCalc.published.size(), 1u);
    EXPECT_EQ(mCalc.published[0].Momentary, -311);
}

TEST_F(LoudnessCalcTest, BlocksAreMeasuredWhateverTheSwitchSays)
{
    mCalc.SetEnableProbeData(false);
    Feed(-20.0, 4);
    EXPECT_EQ(mCalc.Engine().GetLuData().Momentary, -200);
}

} // namespace
