// The balance on the simulated logic: the centre written at start, the
// read-back published on change and after a knob turn, requests written
// with the strobe raised then lowered and published whether written or not.

#include "PanelFixture.h"
#include "testsupport/LogCapture.h"

namespace {

using rackd::cBalance;

// "HwmBalance" as the panels read it.
std::string Doc(uint32_t value, uint32_t hundredthsForLeft)
{
    return "{\"Value\":" + std::to_string(value) + ",\"ValueInPrcntForLeft\":" + std::to_string(hundredthsForLeft) +
           "}";
}

enum Op_e { kNone, kRequest, kKnobTo, kKnobTurned };

struct Step_t {
    Op_e op;
    uint32_t value;
    std::vector<uint32_t> levels; // balance levels asked of the logic in this step
    std::vector<std::string> docs;
};

struct Scenario_t {
    const char* name;
    std::vector<Step_t> steps; // from the first step after creation
};

const Scenario_t kScenarios[] = {
    {"FirstStepPublishesTheCentreReadBack", {{kNone, 0, {}, {Doc(511, 4995)}}, {kNone, 0, {}, {}}}},
    {"RequestIsWrittenThenPublishedAgainAsAChange",
     {{kRequest, 300, {300}, {Doc(511, 4995), Doc(511, 4995)}}, {kNone, 0, {}, {Doc(300, 2932)}}}},
    {"RequestEqualToTheReadBackWritesNothingButPublishes",
     {{kRequest, 511, {}, {Doc(511, 4995), Doc(511, 4995)}}}},
    {"KnobTurnPublishesTheNewLevelOnce",
     {{kNone, 0, {}, {Doc(511, 4995)}}, {kKnobTo, 1023, {}, {Doc(1023, 10000)}}, {kNone, 0, {}, {}}}},
    {"KnobTurnWithoutALevelChangeStillPublishes",
     {{kNone, 0, {}, {Doc(511, 4995)}}, {kKnobTurned, 0, {}, {Doc(511, 4995)}}, {kNone, 0, {}, {}}}},
    {"LevelAbove1023IsRefused", {{kRequest, 1024 + 300, {}, {Doc(511, 4995)}}}},
};

class BalanceScenarioTest : public cPanelFixture, public ::testing::WithParamInterface<Scenario_t>
{
};

TEST_P(BalanceScenarioTest, LevelsAndDocumentsPerStep)
{
    Mark();
    cBalance* balance = cBalance::GetInstance();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{cBalance::kCentre});
    int n = 0;
    for (const Step_t& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        Mark();
        mpSink->Take();
        switch (step.op) {
        case kNone: break;
        case kRequest: (void)balance->RequestBalance(step.value); break;
        case kKnobTo:
            Input({"knob", "balance", std::to_string(step.value)});
            balance->OnKnobTurned();
            break;
        case kKnobTurned: balance->OnKnobTurned(); break;
        }
        balance->Process();
        EXPECT_EQ(LevelRequests(kMapBalance), step.levels);
        EXPECT_EQ(Published("HwmBalance"), step.docs);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BalanceScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario_t>& row) { return row.param.name; });

using BalanceTest = cPanelFixture;

TEST_F(BalanceTest, FailedReadSkipsChangeDetectionButTheRequestIsStillWritten)
{
    cBalance* balance = cBalance::GetInstance();
    ASSERT_NE(balance, nullptr);
    balance->Process(); // 511 read and published
    mpSink->Take();
    Fault(kMapBalance, SimFault_Read, 1); // the step's read-back is refused
    Mark();
    ASSERT_TRUE(balance->RequestBalance(511));
    balance->Process();
    // The failed read counts as 0, so the request differs and is written.
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{511});
    EXPECT_EQ(Published("HwmBalance"), std::vector<std::string>{Doc(511, 4995)});
}

TEST_F(BalanceTest, RefusedLevelIsLoggedOnce)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    cBalance* balance = cBalance::GetInstance();
    ASSERT_NE(balance, nullptr);
    EXPECT_FALSE(balance->RequestBalance(70000));
    EXPECT_EQ(log.Count("Balance request 70000 refused"), 1u);
}

} // namespace
