// The real Touchdeck, offscreen, in the network sandbox, each test with a
// run root of its own and fakes of everything around it: the application
// server, the hardware manager's states, the software installers, the
// notification service, the system settings service, the loudness
// program, the other front panels, the heartbeat monitor and the log sink.
// Which page is in front is read through the program's opt-in test probe
// (UNIT_FP_PROBE): every page change is a line with a grab, and the pages
// still to come tell each call they get. What Touchdeck publishes for
// the hardware manager (FpMeterPub.ipc, tcp 127.0.0.1:6002) is recorded and
// checked against the front panels' document table.

#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "MqNames.h"
#include "PasscodeDefaults.h"
#include "FpProbeReader.h"
#include "RunRoot.h"
#include "menupages/PageIndex.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mqnames;
using testsupport::Millis;
using fptest::Note;
using fptest::PageShown;

namespace {

constexpr Millis kStart{30000};
constexpr Millis kEffect{10000};

std::string MenuInfo(bool locked, const std::string& pages)
{
    return std::string(R"({"FpLocked":)") + (locked ? "true" : "false") +
           R"(,"FpDisabled":false,"AlwaysAsk":true,"Passcode":"2580","Count":0,"PubTS":1,"Main":{"Pages":)" + pages +
           "}}";
}

const char kKnobTurn[] = R"({"SwitchChange":0,"SwitchAbsolute":0,"CountAbsolute":5,"CountChange":1})";

class TouchdeckProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        mRoot = std::make_unique<testsupport::cTestRunRoot>();
        ASSERT_TRUE(mRoot->Ok()) << mRoot->Error();
        mProbeFolder = mRoot->Path() + "/probe";
        ASSERT_EQ(::mkdir(mProbeFolder.c_str(), 0755), 0);
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mHbMon.Start()) << mHbMon.Error();
        struct {
            fptest::cFpFakePublisher* pub;
            const char* name;
        } fakes[] = {{&mAppServer, kAppServer},         {&mHwm, kHwmStatesIpc},
                     {&mInstaller, kSwInstallerPub},    {&mInstallHandler, kSwInstallHandlerPub},
                     {&mNotifications, kNotificationPub}, {&mSysSettings, kSysSettings},
                     {&mLoudness, kLc1LoudnessDataPub}, {&mLeft, kBarviewLeftPub},
                     {&mRight, kBarviewRightPub},       {&mCodecview, kCodecviewPub},
                     {&mMetaview, kMetaviewPub}};
        for (const auto& fake : fakes)
            ASSERT_TRUE(fake.pub->BindIpc(fake.name)) << fake.name;
        ASSERT_TRUE(mForHwm.Start({"ipc://" + mRoot->Under("/run/shm/mq/") + kFpMeterPub,
                                   "tcp://" + std::string(kDolbyZoomAddress) + ":" + std::to_string(kDolbyZoomPort)}));
        ASSERT_NO_FATAL_FAILURE(PrepareRunRoot());
        Start({});
        // Touchdeck is through to the application server once a page call
        // is seen.
        ASSERT_TRUE(Until([&] {
            mAppServer.Publish(kTopicAppHwInformation, R"({"HwInformation":{"0":{"BootId":1}}})");
        }, Note("cPageSysInfo::sltHwInfo"), mProbe))
            << mTouchdeck.Describe();
    }

    void TearDown() override
    {
        if (mTouchdeck.Pid() > 0 && mTouchdeck.Running())
            mTouchdeck.Stop(Millis(5000));
    }

    // What a test puts in the run root before the program starts.
    virtual void PrepareRunRoot() {}

    void Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{TOUCHDECK_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::cProcess::Options options;
        options.env = {"QT_QPA_PLATFORM=offscreen", std::string("UNIT_FP_PROBE=") + mProbeFolder};
        ASSERT_TRUE(mTouchdeck.Start(argv, options)) << mTouchdeck.StartError();
        ASSERT_TRUE(mTouchdeck.WaitForOutput("DovEvuZira: Starting event loop.", kStart, testsupport::cProcess::Stream::Stdout))
            << mTouchdeck.Describe();
    }

    // Publishes (again, against slow joiners) until the probe or the
    // recorder holds an entry the match accepts, after this call began.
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

    static fptest::cFpPeerRecorder::Match Topic(const std::string& topic)
    {
        return [topic](const fptest::FpRecordedMessage& m) { return m.topic == topic; };
    }

    // The menu information has arrived when the gate took its passcode.
    void SendMenuInfo(bool locked, const std::string& pages)
    {
        ASSERT_TRUE(Until([&] { mAppServer.Publish(kTopicAppMenuInfo, MenuInfo(locked, pages)); },
                          Note("cPagePasscode::sltSetPasscode"), mProbe))
            << mTouchdeck.Describe();
    }

