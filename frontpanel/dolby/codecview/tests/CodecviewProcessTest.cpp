// The real Codecview, offscreen, in its own run root, with stand-ins for the
// programs around it: the metadata program (decoder status, source name,
// Dolby exit), the menu (screen switch, Dolby exit), the application server
// (presets), the hardware manager (encoders), the heartbeat monitor, and the
// Dolby zoom publisher on TCP 6002 (inside the network sandbox). What
// Codecview publishes is recorded off "CodecviewPub.ipc" and checked against
// the front panels' document table; its page changes and window hand-overs
// come from its test probe on standard output.

#include "DolbyStatusBytes.h"
#include "FpMessagingTest.h"
#include "FpProbeReader.h"
#include "MqNames.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

using fptest::FpRecordedMessage;
using fptest::Ms;
using namespace mqnames;

namespace {

// Four programmes leave room for the three steps 1, 2 and 3 that the knob test expects.
cvtest::StatusFields DolbyE4()
{
    return cvtest::DolbyE(4, 3);
}

// Only the two changes vary, the absolute values stay 0: Encoder(0, 4) is a knob message with no
// turn and a SwitchChange of 4.
std::string Encoder(int countChange, int switchChange)
{
    return "{\"CountAbsolute\":0,\"CountChange\":" + std::to_string(countChange) +
           ",\"SwitchChange\":" + std::to_string(switchChange) + ",\"SwitchAbsolute\":0}";
}

// A preset whose meters come from the Dolby decoder.
std::string DolbyPreset()
{
    return R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo",)"
           R"("Name":"Main"}],"MeterSet":{"1":{"Speaker":"Left","Source":{"Channel":1,"Type":"Dolby"}},)"
           R"("2":{"Speaker":"Right","Source":{"Channel":2,"Type":"Dolby"}}},"SystemClockSource":{"Type":"AES",)"
           R"("ConnectorType":"XLR","Pair":1,"InputNo":2,"Cage":0,"Slot":0},"Name":{"Preset":"Dolby Studio"}})";
}

// Plays the programs around Codecview: the fake publishers feed it, the recorder keeps what it
// publishes, and the probe reads its events from standard output. A test calls StartCodecview
// first, then usually resends an input until its effect shows, because a published message is lost
// while the subscriber is not yet connected.
class CodecviewProcessTest : public fptest::cFpMessagingTest
{
protected:
    // The endpoints and the recorder are up before a test starts the program, so its first
    // messages can be recorded. The zoom publisher is not among them: it needs a TCP port, and the
    // one test that uses it binds it itself.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mMetaview.BindIpc(kMetaviewPub));
        ASSERT_TRUE(mMenu.BindIpc(kTouchdeckPub));
        ASSERT_TRUE(mAppServer.BindIpc(kAppServer));
        ASSERT_TRUE(mHwm.BindIpc(kHwmStatesIpc));
        ASSERT_TRUE(mHbMon.Start()) << mHbMon.Error();
        ASSERT_TRUE(mRecorder.StartIpc({kCodecviewPub}));
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test body early, so the status thread may still be running
        // here. It has to be joined before the members go, since destroying a joinable std::thread
        // terminates the process.
        mStreaming = false;
        if (mStatusThread.joinable())
            mStatusThread.join();
        if (mProgram.Running())
            mProgram.Stop();
    }

    void StartCodecview(std::vector<std::string> args = {})
    {
        testsupport::cProcess::Options options;
        options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_FP_PROBE=" + mRunRoot.Path() + "/probe", "UNIT_FP_INPUT=1"};
        options.stdinPipe = true;
        // The program's path goes in front as the first argument, so StartCodecview({"Dual"}) runs
        // it with "Dual" as its only parameter.
        args.insert(args.begin(), CODECVIEW_PATH);
        ASSERT_TRUE(mProgram.Start(args, options)) << mProgram.StartError();
        ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Starting event loop.", Ms(30000))) << mProgram.Describe();
        // This start-up minimise stays in the probe's record, so later checks compare with a count
        // taken before or expect at least two.
        ASSERT_TRUE(mProbe.WaitFor(fptest::Event("minimise"), Ms(5000))) << mProgram.Describe();
    }

    // Resends the menu's "Switch" until Codecview comes to the front.
    void BringToFront()
    {
        // The count covers the whole run, so this waits for the first raise only.
        ASSERT_TRUE(testsupport::ResendUntil(
            [&] { mMenu.Publish(kTopicSwitch, R"({"AppName":"Codecview","Show":true,"SourceAppName":"Touchdeck"})"); },
            [&] { return Count("raise") > 0; }, Ms(20000), Ms(200)))
            << mProgram.Describe();
    }

