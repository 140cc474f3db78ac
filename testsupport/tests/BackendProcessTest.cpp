// The messaging core in a real back-end process (probe-backend): what it
// sends to the log sink and the heartbeat monitor, what it publishes on IPC
// and TCP, and how it ends. Runs inside the network sandbox.
#include "probe/ProbeNames.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <czmq.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <csignal>
#include <cstring>
#include <ctime>

using namespace testsupport;

namespace {

// Starts the probe program between a fake log sink and a fake heartbeat monitor and judges it from
// outside, by its log records, beats, publications, output and exit. SetUp starts both fakes
// before the program, so that its first messages find a listener. Tests that send a command or a
// signal first wait for a state publication, which shows that the loop is running. The two
// timeouts are upper bounds for waits.
constexpr Millis kStartTimeout(10000);
constexpr Millis kExitTimeout(5000);

// Reads the wall clock and not a steady one, because the result is compared with time stamps that
// another process wrote into its log records. For example, 5 s and 250000000 ns give 5250.
uint64_t WallClockMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

class BackendProcessTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only, so the failure has
        // to be looked up here before anything is started.
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mMon.Start()) << mMon.Error();
        // Taken before the program starts, so it can serve as the lower bound for the time stamps
        // in its log records.
        mStartMs = WallClockMs();
        ASSERT_TRUE(mProbe.Start({PROBE_PROGRAM})) << mProbe.StartError();
    }

    // An ASSERT that fails within ExpectStatePublication leaves mSub open, and this closes it.
    // After a normal run the pointer is already null, which zsock_destroy accepts.
    void TearDown() override { zsock_destroy(&mSub); }

    // The loop is running once a timer's publication arrives.
    void WaitForLoop()
    {
        // The program need not have bound yet: ZeroMQ keeps trying to connect in the background.
        zsock_t* sub = zsock_new_sub(MqIpcEndpoint(probe::kPubEndpoint).c_str(), probe::kTopicState);
        ASSERT_NE(sub, nullptr);
        // Without a timeout zstr_recv would block for good if nothing were published; with it, a
        // null string comes back.
        zsock_set_rcvtimeo(sub, static_cast<int>(kStartTimeout.count()));
        char* topic = zstr_recv(sub);
        // The result is kept in a flag so that the string and the socket are released before
        // ASSERT_TRUE, which leaves the function when it fails.
        const bool received = topic != nullptr;
        zstr_free(&topic);
        zsock_destroy(&sub);
        ASSERT_TRUE(received) << mProbe.Describe();
    }

    // The first record whose call site is `file` and whose text begins with `text`.
    std::optional<SinkRecord> WaitForCallSite(const std::string& file, const std::string& text)
    {
        return mSink.WaitFor(
            [&](const SinkRecord& r) {
                auto parts = SplitSinkMessage(r.message);
                // rfind from position 0 can match only at the start, so this tests for a prefix. A
                // caller that needs the whole text must compare it again.
                return parts && parts->hasCallSite && parts->file == file &&
                       parts->text.rfind(text, 0) == 0;
            },
            kStartTimeout);
    }

    // Receives the probe's state publication on `endpoint`: {"Slot":0,"Count":n}.
    void ExpectStatePublication(const std::string& endpoint)
    {
        SCOPED_TRACE(endpoint);
        mSub = zsock_new_sub(endpoint.c_str(), probe::kTopicState);
        ASSERT_NE(mSub, nullptr);
        zsock_set_rcvtimeo(mSub, static_cast<int>(kStartTimeout.count()));
        int64_t lastCount = 0;
        // Two messages show that the state moves. The first count must be above 0 and the second
        // above the first, so a repeated message fails, while 7 followed by 9 passes: a subscriber
        // that joins late need not see every number.
        for (int i = 0; i < 2; ++i) {
            char* topic = nullptr;
            char* body = nullptr;
            // The topic and the body make two strings; any other result, a timeout included, ends
            // the check before the body is parsed.
            ASSERT_EQ(zstr_recvx(mSub, &topic, &body, nullptr), 2) << mProbe.Describe();
            EXPECT_STREQ(topic, probe::kTopicState);
            rapidjson::Document doc;
            doc.Parse(body);
            ASSERT_FALSE(doc.HasParseError()) << body;
            // Presence and type are tested first, because rapidjson's accessors assert on a
            // missing member or a wrong type and could take the whole test program down.
            ASSERT_TRUE(doc.IsObject() && doc.HasMember("Slot") && doc["Slot"].IsInt() &&
                        doc.HasMember("Count") && doc["Count"].IsInt64())
                << body;
            EXPECT_EQ(doc["Slot"].GetInt(), 0);
            EXPECT_GT(doc["Count"].GetInt64(), lastCount) << body;
            lastCount = doc["Count"].GetInt64();
            zstr_free(&topic);
            zstr_free(&body);
        }
        // Also sets mSub back to null, so the method can be called again for the next endpoint.
        zsock_destroy(&mSub);
    }

    // Members are destroyed in reverse order, so the process object goes before the two fakes that
    // the program talks to.
    cFakeLogSink mSink;
    cFakeHbMon mMon;
    cProcess mProbe;
    zsock_t* mSub = nullptr;
    uint64_t mStartMs = 0;
};

