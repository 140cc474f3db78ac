// Two real Barview processes, offscreen, as the unit's meter bridge: the
// left and the right display, each with a run root shared by both and fakes
// of the application server (a 16-slot preset), the hardware manager's
// meter data and states, the menu and the Dolby meter programs, the
// heartbeat monitor, the log sink, the notification service and the
// loudness program. What each display publishes is recorded on its own
// endpoint and judged against the front panels' document table; which page
// is in front and what the window did come through each display's opt-in
// test probe; touches go in through the left display's test-only input
// hook.

#include "BarviewDisplay.h"
#include "BarviewTestSupport.h"
#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mqnames;
using Display = barviewtest::BarviewDisplay;
using barviewtest::MuteRange;
using testsupport::Millis;

namespace {

constexpr Millis kStart{30000};
constexpr Millis kEffect{10000};
// How long nothing must come back to count as "no echo": many times the
// listeners' 50 ms poll and the peer's reaction.
constexpr Millis kQuiet{1500};

// The 16-slot preset: one cluster of all sixteen meters, so that it lies
// on both displays.
std::string SixteenSlotPreset()
{
    std::string meters;
    for (int n = 1; n <= 16; ++n)
        meters += (n > 1 ? "," : "") + ("\"" + std::to_string(n) + "\":{\"Speaker\":\"" +
                                        (n % 2 ? "Left" : "Right") + "\"}");
    return R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":16,"Name":"Main","MuteOnPresetRecall":false}],)"
           R"("PhasePairs":0,"OriginFromFp":false,"MeterSet":{)" +
           meters + R"(},"SourceSelect":false,"Name":{"Group":"News","Preset":"Studio A"}})";
}

fptest::cFpPeerRecorder::Match Topic(const std::string& topic)
{
    return [topic](const fptest::FpRecordedMessage& m) { return m.topic == topic; };
}

fptest::cFpPeerRecorder::Match Message(const std::string& topic, const std::string& body)
{
    return [topic, body](const fptest::FpRecordedMessage& m) { return m.topic == topic && m.body == body; };
}

fptest::cFpProbeReader::Match Note(const std::string& note)
{
    return fptest::NoteStartingWith(note);
}

class BarviewBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = std::make_unique<testsupport::cTestRunRoot>();
        ASSERT_TRUE(mRoot->Ok()) << mRoot->Error();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mHbMon.Start()) << mHbMon.Error();
        struct
        {
            fptest::cFpFakePublisher* pub;
            const char* name;
        } fakes[] = {{&mAppServer, kAppServer},     {&mHwm, kHwmStatesIpc},      {&mMeterData, kHwmMeterDataPub},
                     {&mMenu, kTouchdeckPub},       {&mCodecview, kCodecviewPub}, {&mNotifications, kNotificationPub},
                     {&mLoudness, kLc1LoudnessDataPub}};
        for (const auto& fake : fakes)
            ASSERT_TRUE(fake.pub->BindIpc(fake.name)) << fake.name;
        for (Display* d : {&mLeft, &mRight}) {
            d->probeFolder = mRoot->Path() + "/probe-" + d->argument;
            ASSERT_EQ(::mkdir(d->probeFolder.c_str(), 0755), 0);
            ASSERT_TRUE(d->out.StartIpc({d->ownEndpoint}));
        }
        Start(mLeft);
        Start(mRight);
        // Each display is through to its fakes once the preset has laid out
        // its meters: a new configuration always ends loudness mode, which it
        // tells the other display.
        for (Display* d : {&mLeft, &mRight}) {
            ASSERT_TRUE(Until([&] { mAppServer.Publish(kTopicAppPresetConfiguration, SixteenSlotPreset()); },
                              Message(kTopicEventLoudnessCluster, R"({"LoudnessActivate":false})"), d->out))
                << d->process.Describe();
        }
        // And each is through to the other and to the menu once a "Switch"
        // shows both.
        for (Display* d : {&mLeft, &mRight}) {
            ASSERT_TRUE(Until([&] { mMenu.Publish(kTopicSwitch, Switch("Barview", true)); }, Note("Maximised"),
                              d->probe))
                << d->process.Describe();
        }
    }

    void TearDown() override
    {
        for (Display* d : {&mLeft, &mRight}) {
            if (d->process.Pid() > 0 && d->process.Running())
                d->process.Stop(Millis(5000));
        }
    }

    void Start(Display& d)
    {
        testsupport::cProcess::Options options;
        options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_FP_PROBE=" + d.probeFolder, "UNIT_FP_INPUT=1"};
        options.stdinPipe = true;
        ASSERT_TRUE(d.process.Start({BARVIEW_PATH, d.argument}, options)) << d.process.StartError();
        ASSERT_TRUE(d.process.WaitForOutput("DovEvuZira: Starting event loop.", kStart,
                                            testsupport::cProcess::Stream::Stdout))
            << d.process.Describe();
    }

    static std::string Switch(const char* app, bool show)
    {
        return std::string(R"({"AppName":")") + app + R"(","Show":)" + (show ? "true" : "false") +
               R"(,"SourceAppName":"Touchdeck"})";
    }

    // Publishes (again, against slow joiners) until the recorder or the
    // probe holds an entry the match accepts, after this call began.
    std::optional<fptest::FpRecordedMessage> Until(const std::function<void()>& send,
                                                   const fptest::cFpPeerRecorder::Match& match,
                                                   fptest::cFpPeerRecorder& recorder, Millis timeout = kEffect)
    {
        return fptest::SendUntilSeen(send, match, recorder, timeout);
    }
    std::optional<fptest::FpProbeLine> Until(const std::function<void()>& send,
                                             const fptest::cFpProbeReader::Match& match,
                                             fptest::cFpProbeReader& probe, Millis timeout = kEffect)
    {
        return fptest::SendUntilSeen(send, match, probe, timeout);
    }

    // Waits until the display's probe has been quiet for kQuiet.
    static void Settle(Display& d)
    {
        for (size_t seen = ~size_t(0); seen != d.probe.Size();) {
            seen = d.probe.Size();
            testsupport::WaitUntil([&] { return d.probe.Size() != seen; }, kQuiet);
        }
    }

    // Every message recorded from index `from` on has a table form.
    static void ExpectTableForms(const fptest::cFpPeerRecorder& recorder, size_t from = 0)
    {
        const auto messages = recorder.Messages();
        for (size_t i = from; i < messages.size(); ++i)
            EXPECT_TRUE(messages[i].formOk) << messages[i].topic << " " << messages[i].body << ": "
                                            << messages[i].formWhy;
    }

    std::unique_ptr<testsupport::cTestRunRoot> mRoot;
    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mHbMon;
    fptest::cFpFakePublisher mAppServer, mHwm, mMeterData, mMenu, mCodecview, mNotifications, mLoudness;
    Display mLeft{"LeftMeterDisplay", kBarviewLeftPub};
    Display mRight{"RightMeterDisplay", kBarviewRightPub};
};

