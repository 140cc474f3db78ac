// The back-end skeleton in this process: the board address and its retry on
// a fake query and sleeper, and whole runs on a test reactor with fakes of
// the heartbeat monitor and the log sink: the "HbAppCmd" exit, a stop
// signal, a failed set-up and a refused command line.

#include "BackendProgram.h"

#include "HeartBeater.h"
#include "MqSignals.h"
#include "StopDeadline.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace testsupport;

namespace {

class cTestReactor : public MqReactor
{
public:
    static cTestReactor* GetInstance() { return cSingleton<cTestReactor>::Get(); }

private:
    friend class cSingleton<cTestReactor>;
    cTestReactor() = default;
    ~cTestReactor() override = default;
};

class BackendProgramTest : public cRunRootTest
{
protected:
    void TearDown() override
    {
        SingletonRegistry::ResetAll();
        MqClearStopRequest();
        cRunRootTest::TearDown();
    }
};

// --- board address --------------------------------------------------------

struct Answer
{
    bool failed;
    const char* text;
};
std::vector<Answer> gAnswers;
size_t gAsked = 0;

bool FakeQuery(const char*, char* address)
{
    const Answer& a = gAnswers[std::min(gAsked++, gAnswers.size() - 1)];
    std::snprintf(address, kBoardAddressSize, "%s", a.text);
    return a.failed;
}

struct AddressCase
{
    const char* name;
    int slot;
    bool retry;
    std::vector<Answer> answers;
    const char* address;
    size_t sleeps;
    AddressRule rule = AddressRule::LinkLocal;
};

class BoardAddressTest : public BackendProgramTest, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(BoardAddressTest, ChosenAddressAndRetries)
{
    const AddressCase& c = GetParam();
    gAnswers = c.answers;
    gAsked = 0;
    std::vector<unsigned> slept;
    BackendSettings s;
    s.retryAddress = c.retry;
    s.addressRule = c.rule;
    s.defaultSlot = c.slot;
    s.queryAddress = FakeQuery;
    s.sleeper = [&](unsigned seconds) { slept.push_back(seconds); };
    cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Logger::GetInstance()->SetLogLevel(MsgLevel_Debug);
    cBackendProgram* program = cBackendProgram::GetInstance();
    program->Use(s, nullptr);
    ASSERT_TRUE(program->SettleAddress());
    EXPECT_STREQ(program->Address(), c.address);
    EXPECT_EQ(slept, std::vector<unsigned>(c.sleeps, 30u));
    const std::string retry =
        "Failed to get IP for lo @ slot " + std::to_string(c.slot) + ". Will try again after 30 seconds...";
    EXPECT_EQ(log.Count(retry), c.sleeps);
    EXPECT_EQ(log.Count("Got IP for lo : " + std::string(c.address) + " @ slot " + std::to_string(c.slot)), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardAddressTest,
    ::testing::Values(
        AddressCase{"QueryAnsweredSlot0", 0, true, {{false, "10.1.2.3"}}, "169.254.2.2", 0},
        AddressCase{"QueryAnsweredSlot1", 1, true, {{false, "10.1.2.3"}}, "169.254.2.3", 0},
        AddressCase{"FailedWithAnAddressKeepsIt", 0, true, {{true, "10.0.0.5"}}, "10.0.0.5", 0},
        AddressCase{"FailedWithZerosIsLinkLocal", 1, true, {{true, "0.0.0.0"}}, "169.254.2.3", 0},
        AddressCase{"InvalidIsRetriedEvery30s", 0, true, {{true, "300.1.1.1"}, {true, "300.1.1.1"}, {true, "10.0.0.7"}},
                    "10.0.0.7", 2},
        AddressCase{"WithoutRetryInvalidIsKept", 1, false, {{true, "300.1.1.1"}}, "300.1.1.1", 0},
        // The interface rule: the interface's own address unless the query
        // failed or gave "0.0.0.0".
        AddressCase{"InterfaceRuleTakesTheAnswer", 1, false, {{false, "10.1.2.3"}}, "10.1.2.3", 0,
                    AddressRule::Interface},
        AddressCase{"InterfaceRuleFailedIsLinkLocal", 1, false, {{true, "10.0.0.5"}}, "169.254.2.3", 0,
                    AddressRule::Interface},
        AddressCase{"InterfaceRuleZerosAreLinkLocal", 0, false, {{false, "0.0.0.0"}}, "169.254.2.2", 0,
                    AddressRule::Interface}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(BackendProgramTest, StopWhileWaitingForTheAddressEndsTheWait)
{
    gAnswers = {{true, "300.1.1.1"}};
    gAsked = 0;
    BackendSettings s;
    s.retryAddress = true;
    s.queryAddress = FakeQuery;
    int sleeps = 0;
    s.sleeper = [&](unsigned) {
        ++sleeps;
        MqRequestStop(); // as the signal handler does
    };
    cBackendProgram* program = cBackendProgram::GetInstance();
    program->Use(s, nullptr);
    EXPECT_FALSE(program->SettleAddress());
    EXPECT_EQ(sleeps, 1);
}

// The wait between retries ends once a stop is requested, also when the
// signal went to another thread of the program and never interrupted it.
TEST_F(BackendProgramTest, StopFromAnotherThreadEndsTheWaitForTheAddress)
{
    gAnswers = {{true, "300.1.1.1"}};
    gAsked = 0;
    BackendSettings s;
    s.retryAddress = true;
    s.queryAddress = FakeQuery;
    cBackendProgram* program = cBackendProgram::GetInstance();
    program->Use(s, nullptr);
    std::thread stop([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        MqRequestStop();
    });
    const auto started = std::chrono::steady_clock::now();
    const bool settled = program->SettleAddress();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stop.join();
    EXPECT_FALSE(settled);
    EXPECT_LT(waited, cBackendProgram::kAddressRetrySeconds / 2.0) << "the retry's wait went on after the stop";
}

// --- whole runs -------------------------------------------------------------

struct RunState
{
    int setUps = 0;
    int cleanUps = 0;
    int ticks = 0;
    bool deadline = false;
    std::function<void()> tick;
    std::vector<std::string> texts; // topics the program's reader got
};
RunState* gRun = nullptr;

int Tick(zloop_t*, int, void*)
{
    ++gRun->ticks;
    if (gRun->tick)
        gRun->tick();
    return 0;
}

int Deadline(zloop_t*, int, void*)
{
    gRun->deadline = true;
    return -1;
}

int Reader(const char* topic, const char*)
{
    gRun->texts.push_back(topic);
    return 0;
}

class BackendRunTest : public BackendProgramTest
{
protected:
    void SetUp() override
    {
        BackendProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        gRun = &mState;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mMon.Start()) << mMon.Error();
        mSettings.name = "Probe";
        mSettings.usage = "Usage: %s\n";
        mSettings.reactor = [] { return cTestReactor::GetInstance(); };
        mSettings.reader = Reader;
        mSettings.version = "1.0";
        mSettings.hbKey = [] { return std::string("Probe7"); };
        mSettings.exitLine = "Probe exiting...";
        mSettings.setUp = [this] {
            ++mState.setUps;
            cBackendProgram* p = cBackendProgram::GetInstance();
            return p->AddTimer(Tick, 20) != -1 && p->AddTimer(Deadline, 10000) != -1;
        };
        mSettings.cleanUp = [this] { ++mState.cleanUps; };
    }
    void TearDown() override
    {
        gRun = nullptr;
        BackendProgramTest::TearDown();
    }

    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "probe");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        cBackendOptions options(0, SlotRule::Strict);
        int status = -1;
        mOutput = CaptureStdStreams([&] {
            status = cBackendProgram::GetInstance()->Run(mSettings, options, static_cast<int>(args.size()), argv.data());
        });
        return status;
    }

