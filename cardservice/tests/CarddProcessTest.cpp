// The real Cardd as a process in the network sandbox, on a simulated card
// whose logic this test drives and whose access log it reads, with fakes
// of everything Cardd listens to: the supervisor (TCP 10000/10001 of the
// main board), the main board's application server (TCP 7000), the card's
// own application server (TCP 7000 of the card) and the main-board hardware
// manager's states (TCP 2000 of the main board). Every message Cardd
// publishes is judged against the harness's table of Cardd's messages.

#include "CardBoardImage.h"
#include "CarddPeers.h"

#include "SimFpgaCard.h"

#include "harness/CarddConformance.h"
#include "harness/FakePeer.h"
#include "harness/StateObserver.h"
#include "MqNames.h"
#include "MqEndpoint.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kTimeout(15000);
constexpr uint32_t kMeasure = 0x80030000u;
constexpr uint32_t kSdi = 0x80000000u;
const char* const kMain = mqnames::kMainBoardAddress;
// No such interface: the card's link-local address is used.
const char* const kNoInterface = "unitcard0";

int16_t Int16(const std::string& frame, int i)
{
    return static_cast<int16_t>(uint16_t(uint8_t(frame[2 * i])) | uint16_t(uint8_t(frame[2 * i + 1])) << 8);
}

uint64_t Word(const std::string& frame, size_t at, size_t size)
{
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v |= uint64_t(uint8_t(frame[at + i])) << (8 * i);
    return v;
}

class CarddProcessTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mPeers.Start()) << mPeers.Error();
    }
    void TearDown() override
    {
        mProgram.Stop();
        mObserver.Stop();
        for (const std::string& d : mObserver.Departures())
            ADD_FAILURE() << d;
    }

    // The card board (healthy unless a profile is given), then Cardd.
    void Start(std::vector<std::string> args, const std::string& profile = "", int probe = 1)
    {
        ASSERT_TRUE(mBoard.Create(profile)) << mBoard.Error();
        ASSERT_TRUE(mObserver.Start(harness::CarddEndpoints(mqnames::kOptionCardAddress, probe)));
        args.insert(args.begin(), CARDD_PROGRAM);
        cProcess::Options options;
        options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card"};
        ASSERT_TRUE(mProgram.Start(args, options)) << mProgram.StartError();
        ASSERT_TRUE(mSupervisor.WaitForBeat("Cardd", kTimeout)) << mProgram.Describe();
    }

    bool Printed(const std::string& text, Millis timeout = kTimeout)
    {
        return mProgram.WaitForOutput(text, timeout, cProcess::Stream::Stdout);
    }
    bool Logged(const std::string& text)
    {
        return mSink.WaitFor([&](const SinkRecord& r) { return r.message.find(text) != std::string::npos; },
                             kTimeout)
            .has_value();
    }
    // Resends until the program shows the effect.
    bool Until(harness::cFakePeer& peer, const std::string& topic, const std::string& json,
               const std::function<bool()>& done)
    {
        return peer.PublishUntil(topic, json, done, kTimeout, Millis(300));
    }
    std::optional<harness::ObservedMessage> Next(const std::string& topic, size_t from = 0)
    {
        return mObserver.WaitForTopic(topic, kTimeout, from);
    }

    cCarddPeers mPeers;
    cFakeLogSink& mSink = mPeers.sink;
    cFakeHbMon& mSupervisor = mPeers.supervisor;
    harness::cFakePeer& mAppServer = mPeers.appServer;
    harness::cFakePeer& mCardApp = mPeers.cardApp;
    harness::cFakePeer& mRackd = mPeers.rackd;
    harness::cStateObserver mObserver;
    cCardBoardImage mBoard;
    cProcess mProgram;
};