    std::string Output() { return mProgram.Stdout(); }

    // How many probe events of that name there were.
    size_t Count(const std::string& event)
    {
        size_t n = 0;
        for (const fptest::FpProbeLine& line : mProbe.Lines())
            n += line.event == event ? 1 : 0;
        return n;
    }

    // The metadata program's decoder status, `perSecond` times a second, from
    // a thread of its own until the test ends or stops it.
    void StreamStatus(const std::string& frame, int perSecond)
    {
        // Set before the thread starts, or its loop could see false and end at once. The frame is
        // captured by copy, so the caller's string need not outlive the call.
        mStreaming = true;
        mStatusThread = std::thread([this, frame, perSecond] {
            while (mStreaming) {
                mMetaview.Publish({kTopicDolbyDecoderStatus, frame});
                // Whole milliseconds: 30 a second gives 1000 / 30 = 33 ms. The rate must not be 0,
                // and above 1000 the pause becomes 0.
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 / perSecond));
            }
        });
    }

    // `from` is an index into the recorded messages. Taking mRecorder.Size() before an action
    // keeps an equal, older message from passing as its result. Predicates of ResendUntil pass a
    // timeout of 0, as the waiting is done there.
    std::optional<FpRecordedMessage> WaitFor(const std::string& topic, const std::string& body, Ms timeout,
                                             size_t from = 0)
    {
        return mRecorder.WaitFor(
            [&](const FpRecordedMessage& m) { return m.topic == topic && m.body == body; }, timeout, from);
    }

    std::vector<std::string> Bodies(const std::string& topic, size_t from = 0)
    {
        std::vector<std::string> bodies;
        const std::vector<FpRecordedMessage> all = mRecorder.Messages();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].topic == topic)
                bodies.push_back(all[i].body);
        }
        return bodies;
    }

    void ExpectEveryMessageHasItsForm()
    {
        // EXPECT rather than ASSERT, so one malformed message does not hide the next.
        for (const FpRecordedMessage& m : mRecorder.Messages())
            EXPECT_TRUE(m.formOk) << m.topic << ": " << m.formWhy;
    }

    void Input(const std::string& line) { ASSERT_TRUE(mProgram.WriteStdin(line + "\n")); }

    fptest::cFpFakePublisher mMetaview;
    fptest::cFpFakePublisher mMenu;
    fptest::cFpFakePublisher mAppServer;
    fptest::cFpFakePublisher mHwm;
    testsupport::cFakeHbMon mHbMon;
    fptest::cFpPeerRecorder mRecorder;
    testsupport::cProcess mProgram;
    // Built on mProgram, which therefore has to be declared before it.
    fptest::cFpProbeReader mProbe{mProgram};
    std::thread mStatusThread;
    std::atomic<bool> mStreaming{false};
};

TEST_F(CodecviewProcessTest, StartsMinimisedOnTheMeterPageBeatsAndComesToTheFrontWhenNamed)
{
    StartCodecview();
    // No waiting allowed: the page must have been reported by the time StartCodecview returned.
    EXPECT_TRUE(mProbe.WaitFor(fptest::PageShown(2), Ms(0)));
    EXPECT_TRUE(mHbMon.WaitForBeat("Codecview", Ms(10000))) << mProgram.Describe();
    // Another program's switch changes nothing.
    mMenu.Publish(kTopicSwitch, R"({"AppName":"Touchdeck","Show":true,"SourceAppName":"Codecview"})");
    BringToFront();
    // One raise, even if BringToFront had to send its switch several times.
    EXPECT_EQ(Count("raise"), 1u);
    // The first minimise came from the start, so the second is the answer to "Show":false.
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] { mMenu.Publish(kTopicSwitch, R"({"AppName":"Codecview","Show":false,"SourceAppName":"Touchdeck"})"); },
        [&] { return Count("minimise") >= 2; }, Ms(10000), Ms(200)));
}