public:
    // The fakes the tables below name.
    fptest::cFpFakePublisher mAppServer, mHwm, mInstaller, mInstallHandler, mNotifications, mSysSettings, mLoudness,
        mLeft, mRight, mCodecview, mMetaview;

protected:
    std::unique_ptr<testsupport::cTestRunRoot> mRoot;
    std::string mProbeFolder;
    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mHbMon;
    fptest::cFpPeerRecorder mForHwm;
    testsupport::cProcess mTouchdeck;
    fptest::cFpProbeReader mProbe{mTouchdeck};
};

TEST_F(TouchdeckProcess, BeatsAsTouchdeckAndLogsAsTouchd)
{
    const auto beat = mHbMon.WaitForBeat("Touchdeck", Millis(5000));
    ASSERT_TRUE(beat) << mTouchdeck.Describe();
    EXPECT_EQ(beat->body, R"({"HbKey":"Touchdeck","Version":"Unknown","State":1})");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mHbMon.CountBeats("Touchdeck") >= 3; }, Millis(6000)));
    // The beats come once a second.
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const testsupport::HbMessage& m : mHbMon.Messages())
        if (m.beatValid)
            times.push_back(m.received);
    ASSERT_GE(times.size(), 3u);
    const auto gap = std::chrono::duration_cast<Millis>(times[2] - times[1]).count();
    EXPECT_GT(gap, 500);
    EXPECT_LT(gap, 2500);
    const auto record = mSink.WaitFor([](const testsupport::SinkRecord& r) { return r.valid; }, Millis(5000));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Touchd");
}

// A hostile application server: documents of terminal escapes the menu
// cannot parse and topics that go on with escapes after a subscribed one,
// many of each. The console shows a bounded, visible part of each kind once
// (then at most once per 10 s), never a peer's escape raw.
TEST_F(TouchdeckProcess, HostileTopicsAndDocumentsReachTheConsoleBoundedAndVisible)
{
    const std::string escapes = "\x1B[2J\x1B]0;owned\x07";
    std::string document;
    while (document.size() < 256 * 1024)
        document += escapes;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(mAppServer.Publish(kTopicAppSpeakerOptions, document));
        ASSERT_TRUE(mAppServer.Publish(std::string(kTopicAppSettings) + escapes, "{}"));
    }
    // Handled in order: once a later message of the same server shows, the
    // eighty are behind it.
    // (The console is read meanwhile, as a terminal or a log file would.)
    ASSERT_TRUE(Until(
        [&] {
            (void)mTouchdeck.Stdout();
            (void)mTouchdeck.Stderr();
            mAppServer.Publish(kTopicAppHwInformation, R"({"HwInformation":{"0":{"BootId":2}}})");
        },
        Note("cPageSysInfo::sltHwInfo"), mProbe, Millis(30000)))
        << mTouchdeck.Describe(400);
    const std::string console = mTouchdeck.Stdout() + mTouchdeck.Stderr();
    // One line at once, one more per interval the run took.
    const auto took = std::chrono::steady_clock::now() - start;
    const size_t most = 2u + static_cast<size_t>(took / std::chrono::seconds(10));
    size_t raw = 0;
    for (size_t at = console.find("\x1B[2J"); at != std::string::npos; at = console.find("\x1B[2J", at + 1))
        ++raw;
    std::printf("Touchdeck: 80 hostile messages (%zu bytes): console %zu bytes, %zu raw escape sequences\n",
                40 * (document.size() + std::strlen(kTopicAppSettings) + escapes.size() + 2), console.size(), raw);
    EXPECT_EQ(console.find("\x1B[2J"), std::string::npos) << "a peer's escape reached the console raw";
    EXPECT_EQ(console.find("\x1B]0;"), std::string::npos) << "a peer's escape reached the console raw";
    EXPECT_LT(console.size(), 256u * 1024) << "the console took the documents";
    for (const std::string line : {"Speaker Options Could not be parsed Properly.", "received an unhandled topic"}) {
        size_t shown = 0;
        for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1))
            ++shown;
        EXPECT_GE(shown, 1u) << line;
        EXPECT_LE(shown, most) << line << ": one line per message";
    }
}