    RunState mState;
    BackendSettings mSettings;
    cFakeLogSink mSink;
    cFakeHbMon mMon;
    CapturedOutput mOutput;
};

TEST_F(BackendRunTest, ApplicationCommandEndsTheLoopWithStatusZeroAfterBeatsAndSysStatus)
{
    mState.tick = [this] {
        mMon.PublishSysStatus("Ok");
        // Sent until it arrives (a new subscription takes a moment), after
        // a beat proved the heartbeat is through.
        if (mMon.CountBeats("Probe7") > 0 && !mState.texts.empty())
            mMon.PublishAppCmd(9);
    };
    EXPECT_EQ(Run({"-s", "1"}), 0) << mOutput.err;
    EXPECT_FALSE(mState.deadline) << "the loop ran into its deadline";
    EXPECT_EQ(mState.setUps, 1);
    EXPECT_EQ(mState.cleanUps, 1);
    EXPECT_EQ(cTestReactor::GetInstance()->GetSlot(), 1);
    EXPECT_FALSE(cTestReactor::GetInstance()->IsValidReactor()) << "sockets closed at clean-up";
    auto beat = mMon.WaitForBeat("Probe7", Millis(0));
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->body, R"({"HbKey":"Probe7","Version":"1.0","State":1})");
    EXPECT_EQ(mState.texts.front(), "HbSysStatusEvent") << "the program's reader gets the monitor's status";
    for (const std::string& t : mState.texts)
        EXPECT_NE(t, "HbAppCmd") << "the skeleton handles the application command";
    EXPECT_TRUE(mSink.WaitForText("Got app command 9. Exiting ...", Millis(5000)));
    EXPECT_TRUE(mSink.WaitForText("Got IP for lo : 169.254.2.3 @ slot 1", Millis(5000)));
    EXPECT_NE(mOutput.out.find("Probe exiting...\n"), std::string::npos);
}