TEST_F(BarviewBridge, EachDisplayBeatsWithTheOthersKey)
{
    const auto left = mHbMon.WaitForBeat(kBarviewRightBeat, Millis(5000));
    const auto right = mHbMon.WaitForBeat(kBarviewLeftBeat, Millis(5000));
    ASSERT_TRUE(left) << mLeft.process.Describe();
    ASSERT_TRUE(right) << mRight.process.Describe();
    EXPECT_EQ(left->body, R"({"HbKey":"BarviewRight","Version":"Unknown","State":1})");
    EXPECT_EQ(right->body, R"({"HbKey":"BarviewLeft","Version":"Unknown","State":1})");
    const auto record = mSink.WaitFor([](const testsupport::SinkRecord& r) { return r.valid; }, Millis(5000));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Barvie"); // the logger keeps six characters
}

TEST_F(BarviewBridge, ATapOnTheLeftMutesTheClusterOnBothAndNothingEchoes)
{
    const size_t leftFrom = mLeft.out.Size();
    const size_t rightFrom = mRight.out.Size();
    // The right display's listener of the left one may still be joining:
    // tap (a mute toggle) until the right follows, then count from there.
    std::optional<fptest::FpRecordedMessage> rightMutes;
    int taps = 0;
    testsupport::ResendUntil(
        [&] {
            ++taps;
            ASSERT_TRUE(mLeft.process.WriteStdin("tap 161 140\n"));
        },
        [&] { return (rightMutes = mRight.out.WaitFor(Topic(kTopicFpReqMuteSettings), Millis(0), rightFrom)).has_value(); },
        kEffect, Millis(1500));
    ASSERT_TRUE(rightMutes) << mRight.process.Describe();
    // The taps toggle: an odd number leaves the cluster muted. Make it so.
    if (taps % 2 == 0) {
        const size_t before = mRight.out.Size();
        ASSERT_TRUE(mLeft.process.WriteStdin("tap 161 140\n"));
        ASSERT_TRUE(mRight.out.WaitFor(Topic(kTopicFpReqMuteSettings), kEffect, before));
        ++taps;
    }
    // What each display sent from the first tap on: the last mute state and
    // how many "SoloCluster".
    std::string leftLast, rightLast;
    size_t leftSolos = 0, rightSolos = 0;
    const auto read = [&](bool checkForms) {
        leftLast.clear();
        rightLast.clear();
        leftSolos = rightSolos = 0;
        const auto leftMessages = mLeft.out.Messages();
        const auto rightMessages = mRight.out.Messages();
        for (size_t i = leftFrom; i < leftMessages.size(); ++i) {
            if (leftMessages[i].topic == kTopicFpReqMuteSettings)
                leftLast = leftMessages[i].body;
            if (leftMessages[i].topic == kTopicSoloCluster) {
                ++leftSolos;
                if (checkForms) {
                    EXPECT_EQ(leftMessages[i].body, R"({"ClusterId":1,"ClusterSolo":false})");
                }
            }
        }
        for (size_t i = rightFrom; i < rightMessages.size(); ++i) {
            if (rightMessages[i].topic == kTopicFpReqMuteSettings)
                rightLast = rightMessages[i].body;
            if (rightMessages[i].topic == kTopicSoloCluster)
                ++rightSolos;
        }
    };
    // Until both displays have sent the state of the last tap, and the left
    // one "SoloCluster" for each tap.
    testsupport::WaitUntil(
        [&] {
            read(false);
            return leftSolos >= size_t(taps) && MuteRange(leftLast) == "11111111 0..8" &&
                   MuteRange(rightLast) == "11111111 8..16";
        },
        kEffect);
    // An echo would follow at once: none within the quiet time.
    testsupport::WaitUntil([] { return false; }, kQuiet);
    read(true);
    // Each display sends its own half of the mutes: the whole cluster muted.
    EXPECT_EQ(MuteRange(leftLast), "11111111 0..8");
    EXPECT_EQ(MuteRange(rightLast), "11111111 8..16");
    // One "SoloCluster" per tap from the left; the right never sends one back.
    EXPECT_EQ(leftSolos, size_t(taps));
    EXPECT_EQ(rightSolos, 0u);
    ExpectTableForms(mLeft.out, leftFrom);
    ExpectTableForms(mRight.out, rightFrom);
}

