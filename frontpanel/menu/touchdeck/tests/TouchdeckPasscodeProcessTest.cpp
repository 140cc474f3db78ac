// The real Touchdeck, offscreen, in the network sandbox, touched through
// its test input hook (UNIT_FP_INPUT=1: "page <n>" and "tap <x> <y>" on
// standard input) against a fake application server (FakeMenuServer.h)
// that behaves as the unit's server does with the operator access:
//  - it publishes its menu information ("AppMenuInfo": "FpLocked",
//    "FpDisabled", "AlwaysAsk", "Passcode", "Main" with the page tree,
//    "PubTS"); here the lock is on, the passcode is "2580" and "System
//    Reboot" (under "System Options") is locked;
//  - it answers a "TouchdeckInfo" carrying booleans "FpLocked" and
//    "FpDisabled" and a four-digit "Passcode" by taking those three into its
//    menu information (its page tree stays its own) and publishing the menu
//    information now in force; anything else it leaves unanswered;
//  - "FpDefaultMenuInfo" brings back the menu information it started with.
// Which page is in front comes from the program's test probe
// (UNIT_FP_PROBE), whose grabs are kept as screenshots
// (UNIT_SCREENSHOT_DIR). What the program asks of the server is read on the
// request socket, whose messages keep the order they were sent in: a
// meter display's loudness-cluster choice, relayed by the program as
// "FpSetLoudnessCluster" on that socket, shows that everything sent before
// it has arrived.
//
// The tap positions are those of the program's own widgets, measured by
// laying the same pages out here (same fonts, same 320 x 240 panel).

#include "FakeMenuServer.h"
#include "FpProbeReader.h"

#include "FakeWindowSystem.h"
#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "JsonPublishWeb.h"
#include "MqNames.h"
#include "Screenshot.h"
#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PasswordKeyboard.h"
#include "menupages/SystemReboot.h"
#include "pages/Notification.h"
#include "menupages/PageIndex.h"
#include "shell/SysOptions.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPoint>

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mqnames;
using testsupport::Millis;
using fptest::Note;
using fptest::PageShown;