// The passcode settings file replaced by a FIFO that nobody writes: opening
// it for reading the usual way waits for a writer for ever, before the
// program's first beat.
class TouchdeckPasscodeFifo : public TouchdeckProcess
{
protected:
    void PrepareRunRoot() override
    {
        const std::string path = mRoot->Under(cPasscodeDefaults::kFile);
        ASSERT_EQ(MakeFolderPath(path.substr(0, path.rfind('/')), 0755), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
};

TEST_F(TouchdeckPasscodeFifo, StartsAndBeatsWithTheDefaultsAndSaysWhy)
{
    EXPECT_TRUE(mHbMon.WaitForBeat("Touchdeck", Millis(5000))) << mTouchdeck.Describe();
    const auto warning = mSink.WaitFor(
        [](const testsupport::SinkRecord& r) {
            return r.valid && r.message.find("must be a small regular file") != std::string::npos;
        },
        Millis(5000));
    EXPECT_TRUE(warning) << mTouchdeck.Describe();
}

// One subscription per row: a message on the endpoint and what it does.
struct Subscription
{
    const char* name;
    fptest::cFpFakePublisher TouchdeckProcess::*fake;
    std::vector<std::string> frames;
    const char* note; // the page call it leads to
};

const Subscription kSubscriptions[] = {
    {"AppServerHardwareInfo", &TouchdeckProcess::mAppServer,
     {"AppHwInformation", R"({"HwInformation":{"0":{"SerialNumber":"1","BootId":1}}})"}, "cPageSysInfo::sltHwInfo"},
    {"Installer", &TouchdeckProcess::mInstaller, {"SiSystemUpdate", R"({"Message":"Checking"})"},
     "cSystemUpdate::slotSetUpdateMessage Checking"},
    {"InstallHandler", &TouchdeckProcess::mInstallHandler, {"SiSystemUpdate", R"({"Message":"Checking too"})"},
     "cSystemUpdate::slotSetUpdateMessage Checking too"},
    {"SystemSettings", &TouchdeckProcess::mSysSettings, {"SysNetworkSettings", R"({"IpAddress":"10.0.0.9"})"},
     "cPageNetwork::sltNewConfigReceived"},
};

class TouchdeckSubscriptions : public TouchdeckProcess, public ::testing::WithParamInterface<Subscription> {};

TEST_P(TouchdeckSubscriptions, MessageReachesItsPage)
{
    const Subscription& s = GetParam();
    fptest::cFpFakePublisher& fake = this->*s.fake;
    EXPECT_TRUE(Until([&] { fake.Publish(s.frames); }, Note(s.note), mProbe)) << mTouchdeck.Describe();
}

INSTANTIATE_TEST_SUITE_P(Endpoints, TouchdeckSubscriptions, ::testing::ValuesIn(kSubscriptions),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TouchdeckProcess, MeterDisplaysRequestsGoOnToTheHardwareManager)
{
    const struct {
        fptest::cFpFakePublisher TouchdeckProcess::*fake;
        const char* topic;
        const char* body;
        const char* sent;
    } rows[] = {
        {&TouchdeckProcess::mLeft, "FpReqMuteSettings",
         R"({"MuteSettings":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"StartIndex":0,"EndIndex":8})",
         R"({"MuteSettings":[0,0,0,0,0,0,0,0,1,1,1,1,1,1,1,1]})"},
        {&TouchdeckProcess::mRight, "FpChannelGainDb",
         R"({"ChannelGain":[0,0,0,0,0,0,0,0,-6,0,0,0,0,0,0,3],"StartIndex":8,"EndIndex":16,"DoPublish":true})",
         R"({"ChannelGain":[0,0,0,0,0,0,0,0,-6,0,0,0,0,0,0,3]})"},
        {&TouchdeckProcess::mCodecview, "FpSpeakerRoute",
         R"({"SpeakerRoutes":[1,2,3,4,0,0,0,0,0,0,0,0,0,0,0,0],"IsDolbySpkrAssgn":true,"DoPublish":true})",
         R"({"SpeakerRoutes":[1,2,3,4,0,0,0,0,0,0,0,0,0,0,0,0]})"},
        {&TouchdeckProcess::mCodecview, "FpSpeakerAssign",
         R"({"MeterNumber":2,"SpeakerAssignmentStr":"R","SpeakerAssignment":2})",
         R"({"MeterNumber":2,"SpeakerAssignmentStr":"R","SpeakerAssignment":2})"},
        {&TouchdeckProcess::mLeft, "DolbyZoomPair", R"({"Pair":1})", R"({"Pair":1})"},
    };
    for (const auto& row : rows) {
        fptest::cFpFakePublisher& fake = this->*row.fake;
        const auto sent = Until([&] { fake.Publish(row.topic, row.body); },
                                [&](const fptest::FpRecordedMessage& m) {
                                    return m.topic == (std::string(row.topic) == "FpSpeakerRoute" ? "FpSpeakerAssign" : row.topic);
                                },
                                mForHwm);
        ASSERT_TRUE(sent) << row.topic << "\n" << mTouchdeck.Describe();
        EXPECT_EQ(sent->body, row.sent) << row.topic;
        EXPECT_TRUE(sent->formOk) << sent->formWhy;
    }
    // The zoom pair also brings the Dolby programs page to the front.
    EXPECT_TRUE(mProbe.WaitFor(PageShown(touchdeck::PAGE_DOLBY_PROGRAMS), kEffect));
}

// A loudness cluster chosen on a meter display goes on to the application
// server as the loudness page's request. (The loudness results and the
// hardware manager's loudness messages only change what the page shows:
// the window test follows them onto the page.)
TEST_F(TouchdeckProcess, MeterDisplaysLoudnessClusterIsRequested)
{
    fptest::cFpPeerRecorder requests;
    ASSERT_TRUE(requests.StartIpc({kFpRequest}));
    const struct {
        fptest::cFpFakePublisher TouchdeckProcess::*fake;
        int cluster;
    } rows[] = {{&TouchdeckProcess::mLeft, 4}, {&TouchdeckProcess::mRight, 5}};
    for (const auto& row : rows) {
        fptest::cFpFakePublisher& fake = this->*row.fake;
        const std::string body = "{\"ClusterId\":" + std::to_string(row.cluster) + "}";
        const auto sent = Until([&] { fake.Publish("FpSetLoudPeerCluster", body); },
                                [&](const fptest::FpRecordedMessage& m) {
                                    return m.topic == "FpSetLoudnessCluster" && m.body == body;
                                },
                                requests);
        EXPECT_TRUE(sent) << row.cluster << "\n" << mTouchdeck.Describe();
    }
}

// A decoder status from the metadata program reaches the Dolby Programs
// page: a changed Dolby E stream of three programs selects "All Programs"
// toward the Dolby meter program (twice: the change, then the selection).
TEST_F(TouchdeckProcess, DecoderStatusChoosesAllProgramsOnTheDolbyControlSocket)
{
    fptest::cFpPeerRecorder control;
    ASSERT_TRUE(control.StartIpc({kCodecviewRequest}));
    std::string status = std::string("Decoding\0\0\0\0\0\0\0\0", 16) + std::string("E\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    status += std::string{'\x03', '\0', '\0', '\0'};          // 3 programs, no Dolby Digital Plus, padding
    status += std::string{'\x01', '\0', '\0', '\0'};          // codec mode 1
    status += std::string{'\x02', '\0', '\0', '\0'};          // current program 2
    status += std::string{'\x01', '\0', '\0', '\0'};          // changed
    status += std::string(8, '\0');
    ASSERT_EQ(status.size(), 56u);
    const auto sent = Until([&] { mMetaview.Publish({"DolbyDecoderStatus", status}); }, Topic("DolbyFpControl"), control);
    ASSERT_TRUE(sent) << mTouchdeck.Describe();
    EXPECT_EQ(sent->body, R"({"DeProgramSelect":0})");
    EXPECT_TRUE(sent->formOk) << sent->formWhy;
}

struct Upgrade
{
    const char* name;
    const char* menuPages; // null: no menu information
    int page;
};

const Upgrade kUpgrades[] = {
    {"SystemUpdateLockedGoesToTheGate", R"([{"Name":"System Update","isLocked":true}])", touchdeck::PAGE_PASSCODE},
    {"SystemUpdateUnlockedShowsTheUpdatePage", R"([{"Name":"System Update","isLocked":false}])",
     touchdeck::PAGE_SYSTEM_UPDATE},
    {"NoMenuInformationYetGoesToTheGate", nullptr, touchdeck::PAGE_PASSCODE},
};

class TouchdeckUpgrade : public TouchdeckProcess, public ::testing::WithParamInterface<Upgrade> {};

TEST_P(TouchdeckUpgrade, SoftwareUpgradeMessage)
{
    if (GetParam().menuPages != nullptr)
        SendMenuInfo(true, GetParam().menuPages);
    const auto shown = Until([&] { mInstaller.Publish("SiSystemUpdate", R"({"Message":"Starting software upgrade"})"); },
                             fptest::Event("page"), mProbe);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    EXPECT_EQ(shown->page, GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Lock, TouchdeckUpgrade, ::testing::ValuesIn(kUpgrades),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TouchdeckProcess, CriticalNotificationShowsTheNotificationPageInRed)
{
    const auto shown = Until(
        [&] {
            mNotifications.Publish("AppNotification", R"({"Level":50,"Title":"Fan","Msg":"Fan 2 stopped",)"
                                                      R"("ShortMessage":"Fan","OnMetersPage":false,"DisplayTimeSecs":5})");
        },
        PageShown(touchdeck::PAGE_NOTIFICATION), mProbe);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    const QImage grab(QString::fromStdString(shown->grab));
    ASSERT_FALSE(grab.isNull()) << shown->grab;
    EXPECT_EQ(grab.size(), QSize(320, 240));
    EXPECT_EQ(QColor(grab.pixel(5, 235)), QColor(255, 0, 0)) << QColor(grab.pixel(5, 235)).name().toStdString();
}

// The knob's labels and the pages' requests, as Touchdeck publishes them
// for the meter displays and the application server.
class TouchdeckKnob : public TouchdeckProcess
{
protected:
    void SetUp() override
    {
        TouchdeckProcess::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(mOut.StartIpc({kTouchdeckPub, kFpRequest}));
        // Both sockets are through once a source went out: the knob rests
        // longer than its settle time between these turns.
        const size_t from = mOut.Size();
        ASSERT_TRUE(testsupport::ResendUntil([&] { mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn); },
                                             [&] { return mOut.WaitFor(Topic("FpSourceSelect"), Millis(0), from).has_value(); },
                                             kEffect, Millis(1000)))
            << mTouchdeck.Describe();
        ASSERT_TRUE(Until([&] { mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn); }, Topic("ParamSourceName"), mOut));
    }

    // Knob mode m and a turn, again until a label with the prefix is out.
    std::optional<fptest::FpRecordedMessage> TurnInMode(int m, const std::string& prefix,
                                                        const std::function<void()>& before = {})
    {
        return Until(
            [&] {
                if (before)
                    before();
                mAppServer.Publish("AppUnitSettings", "{\"RotarySourceSelect\":" + std::to_string(m) + "}");
                mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn);
            },
            [prefix](const fptest::FpRecordedMessage& message) {
                return message.topic == "ParamSourceName" &&
                       message.body.find("{\"SourceAppName\":\"" + prefix) == 0;
            },
            mOut);
    }

    // The last knob label at or after index from.
    std::string LastLabel(size_t from) const
    {
        std::string last;
        const std::vector<fptest::FpRecordedMessage> all = mOut.Messages();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].topic == "ParamSourceName")
                last = all[i].body;
        return last;
    }

    fptest::cFpPeerRecorder mOut;
};

