// The action word: both boards' command tables and the order in which
// pending actions are carried out.

#include "LuActions.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kStart = LU_ACTION_START;
constexpr uint32_t kReset = LU_ACTION_RESET;
constexpr uint32_t kStop = LU_ACTION_STOP;
constexpr uint32_t kPause = LU_ACTION_PAUSE;
constexpr uint32_t kPlay = LU_ACTION_PLAY;
constexpr uint32_t kRunning = LU_ACTION_RUNNING;
constexpr teLoudModes kContinuous = LOUD_MODE_CONTINUOUS;
constexpr teLoudModes kStartStop = LOUD_MODE_START_STOP;

struct CardCase
{
    // gtest appends this to the test's name through the lambda at the end of the table, so it must
    // be unique there and hold only letters, digits and underscores.
    const char* name;
    uint32_t before;
    LuCmd_e cmd;
    // The command that came before cmd. It decides some rows: in start/stop mode a Pause after
    // Stop leaves kStop as it is, and a Play after Stop gives the same word as Start.
    LuCmd_e last;
    teLoudModes mode;
    uint32_t after;
};

class CardCommandTest : public ::testing::TestWithParam<CardCase>
{
};

TEST_P(CardCommandTest, ChangesTheWordAsTheTableSays)
{
    // GetParam returns the row by reference from gtest's own parameter storage, which lives as
    // long as the test runs.
    const CardCase& c = GetParam();
    cLuActions actions;
    // The starting word is set directly, so a row doesn't depend on which commands could have led
    // to it.
    actions.SetWord(c.before);
    // True means the command is known, not that the word changed: the Print row and the Stop row
    // in continuous mode also expect true with the word as it was.
    EXPECT_TRUE(actions.ApplyCardCommand(c.cmd, c.last, c.mode));
    EXPECT_EQ(actions.GetWord(), c.after) << std::hex << actions.GetWord();
}

// The mode decides what a stop leaves behind. In start/stop mode Stop turns kRunning | kPlay into
// kStop alone, while in continuous mode kRunning stays. Reset after Pause likewise gives kReset |
// kStop in the first mode, but kRunning | kReset | kPause in the second, with a pending kStart
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, CardCommandTest,
    ::testing::Values(
        CardCase{"StopInStartStopMode", kRunning | kPlay, LU_CMD_STOP, LU_CMD_START, kStartStop, kStop},
        CardCase{"StopInContinuousMode", kRunning, LU_CMD_STOP, LU_CMD_START, kContinuous, kRunning},
        CardCase{"Pause", kRunning | kStart | kPlay, LU_CMD_PAUSE, LU_CMD_START, kContinuous,
                 kRunning | kPause},
        CardCase{"PauseAfterStopInStartStopMode", kStop, LU_CMD_PAUSE, LU_CMD_STOP, kStartStop, kStop},
        CardCase{"PauseAfterStopInContinuousMode", kRunning, LU_CMD_PAUSE, LU_CMD_STOP, kContinuous,
                 kRunning | kPause},
        CardCase{"Start", kStop | kPause, LU_CMD_START, LU_CMD_STOP, kStartStop, kStart | kReset | kRunning},
        CardCase{"PlayAfterStopActsAsStart", 0, LU_CMD_PLAY, LU_CMD_STOP, kStartStop,
                 kStart | kReset | kRunning},
        CardCase{"PlayAfterPause", kRunning, LU_CMD_PLAY, LU_CMD_PAUSE, kContinuous, kRunning | kPlay},
        CardCase{"ResetWhileRunning", kRunning, LU_CMD_RESET, LU_CMD_START, kContinuous, kRunning | kReset},
        CardCase{"ResetAfterStopInStartStopMode", kRunning | kPlay, LU_CMD_RESET, LU_CMD_STOP, kStartStop,
                 kReset | kStop},
        CardCase{"ResetAfterPauseInStartStopMode", kRunning, LU_CMD_RESET, LU_CMD_PAUSE, kStartStop,
                 kReset | kStop},
        CardCase{"ResetAfterPauseInContinuousModeStaysPaused", kRunning | kStart, LU_CMD_RESET,
                 LU_CMD_PAUSE, kContinuous, kRunning | kReset | kPause},
        CardCase{"ResetAfterStopInContinuousMode", kRunning, LU_CMD_RESET, LU_CMD_STOP, kContinuous,
                 kRunning | kReset},
        CardCase{"PrintChangesNothing", kRunning, LU_CMD_PRINT, LU_CMD_START, kContinuous, kRunning}),
    [](const ::testing::TestParamInfo<CardCase>& row) { return row.param.name; });