namespace {

constexpr Millis kPasscodeStart{30000};
constexpr Millis kPasscodeEffect{10000};
// How long nothing more may arrive after the request socket's control
// message has shown that everything sent before it is in.
constexpr Millis kQuiet{1500};

constexpr const char kPasscode[] = "2580";
constexpr const char kNewPasscode[] = "1397";
constexpr const char kTree[] = R"({"Pages":[{"Name":"Unit Settings","isLocked":false},)"
                               R"({"Name":"System Options","isLocked":false,"Pages":[)"
                               R"({"Name":"System Reboot","isLocked":true},)"
                               R"({"Name":"Passcode Settings","isLocked":true}]}]})";

touchdecktest::MenuAccess_s RebootLocked()
{
    touchdecktest::MenuAccess_s access;
    access.locked = true;
    access.disabled = false;
    access.passcode = kPasscode;
    access.main = kTree;
    return access;
}

// Where the operator touches, in panel coordinates.
struct Keypad
{
    std::map<char, QPoint> keys; // '0' .. '9'
    QPoint clear;
    QPoint enter;
};

struct TapPoints
{
    QPoint systemReboot;     // System Options
    QPoint passcodeSettings; // System Options
    Keypad gate;
    QPoint gateCancel;       // the gate keypad's "Cancel" (over "Cancel and Exit")
    QPoint notificationBack; // the notification page's "Back"
    QPoint notificationPage; // a part of the notification page no child takes
    QPoint setPasscode; // Passcode Settings
    QPoint save;        // Passcode Settings
    Keypad newPasscode; // Passcode Settings' keypad
    QPoint yes;         // System Reboot
};

QPoint Centre(const QWidget* widget, const QWidget* page)
{
    return widget->mapTo(page, widget->rect().center());
}

void LayOut(QWidget& page)
{
    page.show();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

Keypad KeypadOf(const touchdeck::cPasswordKeyboard* pad, const QWidget* page)
{
    Keypad k;
    for (char digit = '0'; digit <= '9'; ++digit)
        k.keys[digit] = Centre(pad->Key(QString(QChar::fromLatin1(digit))), page);
    k.clear = Centre(pad->FunctionButton(QStringLiteral("Clear")), page);
    k.enter = Centre(pad->EnterButton(), page);
    return k;
}

// The pages are made in a run root of their own: the settings page binds
// the request socket, which must not take the program's place.
TapPoints Measure()
{
    testsupport::cTestRunRoot root;
    fptest::cFakeWindowSystem::Install();
    TapPoints t;
    {
        touchdeck::cSysOptions options;
        LayOut(options);
        t.systemReboot = Centre(options.Target(touchdeck::PAGE_SYSTEM_REBOOT), &options);
        t.passcodeSettings = Centre(options.Target(touchdeck::PAGE_PASSCODE_SETTINGS), &options);
        touchdeck::cPagePasscode gate;
        LayOut(gate);
        t.gate = KeypadOf(gate.Keypad(), &gate);
        t.gateCancel = Centre(gate.Keypad()->FunctionButton(QStringLiteral("Cancel")), &gate);
        Notification notification;
        LayOut(notification);
        t.notificationBack = Centre(notification.BackButton(), &notification);
        t.notificationPage = QPoint(notification.width() - 10, notification.height() - 12);
        EXPECT_EQ(notification.childAt(t.notificationPage), nullptr);
        touchdeck::cPagePasscodeSettings settings;
        LayOut(settings);
        t.setPasscode = Centre(settings.Button(QStringLiteral("Set Passcode")), &settings);
        t.save = Centre(settings.Button(QStringLiteral("Save")), &settings);
        settings.sltSetPasscode();
        LayOut(settings);
        t.newPasscode = KeypadOf(settings.Keypad(), &settings);
        touchdeck::cSystemReboot reboot;
        LayOut(reboot);
        t.yes = Centre(reboot.YesButton(), &reboot);
    }
    cJsonPublishWeb::ReleaseSocket();
    return t;
}

// The members of an object in their order, as "name=value" texts.
std::vector<std::string> Members(const rapidjson::Value& object)
{
    std::vector<std::string> out;
    for (const auto& m : object.GetObject()) {
        std::string value = m.value.IsBool()     ? (m.value.GetBool() ? "true" : "false")
                            : m.value.IsString() ? m.value.GetString()
                                                 : "(other)";
        out.push_back(std::string(m.name.GetString()) + "=" + value);
    }
    return out;
}

class TouchdeckPasscodeProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        static const TapPoints kTaps = Measure();
        mTaps = &kTaps;
        mRoot = std::make_unique<testsupport::cTestRunRoot>();
        ASSERT_TRUE(mRoot->Ok()) << mRoot->Error();
        mProbeFolder = mRoot->Path() + "/probe";
        ASSERT_EQ(::mkdir(mProbeFolder.c_str(), 0755), 0);
        LinkImages();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        mServer = std::make_unique<touchdecktest::cFakeMenuServer>(RebootLocked());
        ASSERT_TRUE(mServer->Start());
        ASSERT_TRUE(mMeterDisplay.BindIpc(kBarviewLeftPub));

        testsupport::cProcess::Options options;
        options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_FP_PROBE=" + mProbeFolder, "UNIT_FP_INPUT=1"};
        options.stdinPipe = true;
        ASSERT_TRUE(mTouchdeck.Start({TOUCHDECK_PATH}, options)) << mTouchdeck.StartError();
        ASSERT_TRUE(mTouchdeck.WaitForOutput("DovEvuZira: Starting event loop.", kPasscodeStart,
                                             testsupport::cProcess::Stream::Stdout))
            << mTouchdeck.Describe();
        // The gate has the server's passcode once it tells so; the request socket is through once a control
        // message reached the server.
        const size_t from = mProbe.Size();
        ASSERT_TRUE(testsupport::ResendUntil([&] { mServer->PublishMenuInfo(); },
                                             [&] { return Seen(Note("cPagePasscode::sltSetPasscode"), from); },
                                             kPasscodeEffect, Millis(300)))
            << mTouchdeck.Describe();
        ASSERT_TRUE(Control()) << mTouchdeck.Describe();
    }

    void TearDown() override
    {
        if (mTouchdeck.Pid() > 0 && mTouchdeck.Running())
            mTouchdeck.Stop(Millis(5000));
    }