TEST_F(CodecviewProcessTest, RepublishesTheDecoderStatusAndStepsProgrammesWhileItStreams)
{
#ifdef CODECVIEW_NO_TEST_INPUT
    GTEST_SKIP() << "Codecview was built without its test input hook (UNIT_FP_TEST_INPUT)";
#endif
    StartCodecview();
    BringToFront();
    const std::string frame = cvtest::StatusFrame(DolbyE4());
    StreamStatus(frame, 30);
    // The whole frame is compared, so the status has to come out byte for byte as it went in.
    const auto first = WaitFor(kTopicDolbyDecoderStatus, frame, Ms(20000));
    ASSERT_TRUE(first) << mProgram.Describe();

    // The operator is on the metadata page and presses the left-bottom knob
    // three times, briefly each time, while statuses keep arriving: after
    // each press's request Codecview passes a status on before the next.
    Input("page 3");
    ASSERT_TRUE(mProbe.WaitFor(fptest::PageShown(3), Ms(10000)));
    const char* expected[] = {R"({"DeProgramSelect":1})", R"({"DeProgramSelect":2})", R"({"DeProgramSelect":3})"};
    size_t from = mRecorder.Size();
    for (const char* body : expected) {
        // One press per step: the next press only after this one's request,
        // resent only in case the knob's message was lost to a slow joiner.
        ASSERT_TRUE(testsupport::ResendUntil(
            [&] { mHwm.Publish(kTopicHwmEncoderLeftBottom, Encoder(0, 4)); },
            [&] { return WaitFor(kTopicDolbyFpControl, body, Ms(0), from).has_value(); }, Ms(20000), Ms(4000)))
            << body << "\n" << mProgram.Describe();
        // Moved past the request, so that only a status recorded after it counts; with statuses
        // streaming in, an older one would match at once.
        from = mRecorder.Size();
        ASSERT_TRUE(WaitFor(kTopicDolbyDecoderStatus, frame, Ms(20000), from))
            << "no status passed on after " << body << "\n" << mProgram.Describe();
        from = mRecorder.Size();
    }
    // The stream ends before the recordings are judged. Joining here also leaves nothing for
    // TearDown to join.
    mStreaming = false;
    mStatusThread.join();
    // The full list from the start of the run: a skipped, repeated or extra step fails, such as a
    // resent press that arrived twice and moved on from 1 to 2 too early.
    EXPECT_EQ(Bodies(kTopicDolbyFpControl),
              (std::vector<std::string>(std::begin(expected), std::end(expected))));
    for (const std::string& body : Bodies(kTopicDolbyDecoderStatus))
        EXPECT_EQ(body, frame);
    ExpectEveryMessageHasItsForm();
}

TEST_F(CodecviewProcessTest, AShortStatusFrameIsRefused)
{
    StartCodecview();
    const std::string frame = cvtest::StatusFrame(DolbyE4());
    // A whole frame has to come through first. It proves the connection stands, so the short
    // frame, sent only once, is not simply lost.
    ASSERT_TRUE(testsupport::ResendUntil([&] { mMetaview.Publish({kTopicDolbyDecoderStatus, frame}); },
                                         [&] { return mRecorder.Count(kTopicDolbyDecoderStatus) > 0; }, Ms(20000),
                                         Ms(200)));
    const size_t from = mRecorder.Size();
    mMetaview.Publish({kTopicDolbyDecoderStatus, frame.substr(0, 40)});
    // A status that differs from the first frame serves as a marker. It follows the short frame
    // through the same publisher, so once it comes out, the short one has had its turn.
    cvtest::StatusFields pcm;
    pcm.codec = "PCM";
    pcm.codecMode = 0;
    const std::string marker = cvtest::StatusFrame(pcm);
    ASSERT_TRUE(testsupport::ResendUntil([&] { mMetaview.Publish({kTopicDolbyDecoderStatus, marker}); },
                                         [&] { return WaitFor(kTopicDolbyDecoderStatus, marker, Ms(0), from).has_value(); },
                                         Ms(10000), Ms(200)));
    // Repeats of the first frame may still arrive after `from`, so the size is checked and not the
    // content: a passed-on short frame would show as 40.
    for (const std::string& body : Bodies(kTopicDolbyDecoderStatus, from))
        EXPECT_EQ(body.size(), 56u);
    EXPECT_TRUE(mProgram.WaitForOutput("Dolby decoder status of 40 bytes dropped", Ms(5000)));
    EXPECT_TRUE(mProgram.Running());
}