// A plain TEST may share the name with the fixture above because gtest runs the table's rows under
// the suite name Table/CardCommandTest.
TEST(CardCommandTest, UnknownCommandIsRefusedAndChangesNothing)
{
    cLuActions actions;
    actions.SetWord(kRunning);
    for (LuCmd_e cmd : {LU_CMD_NONE, LU_CMD_WAIT4CONF, LU_CMD_PROCESS_LUCONF, static_cast<LuCmd_e>(77)})
        EXPECT_FALSE(actions.ApplyCardCommand(cmd, LU_CMD_START, kContinuous));
    // One check after the loop is enough: a change made by any of the four commands would still
    // have to leave exactly kRunning to pass.
    EXPECT_EQ(actions.GetWord(), kRunning);
}

struct MainBoardCase
{
    uint32_t before;
    LuCmd_e cmd;
    uint32_t after;
};

// ApplyMainBoardCommand takes neither a mode nor a last command, so the word and the command alone
// decide. Play on kStop gives just kPlay here, where the card's table makes a Play after Stop a
// full start with kStart | kReset | kRunning.
TEST(MainBoardCommandTest, IgnoresModeAndLastCommand)
{
    const MainBoardCase cases[] = {
        {kRunning | kPlay, LU_CMD_STOP, kStop},
        {kRunning | kStart | kStop | kPlay, LU_CMD_PAUSE, kRunning | kPause},
        {kStop | kPause | kPlay, LU_CMD_START, kStart | kReset | kRunning},
        {kStop, LU_CMD_PLAY, kPlay},
        {kRunning, LU_CMD_RESET, kRunning | kReset},
        {kRunning, LU_CMD_PRINT, kRunning},
        {kRunning, LU_CMD_NONE, kRunning},
    };
    for (const MainBoardCase& c : cases) {
        cLuActions actions;
        actions.SetWord(c.before);
        actions.ApplyMainBoardCommand(c.cmd);
        // These rows have no name, so the message gives the command's number to tell which one
        // failed.
        EXPECT_EQ(actions.GetWord(), c.after) << "command " << c.cmd;
    }
}

// Each take clears the bit it returns and leaves kRunning alone. After four takes the word is
// kRunning | kStart, so IsRunningOnly is still false; the fifth take removes kStart, and a sixth
// finds nothing pending and returns 0.
TEST(LuActionsTest, PendingActionsAreTakenResetPausePlayStopStart)
{
    cLuActions actions;
    actions.SetWord(kRunning | kStart | kReset | kStop | kPause | kPlay);
    EXPECT_EQ(actions.TakeNextPending(), kReset);
    EXPECT_EQ(actions.TakeNextPending(), kPause);
    EXPECT_EQ(actions.TakeNextPending(), kPlay);
    EXPECT_EQ(actions.TakeNextPending(), kStop);
    EXPECT_FALSE(actions.IsRunningOnly());
    EXPECT_EQ(actions.TakeNextPending(), kStart);
    EXPECT_TRUE(actions.IsRunningOnly());
    EXPECT_EQ(actions.TakeNextPending(), 0u);
    EXPECT_EQ(actions.GetWord(), kRunning);
}

TEST(LuActionsTest, ChangeOfTheWordIsPrinted)
{
    cLuActions actions;
    actions.Restart();
    // Capture begins after Restart, so only what PrintChange writes is compared.
    testing::internal::CaptureStdout();
    actions.PrintChange(0);
    // The argument is the earlier word; passing the current one means no change, and nothing may
    // be printed. The comparison of the whole output below proves both calls at once.
    actions.PrintChange(actions.GetWord());
    // The text is compared character for character, so a change to the wording in PrintChange
    // needs the same change here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LuCalc States chnages 0x0 --> 0x103 . \n");
}

} // namespace