    // The pictures the pages show (lock icons among them), where the
    // program looks for them under the run root.
    void LinkImages()
    {
        const std::string folder = "/home/tamsk/mainboard/app/bin";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mRoot->Under(folder))));
        ASSERT_EQ(::symlink(FP_IMAGE_ROOT "/home/tamsk/mainboard/app/bin/Images", mRoot->Under(folder + "/Images").c_str()),
                  0);
    }

    bool Seen(const fptest::cFpProbeReader::Match& match, size_t from) const
    {
        return mProbe.WaitFor(match, Millis(0), from).has_value();
    }

    void Input(const std::string& lines) { ASSERT_TRUE(mTouchdeck.WriteStdin(lines)) << mTouchdeck.Describe(); }
    static std::string TapLine(const QPoint& p)
    {
        return "tap " + std::to_string(p.x()) + " " + std::to_string(p.y()) + "\n";
    }
    void Tap(const QPoint& p) { Input(TapLine(p)); }
    void Type(const Keypad& pad, const std::string& digits)
    {
        std::string lines;
        for (char d : digits)
            lines += TapLine(pad.keys.at(d));
        if (!lines.empty())
            Input(lines);
    }

    // The input, then the page it brings to the front (its probe line).
    std::optional<fptest::FpProbeLine> Shows(const std::function<void()>& input, int page)
    {
        const size_t from = mProbe.Size();
        input();
        return mProbe.WaitFor(PageShown(page), kPasscodeEffect, from);
    }
    void Screenshot(const fptest::FpProbeLine& shown, const char* name)
    {
        const QImage grab(QString::fromStdString(shown.grab));
        EXPECT_FALSE(grab.isNull()) << shown.grab;
        fptest::SaveScreenshot(grab, QString::fromLatin1(name));
    }

    // The page in front as the probe last told (-1 before any change).
    int Front() const
    {
        const std::vector<int> pages = PagesShownSince(0);
        return pages.empty() ? -1 : pages.back();
    }

    // Opens page 6 (System Options) unless it is in front and, from its
    // button, the gate in front of the page that button asks for.
    // The gate's grab is saved under `screenshot` when one is named.
    void OpenGateFrom(const QPoint& button, const char* screenshot = nullptr)
    {
        if (Front() != touchdeck::PAGE_SYSTEM_OPTIONS) {
            ASSERT_TRUE(Shows([&] { Input("page 6\n"); }, touchdeck::PAGE_SYSTEM_OPTIONS)) << mTouchdeck.Describe();
        }
        const auto gate = Shows([&] { Tap(button); }, touchdeck::PAGE_PASSCODE);
        ASSERT_TRUE(gate) << mTouchdeck.Describe();
        if (screenshot != nullptr)
            Screenshot(*gate, screenshot);
    }

    // The page changes after index `from` of the probe, in order.
    std::vector<int> PagesShownSince(size_t from) const
    {
        std::vector<int> pages;
        const std::vector<fptest::FpProbeLine>& all = mProbe.Lines();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].event == "page")
                pages.push_back(all[i].page);
        return pages;
    }

    // The meter display's cluster choice goes on to the server as
    // "FpSetLoudnessCluster" on the request socket, behind everything the
    // program sent before it. True once it arrived.
    bool Control()
    {
        mControlCluster = mControlCluster == 4 ? 5 : 4;
        const std::string body = "{\"ClusterId\":" + std::to_string(mControlCluster) + "}";
        const size_t from = mServer->Requests().Size();
        return testsupport::ResendUntil([&] { mMeterDisplay.Publish(kTopicFpSetLoudPeerCluster, body); },
                                        [&] {
                                            return mServer->Requests()
                                                .WaitFor(
                                                    [&](const fptest::FpRecordedMessage& m) {
                                                        return m.topic == kTopicFpSetLoudnessCluster && m.body == body;
                                                    },
                                                    Millis(0), from)
                                                .has_value();
                                        },
                                        kPasscodeEffect, Millis(300));
    }

    // The requests after index `from` that are not control messages, once
    // a control message has arrived and the quiet time has passed.
    std::vector<fptest::FpRecordedMessage> RequestsSince(size_t from)
    {
        EXPECT_TRUE(Control()) << mTouchdeck.Describe();
        const auto notControl = [](const fptest::FpRecordedMessage& m) { return m.topic != kTopicFpSetLoudnessCluster; };
        const size_t settled = mServer->Requests().Size();
        EXPECT_FALSE(mServer->Requests().WaitFor(notControl, kQuiet, settled)) << "a request after the quiet time";
        std::vector<fptest::FpRecordedMessage> out;
        const std::vector<fptest::FpRecordedMessage> all = mServer->Requests().Messages();
        for (size_t i = from; i < all.size(); ++i)
            if (notControl(all[i]))
                out.push_back(all[i]);
        return out;
    }

    const TapPoints* mTaps = nullptr;
    std::unique_ptr<testsupport::cTestRunRoot> mRoot;
    std::string mProbeFolder;
    testsupport::cFakeLogSink mSink;
    std::unique_ptr<touchdecktest::cFakeMenuServer> mServer;
    fptest::cFpFakePublisher mMeterDisplay;
    testsupport::cProcess mTouchdeck;
    fptest::cFpProbeReader mProbe{mTouchdeck};
    int mControlCluster = 5;
};

