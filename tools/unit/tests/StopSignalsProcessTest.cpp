// Every long-running program of both boards but the streaming publishers
// (their own process tests stop them), as a real process on its simulated
// board: once running it is stopped with SIGTERM, and SIGTERM keeps coming
// while it stops, as from a supervisor or timeout(1), which sends it to the
// process and again to its group. Whatever arrives then, the program must
// end with its own status (exit 0 after a stop), never by the signal.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include "MqNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kStart(60000);
constexpr Millis kStop(30000);
// Sent a millisecond apart while the program stops: they reach every part
// of its stop (a program that is traced, as LeakSanitizer's check at exit
// traces it, stops for every signal, so they are not endless).
constexpr size_t kFurtherStops = 300;

struct Program_t
{
    const char* name;
    const char* path;
    std::vector<std::string> args;
    std::vector<std::string> env;
    // A back end runs once it beats with this key; a front panel once its
    // loop starts.
    const char* beatKey;
};

void PrintTo(const Program_t& program, std::ostream* out)
{
    *out << program.name;
}

const std::vector<std::string> kPanelEnv = {"QT_QPA_PLATFORM=offscreen"};
const std::vector<std::string> kMainEnv = {"UNIT_SIM=1", "UNIT_SIM_BOARD=main"};
const std::vector<std::string> kCardEnv = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card"};
// No such interface: a back end then takes its board's link-local address.
constexpr const char* kNoInterface = "unitnone0";

const Program_t kPrograms[] = {
    {"Touchdeck", TOUCHDECK_EXE, {"Dual"}, kPanelEnv, nullptr},
    {"Barview", BARVIEW_EXE, {"LeftMeterDisplay"}, kPanelEnv, nullptr},
    {"Codecview", CODECVIEW_EXE, {}, kPanelEnv, nullptr},
    {"Metaview", METAVIEW_EXE, {}, kPanelEnv, nullptr},
    {"Rackd", RACKD_EXE, {"-s", "0", "-i", kNoInterface}, kMainEnv, "Rackd"},
    {"Loudd", LOUDD_EXE, {"-m", "0", "-s", "0", "-i", kNoInterface}, kMainEnv, "Loudd"},
    {"Cardd", CARDD_EXE, {"-s", "1", "-p", "1", "-i", kNoInterface}, kCardEnv, "Cardd"},
    {"Cardloud", CARDLOUD_EXE, {"-m", "1", "-c", "1", "-s", "1", "-i", kNoInterface}, kCardEnv, "Cardloud1"},
};

class StopSignalsProcessTest : public cRunRootTest, public ::testing::WithParamInterface<Program_t>
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        for (const char* board : {"main", "card"}) {
            const std::string made = OutputOf({SIMBOARD_EXE, "--board", board, "create", "--no-access-log"});
            ASSERT_NE(made.find(std::string("/run/shm/sim/") + board + ".board"), std::string::npos) << made;
        }
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        cFakeHbMon::Options hb;
        hb.tcpAddress = mqnames::kMainBoardAddress; // the card's programs beat over TCP
        ASSERT_TRUE(mMon.Start(hb)) << mMon.Error();
    }

    void TearDown() override
    {
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(Millis(5000));
    }

    void StartRunning(const Program_t& p)
    {
        std::vector<std::string> argv{p.path};
        argv.insert(argv.end(), p.args.begin(), p.args.end());
        cProcess::Options options;
        options.env = p.env;
        ASSERT_TRUE(mProgram.Start(argv, options)) << mProgram.StartError();
        if (p.beatKey != nullptr) {
            ASSERT_TRUE(mMon.WaitForBeat(p.beatKey, kStart)) << mProgram.Describe();
        } else {
            ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Starting event loop.", kStart, cProcess::Stream::Stdout))
                << mProgram.Describe();
        }
    }

    cFakeLogSink mSink;
    cFakeHbMon mMon;
    cProcess mProgram;
};

TEST_P(StopSignalsProcessTest, FurtherStopsWhileStoppingLeaveItsOwnExitStatus)
{
    ASSERT_NO_FATAL_FAILURE(StartRunning(GetParam()));
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    // A front panel says when it has left its loop; a back end stops on the
    // first signal.
    if (GetParam().beatKey == nullptr) {
        ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Event loop exited.", kStop, cProcess::Stream::Stdout))
            << mProgram.Describe();
    }
    const size_t sent = 1 + mProgram.SignalWhileRunning(SIGTERM, kFurtherStops, Millis(1));
    const auto status = mProgram.WaitExit(kStop);
    ASSERT_TRUE(status) << "still runs after " << sent << " SIGTERMs\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << " after " << sent << " SIGTERMs\n"
                                     << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, StopSignalsProcessTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program_t>& row) { return row.param.name; });

} // namespace