TEST_F(BackendProcessTest, LogRecordsCarryTheProgramNameAndTheMessageFormat)
{
    // The Logger's own line: no call site, Info, the full endpoint.
    const std::string sinkEndpoint = MqIpcEndpoint(mqnames::kLoggerSink);
    auto connected = mSink.WaitFor(
        [&](const SinkRecord& r) {
            auto parts = SplitSinkMessage(r.message);
            return parts && parts->body == "Connected to " + sinkEndpoint;
        },
        kStartTimeout);
    ASSERT_TRUE(connected) << mProbe.Describe();
    EXPECT_TRUE(connected->valid);
    EXPECT_EQ(connected->msgType, 0);
    EXPECT_EQ(connected->level, 20);
    EXPECT_EQ(connected->name, "Probe");
    EXPECT_FALSE(connected->title);
    auto parts = SplitSinkMessage(connected->message);
    EXPECT_EQ(parts->name, "Probe");
    EXPECT_EQ(parts->levelName, "INFO");
    // Both bounds have a second of slack: with a start at 50000, stamps from 49000 on are
    // accepted.
    EXPECT_GE(parts->timeMs + 1000, mStartMs);
    EXPECT_LE(parts->timeMs, WallClockMs() + 1000);

    // A program's call site: "<ms>|Probe|INFO|ProbeMain.cpp|<line>|\"...\"".
    auto started = WaitForCallSite("ProbeMain.cpp", "Probe started, slot 0, publishing on 169.254.2.2:2000");
    ASSERT_TRUE(started) << mProbe.Describe();
    parts = SplitSinkMessage(started->message);
    EXPECT_EQ(started->level, 20);
    EXPECT_EQ(parts->levelName, "INFO");
    EXPECT_GT(parts->line, 0u);

    // The core's own call sites, at the levels the program chose (Debug).
    struct Expected
    {
        const char* file;
        std::string text;
        int level;
    };
    // The texts are compared literally, "Tryig" included, so a change of spelling in the program
    // has to be made here too. Attempts are expected at level 10, completed connections at level
    // 20.
    const Expected expected[] = {
        {"MqReactor.cpp", "Tryig to connect " + MqIpcEndpoint(mqnames::kHbMonPub), 10},
        {"MqReactor.cpp", "Connected to " + MqIpcEndpoint(mqnames::kHbMonPub), 20},
        {"HeartBeater.cpp", "Tryig to connect " + MqIpcEndpoint(mqnames::kHbMonPull), 10},
        {"HeartBeater.cpp", "Connected to " + MqIpcEndpoint(mqnames::kHbMonPull), 20},
    };
    for (const Expected& e : expected) {
        auto record = WaitForCallSite(e.file, e.text);
        ASSERT_TRUE(record) << e.file << " " << e.text;
        EXPECT_EQ(record->level, e.level) << e.text;
        // WaitForCallSite matched the beginning only; this asks for the whole text.
        EXPECT_EQ(SplitSinkMessage(record->message)->text, e.text);
    }

    // Every record names the program and is well formed.
    for (const SinkRecord& r : mSink.Records()) {
        EXPECT_TRUE(r.valid) << r.raw;
        EXPECT_EQ(r.name, "Probe") << r.raw;
        EXPECT_TRUE(SplitSinkMessage(r.message)) << r.raw;
    }
}

TEST_F(BackendProcessTest, BeatsOnceASecondWithItsKeyVersionAndState)
{
    auto first = mMon.WaitForBeat(probe::kModuleName, kStartTimeout);
    ASSERT_TRUE(first) << mProbe.Describe();
    EXPECT_EQ(first->frames.size(), 2u);
    // Compared as a string, so the order of the members and the lack of blanks count as well as
    // the values.
    EXPECT_EQ(first->body, R"({"HbKey":"Probe","Version":"1.0","State":1})");
    // With fewer than two beats the loop over the gaps would have nothing to check and the test
    // would pass without measuring anything.
    ASSERT_TRUE(WaitUntil([&] { return mMon.CountBeats(probe::kModuleName) >= 2; }, kStartTimeout))
        << mProbe.Describe();
    std::vector<HbMessage> beats;
    for (const HbMessage& m : mMon.Messages()) {
        if (m.beatValid)
            beats.push_back(m);
    }
    // Arrival gaps carry both programs' scheduling delays, which a loaded
    // machine running sanitizer builds stretches to a few hundred ms (more
    // on two busy cores); the lower bound still tells a one-second beat from
    // the 100 ms publication timer, the upper one that beats keep coming.
    for (size_t i = 1; i < beats.size(); ++i) {
        const auto gap = std::chrono::duration_cast<Millis>(beats[i].received - beats[i - 1].received);
        EXPECT_GE(gap.count(), 400) << "beat " << i;
        EXPECT_LE(gap.count(), 5000) << "beat " << i;
    }
    EXPECT_EQ(mMon.Count([](const HbMessage& m) { return !m.beatValid; }), 0u)
        << "only beats are sent";
}