TEST_F(TouchdeckKnob, KnobModesFromTheServerChooseTheListPage)
{
    // No operation, favourites, the sources again: each mode's own label.
    const char kGroups[] = R"({"Groups":[{"Id":1,"Name":"News","Presets":[{"Name":"Early","Id":11,"Favorite":1},)"
                           R"({"Name":"Late","Id":12,"Favorite":1}]}]})";
    ASSERT_TRUE(TurnInMode(3, "No Operation")) << mTouchdeck.Describe();
    ASSERT_TRUE(TurnInMode(2, "FAV : ", [&] { mAppServer.Publish("AppAvailableGroups", kGroups); }))
        << mTouchdeck.Describe();
    ASSERT_TRUE(TurnInMode(0, "SRC : ")) << mTouchdeck.Describe();
}

TEST_F(TouchdeckKnob, PresetKnobRecallsTheLastPresetOnceTheKnobHasRested)
{
    // Two groups sorted by name; the knob walks Alpha's presets, then Beta's,
    // then round again.
    const char kGroups[] = R"({"Groups":[{"Id":2,"Name":"Beta","Presets":[{"Name":"Third","Id":903}]},)"
                           R"({"Id":1,"Name":"Alpha","Presets":[{"Name":"First","Id":901},{"Name":"Second","Id":902}]}]})";
    const struct {
        const char* label;
        const char* recall;
    } presets[] = {{"PSET : First", R"({"PresetId":901})"},
                   {"PSET : Second", R"({"PresetId":902})"},
                   {"PSET : Third", R"({"PresetId":903})"}};
    const auto label = [](const char* text) { return std::string("{\"SourceAppName\":\"") + text + "\"}"; };
    const auto indexOf = [&](const std::string& body) {
        for (size_t i = 0; i < std::size(presets); ++i)
            if (body == label(presets[i].label))
                return static_cast<int>(i);
        return -1;
    };
    // The groups and the knob mode are through once a preset label is out
    // (what the knob recalls meanwhile depends on their order of arrival).
    ASSERT_TRUE(TurnInMode(1, "PSET : ", [&] { mAppServer.Publish("AppAvailableGroups", kGroups); }))
        << mTouchdeck.Describe();
    // The knob has rested when a recall followed its last label.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            const std::vector<fptest::FpRecordedMessage> all = mOut.Messages();
            for (auto m = all.rbegin(); m != all.rend(); ++m)
                if (m->topic == "ParamSourceName" || m->topic == "FpPresetRecall")
                    return m->topic == "FpPresetRecall";
            return false;
        },
        kEffect))
        << mTouchdeck.Describe();
    // Where the knob stands: a resent preset list may have moved it back to
    // the first preset without a label, so one step shows it.
    const size_t probe = mOut.Size();
    mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn);
    ASSERT_TRUE(mOut.WaitFor(Topic("FpPresetRecall"), kEffect, probe)) << mTouchdeck.Describe();
    const int rest = indexOf(LastLabel(probe));
    ASSERT_GE(rest, 0) << LastLabel(probe);
    const size_t recallsBefore = mOut.Count("FpPresetRecall");

    // Two quick steps: both labels, then one recall of the second preset
    // once the knob rested for 700 ms.
    const size_t from = mOut.Size();
    mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn);
    mHwm.Publish("HwmEncoderState_Left-Bottom", kKnobTurn);
    const auto recall = mOut.WaitFor(
        [](const fptest::FpRecordedMessage& m) { return m.topic == "FpPresetRecall"; }, kEffect, from);
    ASSERT_TRUE(recall) << mTouchdeck.Describe();
    std::vector<fptest::FpRecordedMessage> labels;
    const std::vector<fptest::FpRecordedMessage> all = mOut.Messages();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].topic == "ParamSourceName" && all[i].received <= recall->received)
            labels.push_back(all[i]);
    std::string seen;
    for (const fptest::FpRecordedMessage& m : all)
        if (m.topic == "ParamSourceName" || m.topic == "FpPresetRecall")
            seen += m.body + "\n";
    ASSERT_EQ(labels.size(), 2u) << seen;
    const auto& one = presets[(rest + 1) % 3];
    const auto& two = presets[(rest + 2) % 3];
    EXPECT_EQ(labels[0].body, label(one.label)) << seen;
    EXPECT_EQ(labels[1].body, label(two.label));
    EXPECT_EQ(recall->body, two.recall);
    EXPECT_TRUE(recall->formOk) << recall->formWhy;
    EXPECT_GE(std::chrono::duration_cast<Millis>(recall->received - labels[1].received).count(), 600);
    // One recall for both steps: no second one within twice the settle time.
    EXPECT_FALSE(testsupport::WaitUntil([&] { return mOut.Count("FpPresetRecall") > recallsBefore + 1; },
                                        Millis(1500)));
}