TEST_F(BarviewBridge, SwitchForBarviewHidesAndShowsBothOthersNeither)
{
    for (Display* d : {&mLeft, &mRight}) {
        ASSERT_TRUE(Until([&] { mMenu.Publish(kTopicSwitch, Switch("Barview", false)); }, Note("Minimised"),
                          d->probe))
            << d->process.Describe();
    }
    // The Dolby meter program hands the screen back the same way.
    for (Display* d : {&mLeft, &mRight}) {
        ASSERT_TRUE(Until([&] { mCodecview.Publish(kTopicSwitch, Switch("Barview", true)); }, Note("Maximised"),
                          d->probe))
            << d->process.Describe();
    }
    // The resends above reach each display over two sockets, read in no
    // fixed order between them: the last ones are handled before the count.
    Settle(mLeft);
    Settle(mRight);
    const size_t leftFrom = mLeft.probe.Size();
    const size_t rightFrom = mRight.probe.Size();
    mMenu.Publish(kTopicSwitch, Switch("Touchdeck", false));
    mCodecview.Publish(kTopicSwitch, Switch("Metaview", false));
    // A marker both handle, sent after: once it is seen, the others were read.
    ASSERT_TRUE(Until([&] { mMenu.Publish(kTopicSwitch, Switch("Barview", true)); }, Note("Maximised"), mLeft.probe));
    ASSERT_TRUE(Until([&] { mMenu.Publish(kTopicSwitch, Switch("Barview", true)); }, Note("Maximised"), mRight.probe));
    EXPECT_FALSE(mLeft.probe.WaitFor(Note("Minimised"), Millis(0), leftFrom));
    EXPECT_FALSE(mRight.probe.WaitFor(Note("Minimised"), Millis(0), rightFrom));
}

TEST_F(BarviewBridge, TheDolbyMetersControlsAreRelayedTheMenusDropped)
{
    for (Display* d : {&mLeft, &mRight}) {
        const auto relayed =
            Until([&] { mCodecview.Publish(kTopicDolbyFpControl, R"({"DeProgramSelect":3})"); },
                  Message(kTopicFpSetDolbyProgram, R"({"DeProgramSelect":3})"), d->out);
        ASSERT_TRUE(relayed) << d->process.Describe();
        EXPECT_TRUE(relayed->formOk) << relayed->formWhy;
    }
    const size_t from = mLeft.out.Size();
    mMenu.Publish(kTopicDolbyFpControl, R"({"DeProgramSelect":5})");
    // The menu's listener is through (the setup's "Switch"); a marker after
    // it shows the control was read and dropped.
    ASSERT_TRUE(Until([&] { mCodecview.Publish(kTopicDolbyFpLoudness, R"({"LoudnessReset":true})"); },
                      Message(kTopicCodecviewLoudness, R"({"LoudnessReset":true})"), mLeft.out));
    EXPECT_FALSE(mLeft.out.WaitFor(Message(kTopicFpSetDolbyProgram, R"({"DeProgramSelect":5})"), Millis(0), from));
}