TEST_F(TouchdeckPasscodeProcess, NewPasscodeComesBackThroughTheServerAndRulesTheGate)
{
    const TapPoints& t = *mTaps;
    OpenGateFrom(t.passcodeSettings, "touchdeck-process-gate");
    auto shown = Shows([&] { Type(t.gate, kPasscode); }, touchdeck::PAGE_PASSCODE_SETTINGS);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    Screenshot(*shown, "touchdeck-process-passcode-settings");

    // A new passcode typed and saved: the page goes back to System Options
    // and the request reaches the server.
    const size_t requestsFrom = mServer->Requests().Size();
    const size_t probeAtSave = mProbe.Size();
    shown = Shows(
        [&] {
            Tap(t.setPasscode);
            Type(t.newPasscode, kNewPasscode);
            Tap(t.newPasscode.enter);
            Tap(t.save);
        },
        touchdeck::PAGE_SYSTEM_OPTIONS);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    Screenshot(*shown, "touchdeck-process-passcode-saved");
    const auto sent = mServer->Requests().WaitFor(kTopicTouchdeckInfo, kPasscodeEffect, requestsFrom);
    ASSERT_TRUE(sent) << mTouchdeck.Describe();
    EXPECT_TRUE(sent->formOk) << sent->formWhy;
    // The menu information received, without its count, origin and time
    // stamp, ending with the operator's access settings.
    rapidjson::Document request;
    request.Parse<rapidjson::kParseIterativeFlag>(sent->body.c_str());
    ASSERT_TRUE(!request.HasParseError() && request.IsObject()) << sent->body;
    std::vector<std::string> members = Members(request);
    ASSERT_GE(members.size(), 3u) << sent->body;
    EXPECT_EQ(std::vector<std::string>(members.end() - 3, members.end()),
              (std::vector<std::string>{"FpLocked=true", "FpDisabled=false", std::string("Passcode=") + kNewPasscode}))
        << sent->body;
    for (const char* gone : {"PubTS", "Count", "OriginFromFp"})
        EXPECT_FALSE(request.HasMember(gone)) << gone << " in " << sent->body;
    rapidjson::Document tree;
    tree.Parse<rapidjson::kParseIterativeFlag>(kTree);
    ASSERT_TRUE(request.HasMember("Main")) << sent->body;
    EXPECT_TRUE(request["Main"] == tree) << "the server's page tree comes back unchanged: " << sent->body;

    // The server's answer brings it back: the gate is told its passcode
    // (the server publishes nothing else after the start).
    ASSERT_TRUE(mProbe.WaitFor(Note("cPagePasscode::sltSetPasscode"), kPasscodeEffect, probeAtSave))
        << mTouchdeck.Describe();
    const std::vector<std::string> answers = mServer->Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(answers[0].find(std::string("\"Passcode\":\"") + kNewPasscode + "\""), std::string::npos) << answers[0];

    // The old code no longer opens the page: the gate stays until the
    // operator goes back to the main menu.
    OpenGateFrom(t.passcodeSettings);
    const size_t probeFrom = mProbe.Size();
    Type(t.gate, kPasscode);
    ASSERT_TRUE(Shows([&] { Input("page 0\n"); }, touchdeck::PAGE_MAIN_MENU)) << mTouchdeck.Describe();
    EXPECT_EQ(PagesShownSince(probeFrom), std::vector<int>{touchdeck::PAGE_MAIN_MENU});

    // The new one does.
    OpenGateFrom(t.passcodeSettings);
    shown = Shows([&] { Type(t.gate, kNewPasscode); }, touchdeck::PAGE_PASSCODE_SETTINGS);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    Screenshot(*shown, "touchdeck-process-passcode-settings-new-code");

    // The passcode went to the server, but never to the console or the log.
    const std::string quoted = std::string("\"") + kNewPasscode + "\"";
    EXPECT_EQ(mTouchdeck.Stdout().find(quoted), std::string::npos);
    EXPECT_EQ(mTouchdeck.Stderr().find(quoted), std::string::npos);
    for (const testsupport::SinkRecord& r : mSink.Records())
        EXPECT_EQ(r.raw.find(quoted), std::string::npos) << r.raw;
}

struct WrongEntry
{
    const char* keys;
    bool enter; // submitted by Enter (shorter than four digits)
};