TEST_F(CarddProcessTest, StartsBeatsAndAsksOnceForTheSystemStatus)
{
    Start({"-i", kNoInterface, "-v", "0x24031500"});
    auto beat = mSupervisor.WaitForBeat("Cardd", kTimeout);
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->body, R"({"HbKey":"Cardd","Version":"KespOne-v1.7.0","State":1})");
    ASSERT_TRUE(mSupervisor.WaitFor([](const HbMessage& m) { return m.IsRepubRequest(); }, kTimeout));
    const size_t beats = mSupervisor.CountBeats("Cardd");
    ASSERT_TRUE(WaitUntil([&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kTimeout));
    EXPECT_EQ(mSupervisor.Count([](const HbMessage& m) { return m.IsRepubRequest(); }), 1u);
    EXPECT_TRUE(Printed("\n\nFPGA version : 0x24031500 \n\n"));
    EXPECT_TRUE(Printed("\"Repub requested\""));
    EXPECT_TRUE(Printed("Slot 1, IP 169.254.2.3\n"));
    EXPECT_TRUE(Logged("Got IP for unitcard0 : 169.254.2.3 @ slot 1"));
    // The card's records carry the main board manager's name.
    auto named = mSink.WaitFor([](const SinkRecord& r) { return r.message.find("Got IP") != std::string::npos; },
                               kTimeout);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, "Rackd");
}

TEST_F(CarddProcessTest, EachSubscriptionReachesTheDispatcherOverTcp)
{
    Start({"-i", kNoInterface});
    // The main board's application server: a clock reference chooses the
    // video input, written to the logic's select register.
    ASSERT_TRUE(Until(mAppServer, "AppSysAudioClockRef",
                      R"({"Type":"SDI","ConnectorType":"SFP","Cage":3,"Slot":1,"InputNo":1,"Pair":1})",
                      [&] { return Printed("Setting VidSrc to 0x1\n", Millis(0)); }))
        << mProgram.Describe();
    // The trace goes out before the register is written.
    const auto* card = static_cast<SimFpgaCardState_t*>(mBoard.Sim().Image().State(mBoard.Slot()));
    EXPECT_TRUE(WaitUntil([&] { return card->videoSelect == 1u; }, kTimeout)) << "video select " << card->videoSelect;
    // The main-board hardware manager: the source status opens the SDI
    // reads, and the chosen input's status goes out on TCP 2000 of the card.
    ASSERT_TRUE(Until(mRackd, "GlblSrcStatus", R"({"Status":8})", [&] {
        return mObserver.Count([](const harness::ObservedMessage& m) {
                   return m.Topic() == "MXOptSDIStatus" && m.Body().find("HD/1080i/59.94Hz") != std::string::npos;
               }) > 0;
    })) << mProgram.Describe();
    auto status = Next("MXOptSDIStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->endpoint, "tcp://169.254.2.3:2000");
    // Of the probes' SDI status only probe 0's is subscribed: probe 1's,
    // sent first on the same connection, never shows.
    ASSERT_TRUE(ResendUntil(
        [&] {
            mRackd.PublishJson("HwmProbeSDIStatus-1", R"({"ClockSignalStatus":1})");
            mRackd.PublishJson("HwmProbeSDIStatus-0", R"({"ClockSignalStatus":1})");
        },
        [&] { return Printed("HwmProbeSDIStatus-0::{\"ClockSignalStatus\":1}\nSys IsLocked 1 -> 1\n", Millis(0)); },
        kTimeout, Millis(300)));
    EXPECT_EQ(mProgram.Stdout().find("HwmProbeSDIStatus-1::"), std::string::npos);
    // The supervisor: "Okay" starts the phase reader two ticks later.
    const uint64_t mark = mBoard.Mark();
    ASSERT_TRUE(ResendUntil([&] { mSupervisor.PublishSysStatus("Okay"); },
                            [&] { return mBoard.ReadsOf(mark, kMeasure + 0x8) > 0; }, kTimeout, Millis(300)));
    // The card's application server switches the meter data on.
    ASSERT_TRUE(Until(mCardApp, "MXProbeOptInputDataCmd", R"({"Enable":true})", [&] {
        return mObserver.Count([](const harness::ObservedMessage& m) { return m.Topic() == "ProbeMeterData-1"; }) > 0;
    })) << mProgram.Describe();
    // Raw loudness goes out all along.
    EXPECT_TRUE(Next("ProbeLuRawData-1"));
}

TEST_F(CarddProcessTest, ProbeMeterDataCarriesTheMappedMetersAfterAMeterMap)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}));
    ASSERT_TRUE(mBoard.Input({"meter", "3", "32767", "16384"}));
    ASSERT_TRUE(mBoard.Input({"meter", "5", "16384", "3277"}));
    ASSERT_TRUE(Until(mCardApp, "MXProbeOptInputDataCmd", R"({"Enable":true})",
                      [&] { return mObserver.Count([](const auto& m) { return m.Topic() == "ProbeMeterData-1"; }) > 0; }));
    // Before the main board reports a valid clock signal: the default record.
    auto first = Next("ProbeMeterData-1");
    ASSERT_TRUE(first);
    EXPECT_EQ(Int16(first->frames[1], 0), -9900);
    EXPECT_EQ(Word(first->frames[4], 0, 4), 0u) << "ClockSrcLockStatus";

    ASSERT_TRUE(Until(mRackd, "HwmStreamingStatus", R"({"ClockSignalStatus":1})", [&] {
        return mObserver.Count([](const auto& m) {
                   return m.Topic() == "ProbeMeterData-1" && Word(m.frames[4], 0, 4) == 1;
               }) > 0;
    }));
    ASSERT_TRUE(Until(mRackd, "DispMtrs2FpgaMtrs-1", "[3,5]", [&] {
        return mObserver.Count([](const auto& m) {
                   return m.Topic() == "ProbeMeterData-1" && Word(m.frames[5], 0, 4) == 3;
               }) > 0;
    })) << mProgram.Describe();
    const size_t from = mObserver.Size();
    auto data = mObserver.WaitFor(
        [](const auto& m) { return m.Topic() == "ProbeMeterData-1" && Word(m.frames[5], 0, 4) == 3; }, kTimeout,
        from);
    ASSERT_TRUE(data);
    EXPECT_EQ(Int16(data->frames[1], 0), 0);
    EXPECT_EQ(Int16(data->frames[2], 0), -602);
    EXPECT_EQ(Int16(data->frames[1], 1), -602);
    EXPECT_EQ(Int16(data->frames[2], 1), -1999);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(Int16(data->frames[1], i), -9900) << i;
    EXPECT_TRUE(Printed("DispMtrs2FpgaMtrs-1::[3,5]\nno_meters 2\nMtrNo  #3\nMtrNo  #5\n"));

    // A new input matrix: its count goes out and every display meter shows
    // -9900 until the next map.
    const char* matrix =
        R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"M"}],)"
        R"("MeterSet":{"1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},)"
        R"("SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},"Count":4})";
    ASSERT_TRUE(Until(mAppServer, "AppProbeIOMatrixStream-1", matrix, [&] {
        return mObserver.Count([](const auto& m) {
                   return m.Topic() == "ProbeMeterData-1" && Word(m.frames[6], 0, 4) == 4;
               }) > 0;
    }));
    auto cleared = mObserver.WaitFor(
        [](const auto& m) { return m.Topic() == "ProbeMeterData-1" && Word(m.frames[6], 0, 4) == 4; }, kTimeout);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(Int16(cleared->frames[1], 0), -9900);
    EXPECT_EQ(Word(cleared->frames[5], 0, 4), 0u);
}