TEST_F(BackendProcessTest, PublishesOnItsLocalEndpointAndOnTcp)
{
    ExpectStatePublication(MqIpcEndpoint(probe::kPubEndpoint));
    ExpectStatePublication(MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort));
}

TEST_F(BackendProcessTest, IgnoresOtherCommandsAndLeavesCleanlyOnReboot)
{
    WaitForLoop();
    // A failed ASSERT in WaitForLoop returns from that helper only; without this check the test
    // would go on against a program that is not serving.
    if (HasFatalFailure())
        return;
    // Resent until the program's subscription has joined and logged it.
    ASSERT_TRUE(ResendUntil([&] { mMon.PublishAppCmd(5); },
                            [&] { return mSink.Count([](const SinkRecord& r) {
                                      return r.message.find("Got HbAppCmd: {\"Command\":5}") !=
                                             std::string::npos;
                                  }) > 0; },
                            kStartTimeout))
        << mProbe.Describe();
    // The reboot command's number, but as a string, which must not be taken for the command.
    // Sending it once is enough, because the log record awaited above shows that the subscription
    // has joined.
    mMon.Publish(mqnames::kTopicHbAppCmd, "{\"Command\":\"9\"}");
    // Still serving: another beat comes after the ignored commands.
    const size_t beats = mMon.CountBeats(probe::kModuleName);
    ASSERT_TRUE(WaitUntil([&] { return mMon.CountBeats(probe::kModuleName) > beats; }, kStartTimeout));
    EXPECT_TRUE(mProbe.Running());

    const auto start = std::chrono::steady_clock::now();
    // The program's exit is the condition to stop on, as a program that has gone can no longer
    // answer. A command that falls in a gap is made up for by the next one.
    ASSERT_TRUE(ResendUntil([&] { mMon.PublishAppCmd(mqnames::kAppCmdReboot); },
                            [&] { return !mProbe.Running(); }, kExitTimeout, Millis(200)))
        << mProbe.Describe();
    // Prompt, allowing for a loaded machine (the command is resent every
    // 200 ms until the program has gone).
    EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(5000));
    auto status = mProbe.Status();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << mProbe.Describe();
    const std::string err = mProbe.Stderr();
    EXPECT_NE(err.find("Leaving on application command 9"), std::string::npos) << err;
    // The loop ends with -1, yet the exit checked above has to be clean: the loop's result must
    // not become a failing exit status.
    EXPECT_NE(err.find("Got rv = -1. Exiting from reactor loop ..."), std::string::npos) << err;
    EXPECT_NE(mProbe.Stdout().find("Probe stopped"), std::string::npos) << mProbe.Describe();
}

// The second command that ends the program. The number in the log line, 100 here and 9 for the
// reboot, tells which of them it obeyed.
TEST_F(BackendProcessTest, LeavesCleanlyOnSoftwareUpgrade)
{
    WaitForLoop();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ResendUntil([&] { mMon.PublishAppCmd(mqnames::kAppCmdSwUpgrade); },
                            [&] { return !mProbe.Running(); }, kExitTimeout, Millis(200)))
        << mProbe.Describe();
    EXPECT_TRUE(mProbe.Status()->CleanExit()) << mProbe.Describe();
    EXPECT_NE(mProbe.Stderr().find("Leaving on application command 100"), std::string::npos);
}

// Joins the fixture with a signal number as parameter, so each signal meets a freshly started
// program and fresh fakes.
class BackendSignalTest : public BackendProcessTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BackendSignalTest, InterruptEndsTheLoopAndTheProgramTearsDown)
{
    WaitForLoop();
    if (HasFatalFailure())
        return;
    // Sent only once the loop is known to run, since the test is about interrupting the loop and
    // not the start-up.
    ASSERT_TRUE(mProbe.Signal(GetParam()));
    auto status = mProbe.WaitExit(kExitTimeout);
    ASSERT_TRUE(status) << strsignal(GetParam()) << " did not end it: " << mProbe.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProbe.Describe();
    // By default either signal would kill the process on the spot; this line of output shows that
    // the program got past its loop and finished by itself.
    EXPECT_NE(mProbe.Stdout().find("Probe stopped"), std::string::npos) << mProbe.Describe();
}

INSTANTIATE_TEST_SUITE_P(Signals, BackendSignalTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace
