// A local process connecting in a loop to the local endpoint of one of a
// program's publishers, every program of both boards but the streaming
// publishers, each on its simulated board: it holds a hundred connections
// that each subscribe within a connection's budget, and ends its oldest
// and makes another without pause (peer-crowd --churn). The program serves
// its own publishers on its main thread, between its beats and, for a front
// panel, its display; the core bounds what one wake of that thread reads
// for them, and refuses the crowd's connections past its share before
// their handshake ends. Under the crowd the program beats on (its longest
// time without a beat is printed against the goal of two seconds), a front
// panel's display still changes (Touchdeck shows an installer's message),
// and SIGTERM ends it in order (status 0) within the supervisor's 5 s.

#include "FpProbeReader.h"

#include "BoardsBedTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <zmq.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kStart(60000);
// How long the crowd runs before the stop, and the goals: the longest time
// without a beat (bounded at twice the goal in a sanitizer build, whose
// programs run several times slower) and the supervisor's limit.
constexpr auto kCrowdFor = std::chrono::seconds(8);
constexpr Millis kBeatGoal(2000);
constexpr Millis kStopLimit(5000);

struct Program_t
{
    const char* name;
    const char* path;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* beatKey;
    std::string publisher; // the local endpoint crowded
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

std::vector<Program_t> Programs()
{
    using namespace mqnames;
    return {
        {"Touchdeck", TOUCHDECK_EXE, {"Dual"}, kPanelEnv, "Touchdeck", kTouchdeckPub},
        // The left display beats with the right one's key.
        {"Barview", BARVIEW_EXE, {"LeftMeterDisplay"}, kPanelEnv, kBarviewRightBeat, kBarviewLeftPub},
        {"Codecview", CODECVIEW_EXE, {}, kPanelEnv, "Codecview", kCodecviewPub},
        {"Metaview", METAVIEW_EXE, {}, kPanelEnv, "Metaview", kMetaviewPub},
        {"Rackd", RACKD_EXE, {"-s", "0", "-i", kNoInterface}, kMainEnv, "Rackd", kHwmStatesIpc},
        {"Loudd", LOUDD_EXE, {"-m", "0", "-s", "0", "-i", kNoInterface}, kMainEnv, "Loudd", kLc1LoudnessDataPub},
        {"Cardd", CARDD_EXE, {"-s", "1", "-p", "1", "-i", kNoInterface}, kCardEnv, "Cardd",
         MeterSetIpcName(kHwmProbeMeterDataPubPrefix, 1)},
        {"Cardloud", CARDLOUD_EXE, {"-m", "1", "-c", "1", "-s", "1", "-i", kNoInterface}, kCardEnv, "Cardloud1",
         std::string(kProbeLc1LoudnessDataPubPrefix) + "m1c1.ipc"},
    };
}

class IpcCrowdProcessTest : public cBoardsBedTest, public ::testing::WithParamInterface<Program_t>
{
protected:
    void SetUp() override
    {
        cBoardsBedTest::SetUp();
        if (HasFatalFailure())
            return;
        mProbe = mRunRoot.Path() + "/probe";
        ASSERT_EQ(std::system(("mkdir -p " + mProbe).c_str()), 0);
    }

    void TearDown() override
    {
        (void)mCrowd.Stop(Millis(5000));
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(Millis(5000));
    }

    void StartProgram(const Program_t& p)
    {
        std::vector<std::string> argv{p.path};
        argv.insert(argv.end(), p.args.begin(), p.args.end());
        cProcess::Options options;
        options.env = p.env;
        options.env.push_back("UNIT_FP_PROBE=" + mProbe);
        ASSERT_TRUE(mProgram.Start(argv, options)) << mProgram.StartError();
        ASSERT_TRUE(mMon.WaitForBeat(p.beatKey, kStart)) << mProgram.Describe();
    }

    void StartCrowd(const Program_t& p)
    {
        // Thirty topics of a hundred characters: within a connection's budget.
        ASSERT_TRUE(mCrowd.Start({PEER_CROWD_EXE, "--connect", MqIpcEndpoint(p.publisher.c_str()), "--kind",
                                  "subscribed", "--count", "100", "--churn", "--topics", "30", "--seconds", "120"}))
            << mCrowd.StartError();
        ASSERT_TRUE(WaitUntil([&] { return mCrowd.Stdout().find("peer-crowd: made") != std::string::npos; },
                              Millis(10000)))
            << mCrowd.Describe();
    }

    // Touchdeck's installer page shows what the installer says, seen
    // through its test probe.
    bool DisplayShowsAMessage()
    {
        fptest::cFpProbeReader probe(mProgram);
        return fptest::SendUntilSeen(
                   [&] { (void)mInstaller.Send({mqnames::kTopicSiSystemUpdate, R"({"Message":"Checking"})"}); },
                   fptest::Note("cSystemUpdate::slotSetUpdateMessage Checking"), probe, Millis(20000))
            .has_value();
    }

    std::string mProbe;
    cRawZmqSocket mInstaller{ZMQ_PUB};
    cProcess mProgram;
    cProcess mCrowd;
};

TEST_P(IpcCrowdProcessTest, ItBeatsShowsAndStopsInOrderUnderACrowdOnItsPublisher)
{
    const Program_t& p = GetParam();
    const bool touchdeck = std::string(p.name) == "Touchdeck";
    if (touchdeck) {
        ASSERT_TRUE(mInstaller.Bind(MqIpcEndpoint(mqnames::kSwInstallerPub)));
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram(p));
    ASSERT_NO_FATAL_FAILURE(StartCrowd(p));
    const auto start = std::chrono::steady_clock::now();
    if (touchdeck) {
        EXPECT_TRUE(DisplayShowsAMessage()) << "the display did not change under the crowd\n" << mProgram.Describe();
    }
    // The crowd goes on for its time; the program must outlive it.
    const Millis left = std::chrono::duration_cast<Millis>(kCrowdFor - (std::chrono::steady_clock::now() - start));
    EXPECT_FALSE(WaitUntil([&] { return !mProgram.Running(); }, left)) << mProgram.Describe();
    const Millis gap = mMon.LongestBeatGap(p.beatKey, start, std::chrono::steady_clock::now());
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(Millis(20000));
    const auto took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - asked);
    const std::string crowd = mCrowd.Stdout();
    const size_t last = crowd.rfind("peer-crowd: ");
    std::printf("%s: under the crowd (%s) the longest time without a beat %lld ms (goal %lld ms); SIGTERM ended it "
                "in %lld ms\n",
                p.name, last != std::string::npos ? crowd.substr(last, crowd.find('\n', last) - last).c_str() : "",
                static_cast<long long>(gap.count()), static_cast<long long>(kBeatGoal.count()),
                static_cast<long long>(took.count()));
    const Millis bound = testsupport::AgainstReleasePrograms() ? kBeatGoal : 2 * kBeatGoal;
    EXPECT_LT(gap.count(), bound.count()) << mProgram.Describe();
    ASSERT_TRUE(status) << "still running 20 s after SIGTERM\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
    EXPECT_LT(took.count(), kStopLimit.count()) << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, IpcCrowdProcessTest, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program_t>& row) { return row.param.name; });

} // namespace