TEST_F(CodecviewProcessTest, TheMenusDolbyExitHandsTheScreensBack)
{
    StartCodecview();
    BringToFront();
    // Start-up has already minimised the window, so only a count above this one shows the
    // hand-over.
    const size_t minimised = Count("minimise");
    // The recall request is the sign that the exit got through. The checks after it search the
    // whole recording, so the order of the messages is not tested.
    ASSERT_TRUE(testsupport::ResendUntil([&] { mMenu.Publish(kTopicDolbyExit, "{}"); },
                                         [&] { return mRecorder.Count(kTopicFpRecallLastSource) > 0; }, Ms(10000),
                                         Ms(500)));
    EXPECT_TRUE(WaitFor(kTopicSwitch, R"({"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})", Ms(5000)));
    EXPECT_TRUE(WaitFor(kTopicSwitch, R"({"AppName":"Metaview","Show":false,"SourceAppName":"Codecview"})", Ms(5000)));
    // The metadata page goes back to its view and the video plane off.
    EXPECT_TRUE(WaitFor(kTopicFpSetDolbyVisualView, R"({"VisualiserView":"Top View"})", Ms(5000)));
    EXPECT_TRUE(WaitFor(kTopicFpSwitchVideo, R"({"ShowVideo":false})", Ms(5000)));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Count("minimise") > minimised; }, Ms(5000)));
    ExpectEveryMessageHasItsForm();
}

TEST_F(CodecviewProcessTest, ADolbyPresetHoldsTheStatusesUntilAZoomPair)
{
    UNIT_REQUIRE_SANDBOX();
    fptest::cFpFakePublisher zoom;
    // Bound before Codecview starts, on the fixed address and port it subscribes to, hence the
    // sandbox.
    ASSERT_TRUE(zoom.BindTcp(kDolbyZoomAddress, kDolbyZoomPort));
    StartCodecview();
    const std::string frame = cvtest::StatusFrame(DolbyE4());
    // Statuses must be seen passing before the preset, or their absence afterwards would prove
    // nothing.
    ASSERT_TRUE(testsupport::ResendUntil([&] { mMetaview.Publish({kTopicDolbyDecoderStatus, frame}); },
                                         [&] { return mRecorder.Count(kTopicDolbyDecoderStatus) > 0; }, Ms(20000),
                                         Ms(200)));
    // After the preset, statuses are neither laid out nor passed on: a
    // status seen again means the preset did not get through yet.
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            mAppServer.Publish("AppPresetConfiguration", DolbyPreset());
            mMetaview.Publish({kTopicDolbyDecoderStatus, frame});
        },
        [&] {
            // With 5 statuses recorded before the probe frame, still 5 after the wait means they
            // are held; 6 means the preset is sent again.
            const size_t before = mRecorder.Count(kTopicDolbyDecoderStatus);
            mMetaview.Publish({kTopicDolbyDecoderStatus, frame});
            // The condition is never true, so this is a plain wait of 400 ms for a status that
            // should not come.
            testsupport::WaitUntil([] { return false; }, Ms(400));
            return mRecorder.Count(kTopicDolbyDecoderStatus) == before;
        },
        Ms(20000), Ms(100)));
    // The Dolby zoom pair (TCP 6002) lets them through again.
    size_t from = mRecorder.Size();
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            // Taken anew each round, so the status that ends the loop was recorded after a zoom
            // pair had been sent.
            from = mRecorder.Size();
            zoom.Publish(kTopicDolbyZoomPair, R"({"Pair":1})");
            mMetaview.Publish({kTopicDolbyDecoderStatus, frame});
        },
        [&] { return WaitFor(kTopicDolbyDecoderStatus, frame, Ms(0), from).has_value(); }, Ms(20000), Ms(300)))
        << mProgram.Describe();
}

// One way to end the program; the name becomes the last part of the test's name, so it must be
// unique and alphanumeric.
struct Ending
{
    const char* name;
    int signal;
};

class CodecviewEnding : public CodecviewProcessTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(CodecviewEnding, LeavesItsLoopAndExitsZero)
{
    StartCodecview();
    ASSERT_TRUE(mProgram.Signal(GetParam().signal));
    // The output is searched only after the exit, when the closing lines have been written.
    const auto status = mProgram.WaitExit(Ms(20000));
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
    EXPECT_NE(mProgram.Stderr().find("Bye :)"), std::string::npos) << mProgram.Describe();
    EXPECT_NE(Output().find("DovEvuZira: Event loop exited."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CodecviewEnding,
                         ::testing::Values(Ending{"Interrupt", SIGINT}, Ending{"Terminate", SIGTERM}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CodecviewProcessTest, TheUpgradeCommandEndsTheProgram)
{
    StartCodecview({"Dual"});
    // The command is repeated until the process is gone, so the WaitExit below only has to fetch
    // the status of a program that has already ended.
    ASSERT_TRUE(testsupport::ResendUntil([&] { mHbMon.PublishAppCmd(kAppCmdSwUpgrade); },
                                         [&] { return !mProgram.Running(); }, Ms(20000), Ms(700)))
        << mProgram.Describe();
    const auto status = mProgram.WaitExit(Ms(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_GT(Count("minimise"), 0u);
}

} // namespace