// A stop that cannot finish in order (a clean-up that never returns, as a
// peer can keep one waiting) still ends the program within the
// supervisor's limit: at the stop's deadline, with its own status and one
// line on standard error naming the step that did not close. In a child
// process: the deadline ends the process.
TEST_F(BackendRunTest, AStopWhoseCleanUpHangsEndsAtTheDeadlineNamingTheStep)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mState.tick = [] {
        if (gRun->ticks == 3)
            (void)kill(getpid(), SIGTERM);
    };
    mSettings.cleanUp = [] {
        for (;;)
            (void)pause();
    };
    auto run = [this] {
        char name[] = "probe";
        char* argv[] = {name, nullptr};
        cBackendOptions options(0, SlotRule::Strict);
        std::exit(cBackendProgram::GetInstance()->Run(mSettings, options, 1, argv));
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(kMqStopOverdueStatus),
                "\\|Probe\\|CRITICAL\\|StopDeadline.cpp\\|[0-9]+\\|\"Stop not finished within 4 s of the stop signal: "
                "the program's clean-up did not close; ending now with status 70\"");
}

int ReaderEndingOnAppCommand(const char* topic, const char* data)
{
    gRun->texts.push_back(topic);
    return std::string(topic) == "HbAppCmd" && data != nullptr && std::string(data) == R"({"Command":42})" ? -1 : 0;
}

TEST_F(BackendRunTest, AReaderThatTakesTheApplicationCommandDecidesAboutIt)
{
    mSettings.reader = ReaderEndingOnAppCommand;
    mSettings.readerTakesAppCommand = true;
    mState.tick = [this] {
        if (mMon.CountBeats("Probe7") == 0)
            return;
        mMon.PublishAppCmd(9); // the program's own rule keeps the loop for this one
        if (mState.ticks > 20)
            mMon.Publish("HbAppCmd", R"({"Command":42})");
    };
    EXPECT_EQ(Run({}), 0);
    EXPECT_FALSE(mState.deadline);
    EXPECT_GT(mState.ticks, 20) << "the skeleton must not act on command 9 itself";
    ASSERT_FALSE(mState.texts.empty());
    EXPECT_EQ(mState.texts.back(), "HbAppCmd");
    EXPECT_EQ(mSink.Count([](const SinkRecord& r) { return r.message.find("Got app command") != std::string::npos; }),
              0u);
}