TEST_F(CarddProcessTest, EchoedMeterMapIsABoundedVisiblePartOfTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}));
    // 200 KiB of terminal escapes inside a map that is no array of integers
    // (within the frame limit of the hardware manager's states, MqSock.h).
    const std::string body = R"([3,5,")" + std::string(200 << 10, '\x1B') + "\"]";
    ASSERT_TRUE(Until(mRackd, "DispMtrs2FpgaMtrs-1", body, [&] { return Printed("no_meters 0", Millis(0)); }))
        << mProgram.Describe();
    const std::string out = mProgram.Stdout();
    const size_t start = out.find("DispMtrs2FpgaMtrs-1::");
    ASSERT_NE(start, std::string::npos);
    const std::string line = out.substr(start, out.find('\n', start) - start);
    // (The console's own colour codes are the Logger's; the document's are not.)
    EXPECT_EQ(line.find('\x1B'), std::string::npos) << "raw escapes reached the console";
    EXPECT_EQ(line.rfind(R"(DispMtrs2FpgaMtrs-1::[3,5,"\x1B\x1B)", 0), 0u) << line.substr(0, 200);
    EXPECT_LT(line.size(), 1024u);
}

// The supervisor's 200 KiB of terminal escapes in place of a status event
// (within any frame limit a socket may set for the supervisor's
// documents), sent again and again: the console and the log sink show a
// bounded, visible head of it once (and at most once per 10 s after that),
// not the document and not once per message.
TEST_F(CarddProcessTest, AStatusEventThatIsNoJsonShowsABoundedVisibleHeadOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}));
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    for (size_t i = 0; body.size() < 200u * 1024; ++i)
        body += "\x1B[2J\x1B]0;owned\x07";
    const std::string line = "Not a valid json string ";
    ASSERT_TRUE(ResendUntil([&] { (void)mSupervisor.Publish(mqnames::kTopicHbSysStatusEvent, body); },
                            [&] { return mProgram.WaitForOutput(line, Millis(0)); }, kTimeout, Millis(300)))
        << mProgram.Describe(400);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(mSupervisor.Publish(mqnames::kTopicHbSysStatusEvent, body));
    // Handled in order: once Cardd beats twice more, the twenty are behind it.
    // (The console is read meanwhile, as a terminal or a log file would.)
    const size_t beats = mSupervisor.CountBeats("Cardd");
    ASSERT_TRUE(WaitUntil(
        [&] {
            (void)mProgram.Stdout();
            (void)mProgram.Stderr();
            return mSupervisor.CountBeats("Cardd") >= beats + 2;
        },
        Millis(60000)));
    const std::string console = mProgram.Stdout() + mProgram.Stderr();
    // One line at once, one more per interval the run took (a loaded machine
    // may take more than one to read the documents).
    const auto took = std::chrono::steady_clock::now() - start;
    const size_t most = 2u + static_cast<size_t>(took / std::chrono::seconds(10));
    size_t shown = 0;
    for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1)) {
        ++shown;
        const std::string whole = console.substr(at, console.find('\n', at) - at);
        EXPECT_LT(whole.size(), 2048u);
        EXPECT_EQ(whole.find('\x1B'), std::string::npos) << "raw escapes reached the console";
        EXPECT_NE(whole.find("bytes)"), std::string::npos) << whole.substr(0, 300);
    }
    std::printf("Cardd: 21 status events of %zu bytes: console %zu bytes, %zu lines of the refusal\n", body.size(),
                console.size(), shown);
    EXPECT_LE(shown, most) << "one line per message";
    EXPECT_LT(console.size(), 256u * 1024) << "the console took the documents";
    EXPECT_LE(mSink.Count([&](const SinkRecord& r) { return r.message.find(line) != std::string::npos; }), most);
}