struct Stop
{
    const char* name;
    int signal;
};

class TouchdeckStop : public TouchdeckProcess, public ::testing::WithParamInterface<Stop> {};

TEST_P(TouchdeckStop, SignalEndsWithStatusZeroWithinASecond)
{
    ASSERT_TRUE(mHbMon.WaitForBeat("Touchdeck", Millis(5000))) << mTouchdeck.Describe();
    ASSERT_TRUE(mTouchdeck.Signal(GetParam().signal));
    // The program leaves its loop within the second; the process then ends
    // with status 0 (under the sanitizers their leak check at exit adds
    // about a second of its own, so the exit itself gets longer).
    EXPECT_TRUE(mTouchdeck.WaitForOutput("DovEvuZira: Event loop exited.", Millis(1000),
                                         testsupport::cProcess::Stream::Stdout))
        << mTouchdeck.Describe();
    const auto status = mTouchdeck.WaitExit(Millis(15000));
    ASSERT_TRUE(status) << mTouchdeck.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mTouchdeck.Describe();
    EXPECT_NE(mTouchdeck.Stderr().find("Bye :)"), std::string::npos) << mTouchdeck.Describe();
}

INSTANTIATE_TEST_SUITE_P(Signals, TouchdeckStop, ::testing::Values(Stop{"SIGTERM", SIGTERM}, Stop{"SIGINT", SIGINT}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