TEST_F(TouchdeckPasscodeProcess, LockedRebootLeavesOnlyAfterTheRightCode)
{
    const TapPoints& t = *mTaps;
    OpenGateFrom(t.systemReboot);
    const size_t probeFrom = mProbe.Size();
    const size_t requestsFrom = mServer->Requests().Size();
    // Wrong codes; after a full one, a touch where "Yes" would be (it lands
    // on the gate's keypad, which adds nothing to four digits).
    const WrongEntry wrong[] = {{"1111", false}, {"0852", false}, {"258", true}, {"", true}};
    for (const WrongEntry& w : wrong) {
        Tap(t.gate.clear);
        Type(t.gate, w.keys);
        if (w.enter)
            Tap(t.gate.enter);
        else
            Tap(t.yes);
    }
    ASSERT_TRUE(Shows([&] { Input("page 0\n"); }, touchdeck::PAGE_MAIN_MENU)) << mTouchdeck.Describe();
    EXPECT_EQ(PagesShownSince(probeFrom), std::vector<int>{touchdeck::PAGE_MAIN_MENU});
    const std::vector<fptest::FpRecordedMessage> none = RequestsSince(requestsFrom);
    for (const fptest::FpRecordedMessage& m : none)
        ADD_FAILURE() << "sent after a wrong code: " << m.topic << " " << m.body;

    // The right code opens the page; "Yes" sends the reboot request, once.
    OpenGateFrom(t.systemReboot);
    auto shown = Shows([&] { Type(t.gate, kPasscode); }, touchdeck::PAGE_SYSTEM_REBOOT);
    ASSERT_TRUE(shown) << mTouchdeck.Describe();
    Screenshot(*shown, "touchdeck-process-reboot-after-code");
    const size_t yesFrom = mServer->Requests().Size();
    Tap(t.yes);
    ASSERT_TRUE(mServer->Requests().WaitFor(kTopicFpCommandRequest, kPasscodeEffect, yesFrom)) << mTouchdeck.Describe();
    const std::vector<fptest::FpRecordedMessage> sent = RequestsSince(yesFrom);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].topic, kTopicFpCommandRequest);
    EXPECT_EQ(sent[0].body, R"({"Action":"Reboot"})");
    EXPECT_TRUE(sent[0].formOk) << sent[0].formWhy;
}

// At the gate a notification from the unit's notification service comes
// to the front; once it is left (Back for a warning, a touch for a
// critical one) the gate is there again, and its Cancel still leads back
// to System Options without the code.
TEST_F(TouchdeckPasscodeProcess, TheGateIsLeftWithoutTheCodeAfterANotification)
{
    const TapPoints& t = *mTaps;
    fptest::cFpFakePublisher notifications;
    ASSERT_TRUE(notifications.BindIpc(kNotificationPub));
    const struct
    {
        int level;
        const char* title;
        QPoint leave;
        const char* screenshot;
    } rows[] = {{30, "Fan slow", t.notificationBack, "touchdeck-process-warning-over-the-gate"},
                {50, "Power supply 2 failed", t.notificationPage, "touchdeck-process-critical-over-the-gate"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        OpenGateFrom(t.systemReboot, row.level == 30 ? "touchdeck-process-gate-before-a-notification" : nullptr);
        const std::string body = R"({"Level":)" + std::to_string(row.level) + R"(,"Title":")" + row.title +
                                 R"(","Msg":"As the unit reported it.","ShortMessage":"","OnMetersPage":false,)"
                                 R"("DisplayTimeSecs":5})";
        // Sent once: a repeat arriving late would bring the notification
        // back over the gate.
        ASSERT_TRUE(notifications.WaitForSubscriber(kTopicAppNotification, kPasscodeEffect)) << mTouchdeck.Describe();
        const size_t from = mProbe.Size();
        ASSERT_TRUE(notifications.Publish(kTopicAppNotification, body));
        const auto note = mProbe.WaitFor(PageShown(touchdeck::PAGE_NOTIFICATION), kPasscodeEffect, from);
        ASSERT_TRUE(note) << mTouchdeck.Describe();
        Screenshot(*note, row.screenshot);
        const auto gate = Shows([&] { Tap(row.leave); }, touchdeck::PAGE_PASSCODE);
        ASSERT_TRUE(gate) << mTouchdeck.Describe();
        Screenshot(*gate, row.level == 30 ? "touchdeck-process-gate-after-a-notification" : "touchdeck-process-gate-after-a-critical");
        const auto left = Shows([&] { Tap(t.gateCancel); }, touchdeck::PAGE_SYSTEM_OPTIONS);
        ASSERT_TRUE(left) << "the gate kept the operator: " << mTouchdeck.Describe();
    }
}

} // namespace