// Garbage on the documents that choose the video input, as fast as the
// application server's fake sends them for 3 s: presets and input matrices
// the preset parse refuses (no sections, sections of the wrong type, a
// count of the wrong type), which reset the model as the parse says, and
// complete ones with empty sections, taken with or without a count; clock
// references that name no input of the unit (none of the clock's keys, a
// type none of its words, a cage outside the unit's) are refused. The
// console grows by a few lines whatever the flood (it took the video
// source's five lines per document): lines at the rate gate's pace, the
// video source's trace where its choice changes. A clock reference sent
// after them is still taken: the SDI status of the input it chooses goes
// out.
TEST_F(CarddProcessTest, GarbagePresetsAndClockReferencesAreRefusedAndBuyNoConsoleLines)
{
    constexpr auto kFlood = std::chrono::seconds(3);
    constexpr size_t kMostConsoleBytes = 4096;
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}));
    const std::string sections = R"("Clusters":[],"MeterSet":{},"SystemClockSource":{})";
    const std::vector<std::string> presets = {
        "{}",
        "{" + sections + "}",
        R"({"Count":-1,)" + sections + "}",
        R"({"Count":"7",)" + sections + "}",
        R"({"Count":7})",
    };
    const std::vector<std::string> clocks = {"{}", R"({"Count":3})", R"({"Type":5,"Slot":"1","Cage":[]})",
                                             R"({"Type":"zz","Cage":-9})", R"({"Type":"SDI","Cage":77})"};
    auto console = [&] { return mProgram.Stdout().size() + mProgram.Stderr().size(); };

    const size_t before = console();
    size_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    auto lastRead = start;
    while (std::chrono::steady_clock::now() - start < kFlood && mProgram.Running()) {
        for (const std::string& p : presets) {
            sent += mAppServer.PublishJson("AppPresetConfiguration", p);
            sent += mAppServer.PublishJson("AppProbeIOMatrixStream-1", p);
        }
        for (const std::string& c : clocks)
            sent += mAppServer.PublishJson("AppSysAudioClockRef", c);
        if (std::chrono::steady_clock::now() - lastRead > std::chrono::milliseconds(50)) {
            (void)console();
            lastRead = std::chrono::steady_clock::now();
        }
    }
    // What is on its way still counts: the next beats come after it.
    const size_t beats = mSupervisor.CountBeats("Cardd");
    ASSERT_TRUE(WaitUntil(
        [&] {
            (void)console();
            return mSupervisor.CountBeats("Cardd") >= beats + 2;
        },
        Millis(60000)))
        << mProgram.Describe();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    const size_t grown = console() - before;
    std::printf("Cardd: %zu garbage presets and clock references in %.1f s: console +%zu bytes (%.0f bytes/s)\n",
                sent, seconds, grown, grown / seconds);
    const std::string out = mProgram.Stdout();
    EXPECT_LE(grown, kMostConsoleBytes) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_TRUE(Logged("Preset parsing failed so preset is reset to initial state"));
    EXPECT_TRUE(Logged("Sys Audio Clock refused"));

    ASSERT_TRUE(Until(mAppServer, "AppSysAudioClockRef",
                      R"({"Type":"SDI","ConnectorType":"SFP","Cage":3,"Slot":1,"InputNo":1,"Pair":1})",
                      [&] {
                          return mObserver.Count([](const harness::ObservedMessage& m) {
                                     return m.Topic() == mqnames::kTopicMXOptSDIStatus;
                                 }) > 0;
                      }))
        << mProgram.Describe();
}