TEST_F(BackendRunTest, FirstBeatSentAfterTheRepublishFlagAsksForTheSystemStatusOnce)
{
    mSettings.setUp = [this] {
        ++mState.setUps;
        cHeartBeater::GetInstance()->SetSysStatusRepubRequired(true);
        return cBackendProgram::GetInstance()->AddTimer(Tick, 20) != -1;
    };
    mState.tick = [this] {
        if (mMon.CountBeats("Probe7") >= 3)
            MqRequestStop();
    };
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(mMon.WaitFor([](const HbMessage& m) { return m.IsRepubRequest(); }, Millis(5000)));
    EXPECT_EQ(mMon.Count([](const HbMessage& m) { return m.IsRepubRequest(); }), 1u);
    const std::vector<HbMessage> all = mMon.Messages();
    ASSERT_GE(all.size(), 2u);
    EXPECT_TRUE(all[0].IsBeat()) << "the request follows a beat that went out";
    EXPECT_TRUE(all[1].IsRepubRequest());
    size_t lines = 0;
    for (size_t at = mOutput.out.find("\"Repub requested\""); at != std::string::npos;
         at = mOutput.out.find("\"Repub requested\"", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << mOutput.out;
}

TEST_F(BackendRunTest, UnknownApplicationCommandKeepsTheLoopRunning)
{
    mState.tick = [this] {
        if (mMon.CountBeats("Probe7") == 0)
            return;
        mMon.Publish("HbAppCmd", R"({"Command":5})");
        mMon.Publish("HbAppCmd", "not json");
        if (mState.ticks > 50)
            mMon.PublishAppCmd(100);
    };
    EXPECT_EQ(Run({}), 0);
    EXPECT_FALSE(mState.deadline);
    EXPECT_GT(mState.ticks, 50) << "commands other than 9 and 100 must not end the loop";
    EXPECT_TRUE(mSink.WaitForText("Failed to parse application.", Millis(5000)));
    EXPECT_TRUE(mSink.WaitForText("Got app command 100. Exiting ...", Millis(5000)));
}

TEST_F(BackendRunTest, TerminationSignalEndsTheLoopWithStatusZero)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        mState = RunState();
        mState.tick = [sig] {
            if (gRun->ticks == 3)
                raise(sig);
        };
        EXPECT_EQ(Run({}), 0);
        EXPECT_FALSE(mState.deadline);
        EXPECT_TRUE(MqStopRequested());
        EXPECT_EQ(mState.ticks, 3) << "the loop ends at the signal";
        EXPECT_EQ(mState.cleanUps, 1);
        MqClearStopRequest();
        // The stop's deadline went with the request: the tests after this
        // one run in the same process, and it ended them 4 s on.
        EXPECT_EQ(alarm(0), 0u) << "the stop's deadline is still armed";
        SingletonRegistry::ResetAll();
    }
}

TEST_F(BackendRunTest, FailedSetUpSkipsTheLoopAndGivesItsStatus)
{
    mSettings.setUpFailureStatus = 5;
    mSettings.setUp = [this] {
        ++mState.setUps;
        return false;
    };
    EXPECT_EQ(Run({}), 5);
    EXPECT_EQ(mState.setUps, 1);
    EXPECT_EQ(mState.cleanUps, 0);
    EXPECT_NE(mOutput.out.find("Probe exiting...\n"), std::string::npos);
}

// The loop's wake-ups so far, as it counts them (a pass each): the
// thread's own sleeps counted also every wait for a lock another thread
// held, which on loaded cores came to 1.8 a step with the timers together.
uint64_t LoopWakeUps()
{
    return cBackendProgram::GetInstance()->Reactor()->LoopPasses();
}

// A program's timers start with the skeleton's and the reactor's own, so a
// set-up that takes a while leaves them in one phase: with a step every
// 100 ms the loop wakes about once a step. Timers took the phase of the
// millisecond they were added in, and the reactor's 100 ms timer, added
// as the loop starts, woke the loop a second time in every step.
TEST_F(BackendRunTest, TimersOfASlowSetUpWakeTheLoopTogether)
{
    constexpr int kFirst = 3, kLast = 18; // steps measured: after the loop settled
    static uint64_t sWakes[2];
    mSettings.setUp = [this] {
        ++mState.setUps;
        const bool added = cBackendProgram::GetInstance()->AddTimer(
            [](zloop_t*, int, void*) {
                ++gRun->ticks;
                if (gRun->ticks == kFirst)
                    sWakes[0] = LoopWakeUps();
                if (gRun->ticks < kLast)
                    return 0;
                sWakes[1] = LoopWakeUps();
                return -1;
            },
            100) != -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(7)); // the rest of a slow set-up
        return added;
    };
    ASSERT_EQ(Run({}), 0) << mOutput.err;
    ASSERT_EQ(mState.ticks, kLast);
    const double perStep = double(sWakes[1] - sWakes[0]) / (kLast - kFirst);
    std::printf("loop wake-ups per 100 ms step: %.2f\n", perStep);
    EXPECT_LT(perStep, 1.5) << "the timers wake the loop apart";
}

TEST_F(BackendRunTest, RefusedCommandLineStopsBeforeTheSetUp)
{
    EXPECT_EQ(Run({"-s", "9"}), 1);
    EXPECT_NE(mOutput.err.find("Usage: probe\n"), std::string::npos) << mOutput.err;
    mSettings.afterOptions = [] { return 3; };
    EXPECT_EQ(Run({}), 3);
    EXPECT_EQ(mState.setUps, 0);
}

} // namespace