TEST_F(BarviewBridge, TheUpgradeCommandEndsBothWithStatusZeroOnTheirPictures)
{
    const size_t leftFrom = mLeft.probe.Size();
    const size_t rightFrom = mRight.probe.Size();
    std::optional<testsupport::ExitStatus> left, right;
    testsupport::ResendUntil([&] { mHbMon.PublishAppCmd(kAppCmdSwUpgrade); },
                             [&] {
                                 if (!left)
                                     left = mLeft.process.Status();
                                 if (!right)
                                     right = mRight.process.Status();
                                 return left && right;
                             },
                             kEffect, Millis(600));
    ASSERT_TRUE(left) << mLeft.process.Describe();
    ASSERT_TRUE(right) << mRight.process.Describe();
    EXPECT_TRUE(left->CleanExit()) << left->Describe() << mLeft.process.Describe();
    EXPECT_TRUE(right->CleanExit()) << right->Describe() << mRight.process.Describe();
    EXPECT_TRUE(mLeft.process.WaitForOutput("Got Stop Command iCmd = 100", Millis(0))) << mLeft.process.Describe();
    const auto leftNote = mLeft.probe.WaitFor(Note("Upgrade"), Millis(1000), leftFrom);
    const auto rightNote = mRight.probe.WaitFor(Note("Upgrade"), Millis(1000), rightFrom);
    ASSERT_TRUE(leftNote);
    ASSERT_TRUE(rightNote);
    EXPECT_NE(leftNote->note.find("/software_upgrade.bmp"), std::string::npos) << leftNote->note;
    EXPECT_NE(rightNote->note.find("/software_upgrade_right_meter.bmp"), std::string::npos) << rightNote->note;
}

TEST_F(BarviewBridge, RebootCommandIsOnlyLogged)
{
    const size_t from = mLeft.probe.Size();
    mHbMon.PublishAppCmd(kAppCmdReboot);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return mLeft.process.WaitForOutput("Got Stop Command iCmd = 9", Millis(0)); }, kEffect))
        << mLeft.process.Describe();
    EXPECT_TRUE(mLeft.process.Running());
    EXPECT_TRUE(mRight.process.Running());
    EXPECT_FALSE(mLeft.probe.WaitFor(Note("Upgrade"), Millis(0), from));
}

TEST_F(BarviewBridge, SigtermAndSigintEndWithStatusZero)
{
    ASSERT_TRUE(mLeft.process.Signal(SIGTERM));
    ASSERT_TRUE(mRight.process.Signal(SIGINT));
    const auto left = mLeft.process.WaitExit(kEffect);
    const auto right = mRight.process.WaitExit(kEffect);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->CleanExit()) << left->Describe() << mLeft.process.Stderr();
    EXPECT_TRUE(right->CleanExit()) << right->Describe() << mRight.process.Stderr();
}

// The hardware manager's Dolby detection status nested 200 000 arrays deep
// (within the connection's frame limit):
// a recursive parser runs off the stack on it. Each display refuses it as
// the not-a-list-of-texts it is, says so on its console and goes on beating.
TEST_F(BarviewBridge, ADeeplyNestedDolbyDetectionStatusIsRefusedAndBothDisplaysGoOn)
{
    const char* refused = "Dolby Detect does not contain Anything.";
    const std::string nested(200000, '[');
    struct Watch
    {
        Display* display;
        size_t stdoutFrom;
        size_t beatsFrom;
    };
    std::vector<Watch> watches;
    for (Display* d : {&mLeft, &mRight})
        watches.push_back({d, d->process.Stdout().size(), mHbMon.CountBeats(d == &mLeft ? kBarviewRightBeat
                                                                                        : kBarviewLeftBeat)});
    auto refusedByBoth = [&] {
        for (const Watch& w : watches)
            if (w.display->process.Stdout().find(refused, w.stdoutFrom) == std::string::npos)
                return false;
        return true;
    };
    EXPECT_TRUE(testsupport::ResendUntil([&] { mHwm.Publish(kTopicHwmDolbyDetectionStatus, nested); },
                                         refusedByBoth, kEffect, Millis(1000)))
        << mLeft.process.Describe() << "\n" << mRight.process.Describe();
    for (const Watch& w : watches) {
        const char* key = w.display == &mLeft ? kBarviewRightBeat : kBarviewLeftBeat;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return mHbMon.CountBeats(key) >= w.beatsFrom + 2; }, kEffect))
            << w.display->process.Describe();
        EXPECT_TRUE(w.display->process.Running()) << w.display->process.Describe();
    }
}

} // namespace