TEST_F(CarddProcessTest, ApplicationCommandNineEndsTheProgramAndFiveDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}));
    // Command 5, then the system status on the same connection: once the
    // status shows (the phase reader starts), the command had arrived.
    const uint64_t mark = mBoard.Mark();
    ASSERT_TRUE(ResendUntil(
        [&] {
            mSupervisor.PublishAppCmd(5);
            mSupervisor.PublishSysStatus("Okay");
        },
        [&] { return mBoard.ReadsOf(mark, kMeasure + 0x8) > 0; }, kTimeout, Millis(300)));
    EXPECT_TRUE(mProgram.Running()) << "command 5 changes nothing";
    ASSERT_TRUE(ResendUntil([&] { mSupervisor.PublishAppCmd(mqnames::kAppCmdReboot); },
                            [&] { return !mProgram.Running(); }, kTimeout, Millis(500)));
    auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_NE(mProgram.Stdout().find("Rackd exiting...\n"), std::string::npos);
    EXPECT_TRUE(Logged("Got app command 9. Exiting ..."));
}

TEST_F(CarddProcessTest, SlotZeroSubscribesNothingOfTheMainBoardsManager)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-s", "0", "-i", kNoInterface}));
    EXPECT_TRUE(Printed("Slot 0, 1\n"));
    EXPECT_TRUE(Logged("Got IP for unitcard0 : 169.254.2.2 @ slot 0"));
    // Sent on the main board's manager connection all along, while the
    // application server's clock reference arrives: never shown.
    ASSERT_TRUE(ResendUntil(
        [&] {
            mRackd.PublishJson("HwmProbeSDIStatus-0", R"({"ClockSignalStatus":1})");
            mAppServer.PublishJson("AppSysAudioClockRef", R"({"Type":"AES"})");
        },
        [&] { return Printed("Setting VidSrc to 0x0\n", Millis(0)); }, kTimeout, Millis(300)));
    const size_t beats = mSupervisor.CountBeats("Cardd");
    ASSERT_TRUE(ResendUntil([&] { mRackd.PublishJson("HwmProbeSDIStatus-0", R"({"ClockSignalStatus":1})"); },
                            [&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kTimeout, Millis(300)));
    EXPECT_EQ(mProgram.Stdout().find("HwmProbeSDIStatus-0::"), std::string::npos);
    EXPECT_EQ(mProgram.Stdout().find("169.254.2.2:2000"), std::string::npos);
}

TEST_F(CarddProcessTest, ProbeTwoTakesNoInputMatrixAndStillUsesTheEndpointsOfOne)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-p", "2", "-i", kNoInterface}, "", 2));
    ASSERT_TRUE(ResendUntil(
        [&] {
            mAppServer.PublishJson("AppProbeIOMatrixStream-2", "{}");
            mAppServer.PublishJson("AppSysAudioClockRef", R"({"Type":"AES"})");
        },
        [&] { return Printed("Setting VidSrc to 0x0\n", Millis(0)); }, kTimeout, Millis(300)));
    EXPECT_EQ(mProgram.Stdout().find("Got ProbeIO Matrix"), std::string::npos);
    ASSERT_TRUE(Until(mCardApp, "MXProbeOptInputDataCmd", R"({"Enable":true})",
                      [&] { return mObserver.Count([](const auto& m) { return m.Topic() == "ProbeMeterData-2"; }) > 0; }));
    auto data = Next("ProbeMeterData-2");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->endpoint, MqIpcEndpoint("hwmProbeMeterDataPub-1.ipc"));
    EXPECT_TRUE(Next("ProbeLuRawData-2"));
}

TEST_F(CarddProcessTest, WithoutDevMemEveryReaderFailsAndNothingIsReadOrWritten)
{
    const std::string absent = R"({"board": "card", "devices": [
        {"node": "/dev/mem", "model": "zynq-card", "absent": true}]})";
    ASSERT_NO_FATAL_FAILURE(Start({"-i", kNoInterface}, absent));
    EXPECT_TRUE(Logged("FpgaDev failed open to /dev/mem.  Reason: No such file or directory"));
    const uint64_t mark = mBoard.Mark();
    ASSERT_TRUE(Until(mCardApp, "MXProbeOptInputDataCmd", R"({"Enable":true})",
                      [&] { return mObserver.Count([](const auto& m) { return m.Topic() == "ProbeMeterData-1"; }) > 0; }));
    const size_t beats = mSupervisor.CountBeats("Cardd");
    ASSERT_TRUE(WaitUntil([&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kTimeout));
    EXPECT_EQ(mBoard.Count(mark, SimOp_Read) + mBoard.Count(mark, SimOp_Write), 0u);
    EXPECT_TRUE(mProgram.Running());
    auto data = Next("ProbeMeterData-1");
    ASSERT_TRUE(data);
    EXPECT_EQ(Int16(data->frames[1], 0), -9900);
}

// --- the command line -------------------------------------------------------

TEST_F(CarddProcessTest, OutOfRangeSlotAndProbeAreIgnoredAndTheVersionIsCut)
{
    const std::string version(70, 'v');
    ASSERT_NO_FATAL_FAILURE(Start({"-s", "2", "-p", "5", "-p", "0", "-i", kNoInterface, "-v", version}));
    EXPECT_TRUE(Printed("\n\nFPGA version : " + std::string(62, 'v') + " \n\n"));
    EXPECT_TRUE(Printed("Slot 1, 1\n"));
    EXPECT_TRUE(Logged("Got IP for unitcard0 : 169.254.2.3 @ slot 1"));
}

TEST_F(CarddProcessTest, TheInterfacesOwnAddressIsUsedWhenItHasOne)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_TRUE(Logged("Got IP for lo : 127.0.0.1 @ slot 1"));
    EXPECT_TRUE(Printed("Slot 1, IP 127.0.0.1\n"));
}

class CarddCommandLineTest : public cRunRootTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(CarddCommandLineTest, PrintsTheUsageAndExitsWithStatusOne)
{
    std::vector<std::string> argv = {CARDD_PROGRAM};
    argv.insert(argv.end(), GetParam().begin(), GetParam().end());
    cProcess program;
    ASSERT_TRUE(program.Start(argv)) << program.StartError();
    auto status = program.WaitExit(kTimeout);
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_NE(program.Stderr().find(std::string("Usage: ") + CARDD_PROGRAM +
                                    " -s <slot number>[0], 0-> Mainboard, 1->Slot-1\n\t -p <Probe Id>[1], \n\t -i "
                                    "<interface>[eth0]\n"),
              std::string::npos)
        << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Options, CarddCommandLineTest,
                         ::testing::Values(std::vector<std::string>{"-h"}, std::vector<std::string>{"-h", "x"},
                                           std::vector<std::string>{"-x"}, std::vector<std::string>{"-p"}));

} // namespace
