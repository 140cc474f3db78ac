// Every request the menu program sends, byte for byte over a real SUB
// socket, each checked against the front panels' document table: the
// application server's requests on "fpRequest.ipc", the hardware manager's
// on "FpMeterPub.ipc" and the Dolby zoom pair.

#include "JpnIpSet.h"
#include "JpwPresetRecall.h"
#include "JsonPublishAppSettings.h"
#include "JsonPublishDolbyZoom.h"
#include "JsonPublishHwm.h"
#include "JsonPublishLoudness.h"
#include "JsonPublishSourceSelect.h"
#include "JsonPublishSpeakerOptions.h"
#include "JsonPublishSysCommands.h"
#include "JsonPublishSysUpdate.h"
#include "JsonParseWebRecall.h"
#include "LoudnessRecords.h"
#include "MenuInfo.h"
#include "ServerRecords.h"
#include "SystemSettings.h"
#include "UnitRecords.h"

#include "FpMessagingTest.h"
#include "MenuTestSupport.h"
#include "MqNames.h"
#include "RunRoot.h"
#include "Singleton.h"
#include "ZmqQtPublisher.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Calls the request publishers with fixed input and compares the frames that reach a recorder with
// literal text, so a change in member order, number form or spelling shows up as a failure. The
// RequestsTest fixture wires the publishers, starts the recorder and passes a first message
// through each endpoint before a test body runs. Each table row then makes one call and reads one
// message back from the shared position mNext. The tests after the table cover refused input, the
// debug line and the life of the shared socket; the last two work without the fixture, because
// they need the socket to fail or to be gone.
constexpr const char* kZoomUnderTest = "ZoomUnderTest.ipc";

// The publishers under test, as the program wires them.
struct cPublishers
{
    // The request objects from here to loudness are handed no publisher: they send through the one
    // socket behind the static functions of cJsonPublishWeb.
    cJpnIpSet ipSet;
    cJpwPresetRecall presetRecall;
    cJsonPublishSourceSelect sourceSelect;
    cJsonPublishSpeakerOptions speakerOptions;
    cJsonPublishSysUpdate sysUpdate;
    cJsonPublishAppSettings appSettings;
    cJsonPublishSysCommands sysCommands;
    cJsonPublishLoudness loudness;
    // Declared ahead of hwm and zoom, and so destroyed after them: the raw pointers that SetUp
    // stores in those two stay valid for their whole life. Copying a wired cPublishers would leave
    // the copy pointing into the original.
    cZmqQtPublisher hwmPub;
    cZmqQtPublisher zoomPub;
    cJsonPublishHwm hwm;
    cJsonPublishDolbyZoom zoom;
};

// Base of the table test and of the single tests that need live endpoints. Each test gets a fresh
// fixture, so no recorded position carries over from one test to the next.
class RequestsTest : public fptest::cFpMessagingTest
{
protected:
    // The order matters: the sockets are bound first, then the senders get their publishers, then
    // the recorder subscribes, and last the warm-up calls go out through all of these. A failed
    // ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        cJsonPublishWeb::InitSocket();
        ASSERT_TRUE(cJsonPublishWeb::IsBound());
        mP.hwmPub.InitSocket(mqnames::kFpMeterPub);
        mP.zoomPub.InitSocket(kZoomUnderTest);
        mP.hwm.pPub = &mP.hwmPub;
        mP.zoom.pPub = &mP.zoomPub;
        // Subscribes to the three endpoints together, so a request sent on the wrong one of them
        // is recorded as well and does not just go missing.
        ASSERT_TRUE(mRecorder.StartIpc({mqnames::kFpRequest, mqnames::kFpMeterPub, kZoomUnderTest}));
        // Through on all three endpoints before anything counts.
        mNext = menutest::ThroughEach(
            mRecorder, {{[&] { mP.sysCommands.PublishPhasePairs(7); }, menutest::WebSocketFence::Put},
                        {[&] { mP.hwm.PublishSwitchVideo(true); }, menutest::FenceOn(mP.hwmPub)},
                        {[&] { mP.zoom.PublishDolbyZoomPair(7); }, menutest::FenceOn(mP.zoomPub)}});
        // Zero would mean that the warm-up did not get through; the frame comparisons would then
        // have no valid starting point.
        ASSERT_GT(mNext, 0u);
    }
    // Runs while mP and mRecorder still exist, since GoogleTest destroys the fixture object after
    // TearDown.
    void TearDown() override { SingletonRegistry::ResetAll(); }

    // Passes mNext by address so that the helper can move it on. The frames come back as topic
    // first, then document, the order in which the expected lists are written.
    std::vector<std::string> NextFrames() { return menutest::NextChecked(mRecorder, &mNext); }

    cPublishers mP;
    fptest::cFpPeerRecorder mRecorder;
    // Index of the first recorded message that no check has consumed yet; SetUp sets it past the
    // warm-up traffic.
    size_t mNext = 0;
};

// Builds the network record for both DHCP rows. The addresses are filled in even for dhcp = 1,
// which lets that row show that the publisher leaves them out of the document.
IpStatusString_s Network(uint8_t dhcp)
{
    IpStatusString_s n{};
    std::strcpy(n.IpAddress, "10.0.0.5");
    std::strcpy(n.Netmask, "255.255.255.0");
    std::strcpy(n.Dns, "10.0.0.2");
    // The static-address row expects fifteen nines from this field, so the publisher has to bound
    // its reading by the field's size and cannot rely on a terminator.
    std::memset(n.Gateway, '9', sizeof(n.Gateway)); // filled to the brim, no terminator
    n.Dhcp = dhcp;
    return n;
}

// AlwaysOn and LowCutOn are both 1 here, yet the expected document has 1 for the first and true
// for the second. SpeakerMute stays empty from the zero initialisation.
ToneControl_s Tone()
{
    ToneControl_s t{};
    t.TrebleDb = -3;
    t.BassDb = 4;
    t.DelayMs = 12;
    t.AlwaysOn = 1;
    t.VolumeReference = -20;
    t.LowCutOn = 1;
    t.OriginFromFp = 1;
    t.Save = 0;
    return t;
}

// Starts from the program's initial settings, so members not set here, such as AesTermination and
// UseEdid, reach the expected document with their initial values. A change to those defaults can
// therefore fail the unit settings row.
UnitSettings_s Unit()
{
    UnitSettings_s u = InitialUnitSettings();
    u.Brightness = 80;
    u.RetainUserMutes = 1;
    u.EightMetersMode = 1;
    u.RotarySourceSelect = 2;
    u.OSDVideoInfo = -1;
    u.HdmiDisplay = 1;
    u.Save = 1;
    // Set to 0 on purpose: the expected document still says true, which shows that the publisher
    // writes the origin itself and does not copy it from the record.
    u.OriginFromFp = 0;
    // Clears whatever text the initial settings hold, so the row's empty PixelFormat does not
    // depend on the default.
    u.PixelFormat[0] = '\0';
    return u;
}

// With empty set, the four texts keep their zero initialisation and must be sent as "" and not be
// left out; the numbers are the same in both forms.
LoudnessConfig_t LoudnessConfig(bool empty)
{
    LoudnessConfig_t c{};
    if (!empty) {
        std::strcpy(c.LoudnessStandard, "EBU R128");
        std::strcpy(c.Alarm, "Over");
        std::strcpy(c.Mode, "Manual");
        std::strcpy(c.LoudnessWindow, "ShortTerm");
    }
    // 255 and, below, 65535 are the largest values that 8 and 16 unsigned bits hold; passing
    // through a signed type of the same width would turn them into -1.
    c.ClusterId = 255;
    c.AlarmTolerance = -2;
    c.LraWindow = 10;
    c.ReferenceLevel = -23;
    c.LoudnessWindowTime = 65535;
    // Zero here against true in the expected document, as in Unit(); the key there is spelled
    // OriginFromFP, with a capital P, unlike in the other requests.
    c.OriginFromFp = 0;
    return c;
}

// The passcode is copied without a length check, so callers must pass a text that fits the field
// with its terminator.
MenuInfo_s Access(uint8_t locked, uint8_t disabled, const char* passcode)
{
    MenuInfo_s m{};
    m.FpLocked = locked;
    m.FpDisabled = disabled;
    std::strcpy(m.Passcode, passcode);
    return m;
}

// Elements not listed are zero. The expected arrays still hold sixteen numbers, so the publisher
// must send the whole array and not stop at the last value set.
const uint8_t kMutes[16] = {1, 1, 0, 0, 1};
// The -1 in the last element shows that index 15 is sent and that the sign survives.
const int16_t kGains[16] = {0, -60, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
const uint8_t kRoutes[16] = {1, 2};

struct RequestRow
{
    const char* name;
    // The table is built before any fixture exists, so a row receives the publishers when it is
    // called and cannot capture them.
    std::function<void(cPublishers&)> call;
    std::vector<std::string> frames;
};

// GoogleTest finds this by argument lookup and prints the row's name for a failed parameter
// instead of a dump of its bytes.
void PrintTo(const RequestRow& row, std::ostream* os)
{
    *os << row.name;
}

// Each row holds a name, one call and the two frames expected from it. Long documents are split
// into adjacent literals, which the compiler joins with nothing in between. Rows worth a second
// look are those at the limits: 0x80000001 has bit 31 set and so reads as -2147483648 + 1 =
// -2147483647.
const RequestRow kRequestRows[] = {
    {"NetworkDhcpCarriesNothingElse", [](auto& p) { auto n = Network(1); p.ipSet.PublishNetworkSettings(&n); },
     {"FpReqNetworkSettings", R"({"Dhcp":true})"}},
    {"NetworkStaticAddressesAtMost15", [](auto& p) { auto n = Network(0); n.Netmask[0] = '\0'; p.ipSet.PublishNetworkSettings(&n); },
     {"FpReqNetworkSettings",
      R"({"Dhcp":false,"IpAddress":"10.0.0.5","Netmask":"","Gateway":"999999999999999","Dns":"10.0.0.2"})"}},
    {"PresetRecallNegativeId", [](auto& p) { PresetRecall_s r{}; r.PresetId = -5; p.presetRecall.PublishPresetRecall(&r); },
     {"FpPresetRecall", R"({"PresetId":-5})"}},
    {"PresetRecallInt32Extremes",
     [](auto& p) { PresetRecall_s r{}; r.PresetId = 2147483647; p.presetRecall.PublishPresetRecall(&r); },
     {"FpPresetRecall", R"({"PresetId":2147483647})"}},
    {"SourceSelectEveryMember",
     [](auto& p) { p.sourceSelect.PublishSourceSelect("SDI", 1, "BNC", 2, 0, 3); },
     {"FpSourceSelect", R"({"InputType":"SDI","InputNo":1,"ConnectorType":"BNC","Cage":2,"Slot":0,"ChannelGroup":3})"}},
    {"SourceSelectGroupZeroEmptyTextsAndUtf8",
     [](auto& p) { p.sourceSelect.PublishSourceSelect(QString(), 255, QString::fromUtf8("\xC3\x9C\"x"), 255, 255, 0); },
     {"FpSourceSelect",
      "{\"InputType\":\"\",\"InputNo\":255,\"ConnectorType\":\"\xC3\x9C\\\"x\",\"Cage\":255,\"Slot\":255,\"ChannelGroup\":0}"}},
    {"SpeakerOptionsAlwaysOnIsANumber", [](auto& p) { auto t = Tone(); p.speakerOptions.PublishSpeakerOptions(&t); },
     {"FpReqSpeakerOptions",
      R"({"TrebleDb":-3,"BassDb":4,"DelayMs":12,"VolumeReference":-20,"AlwaysOn":1,"LowCutOn":true,"Save":false,)"
      R"("OriginFromFp":true,"SpeakerMute":""})"}},
    {"SpeakerOptionsMuteText",
     [](auto& p) { auto t = InitialToneControl(); t.Save = 1; p.speakerOptions.PublishSpeakerOptions(&t); },
     {"FpReqSpeakerOptions",
      R"({"TrebleDb":0,"BassDb":0,"DelayMs":0,"VolumeReference":0,"AlwaysOn":0,"LowCutOn":false,"Save":true,)"
      R"("OriginFromFp":false,"SpeakerMute":"Mute with Headphone Insertion"})"}},
    {"AnalogReferenceNestedAndAlwaysFromThePanel",
     [](auto& p) { AnalogReference_s r{3, -7, 0}; p.speakerOptions.PublishAnalogReference(&r); },
     {"FpAnalogReference", R"({"ReferenceLevel":{"Analog":3,"Digital":-7},"OriginFromFp":true})"}},
    {"SystemUpdateGetPackages", [](auto& p) { p.sysUpdate.PublishGetPackages(); },
     {"FpSystemUpdate", R"({"Task":"GetPackages"})"}},
    {"SystemUpdateEmptyPackage", [](auto& p) { p.sysUpdate.PublishApplyPackage(QString()); },
     {"FpSystemUpdate", R"({"Task":"ApplyPackage","Package":""})"}},
    {"SystemUpdatePackage", [](auto& p) { p.sysUpdate.PublishApplyPackage(QStringLiteral("unit-4.2.pkg")); },
     {"FpSystemUpdate", R"({"Task":"ApplyPackage","Package":"unit-4.2.pkg"})"}},
    {"MeterScaleNegativeBoundaries", [](auto& p) { p.appSettings.PublishMeterScale("EBU", "PPM", "VU", -9, -18); },
     {"BarviewcalesSelect",
      R"({"Scale":"EBU","RedBouandry":-9,"YellowBouandry":-18,"Ballistics":{"Float":"PPM","Bar":"VU"}})"}},
    {"MeterScaleNullTexts", [](auto& p) { p.appSettings.PublishMeterScale(nullptr, nullptr, nullptr, 0, 0); },
     {"BarviewcalesSelect", R"({"Scale":"","RedBouandry":0,"YellowBouandry":0,"Ballistics":{"Float":"","Bar":""}})"}},
    {"DefaultMenuInfo", [](auto& p) { p.appSettings.PublishDefaultMenuInfo(); },
     {"FpDefaultMenuInfo", R"({"MenuInfo":{"Default":true}})"}},
    // Each removal moves the last member into the removed one's place.
    {"MenuInfoDropsCountAndStampAndAppendsTheLockLast",
     [](auto& p) {
         // Order traced for one sequence of removals: without FpLocked the list is X, Count,
         // PubTS, Main; without Count it is X, Main, PubTS; without PubTS it is X, Main. The three
         // access members are then appended. Removing the same members in another sequence can
         // give Main, X and fail the row.
         auto m = Access(1, 0, "2468");
         p.appSettings.PublishMenuInfo(R"({"FpLocked":false,"Count":3,"PubTS":123,"Main":{"Pages":[]},"X":1})", &m);
     },
     {"TouchdeckInfo", R"({"X":1,"Main":{"Pages":[]},"FpLocked":true,"FpDisabled":false,"Passcode":"2468"})"}},
    {"MenuInfoWithoutTheSixMembersKeepsItsOrder",
     [](auto& p) {
         // None of the members in this text is one that gets removed, so nothing is moved and A,
         // B, C stay in place ahead of the appended three.
         auto m = Access(0, 1, "12");
         p.appSettings.PublishMenuInfo(R"({"A":1,"B":[true],"C":"c"})", &m);
     },
     {"TouchdeckInfo", R"({"A":1,"B":[true],"C":"c","FpLocked":false,"FpDisabled":true,"Passcode":"12"})"}},
    {"MenuInfoMembersGivenTwiceAreAllReplaced",
     [](auto& p) {
         // Both Passcode members have to go: removing just the first match would leave an old
         // passcode in the document beside the new one. OriginFromFp is dropped too, and not
         // replaced.
         auto m = Access(1, 1, "1357");
         p.appSettings.PublishMenuInfo(R"({"Passcode":"0000","OriginFromFp":true,"Passcode":"1111"})", &m);
     },
     {"TouchdeckInfo", R"({"FpLocked":true,"FpDisabled":true,"Passcode":"1357"})"}},
    {"MenuInfoBeforeAnyArrivedIsNull", [](auto& p) { auto m = Access(1, 0, "1234"); p.appSettings.PublishMenuInfo("", &m); },
     {"TouchdeckInfo", "null"}},
    {"MenuInfoThatIsNotAnObjectIsNull",
     [](auto& p) { auto m = Access(1, 0, "1234"); p.appSettings.PublishMenuInfo("[1,2]", &m); },
     {"TouchdeckInfo", "null"}},
    {"PhasePairsZero", [](auto& p) { p.sysCommands.PublishPhasePairs(0); }, {"FpReqPhaseIndicatorPairs", "0"}},
    {"PhasePairsBit31IsNegative", [](auto& p) { p.sysCommands.PublishPhasePairs(static_cast<int>(0x80000001u)); },
     {"FpReqPhaseIndicatorPairs", "-2147483647"}},
    {"Reboot", [](auto& p) { p.sysCommands.PublishReboot(); }, {"FpCommandRequest", R"({"Action":"Reboot"})"}},
    {"FactoryReset", [](auto& p) { p.sysCommands.PublishFactoryReset(); },
     {"FpCommandRequest", R"({"Action":"FactoryReset"})"}},
    {"UnitSettingsHdmiNestedAlwaysFromThePanel", [](auto& p) { auto u = Unit(); p.sysCommands.PublishUnitSettings(&u); },
     {"FpUnitSettings",
      R"({"Brightness":80,"RetainUserMutes":true,"AesTermination":false,"8MetersMode":true,"RotarySourceSelect":2,)"
      R"("OSDVideoInfo":-1,"HDMISettings":{"HdmiDisplay":true,"UseEdid":false,"PixelFormat":""},"Save":true,)"
      R"("OriginFromFp":true})"}},
    {"LoudnessCommandAnyText", [](auto& p) { p.loudness.PublishLoudnessCommand("Bogus"); },
     {"FpLoudnessCmd", R"({"Command":"Bogus"})"}},
    {"LoudnessCommandNull", [](auto& p) { p.loudness.PublishLoudnessCommand(nullptr); },
     {"FpLoudnessCmd", R"({"Command":""})"}},
    {"LoudnessClusterNegative", [](auto& p) { p.loudness.PublishLoudnessCluster(-1); },
     {"FpSetLoudnessCluster", R"({"ClusterId":-1})"}},
    {"LoudnessConfigurationOrderAndCapitalP",
     [](auto& p) { auto c = LoudnessConfig(false); p.loudness.PublishLoudnessConfig(&c); },
     {"FpSetLoudnessConfiguration",
      R"({"LoudnessStandard":"EBU R128","Alarm":"Over","Mode":"Manual","LoudnessWindow":"ShortTerm","ClusterId":255,)"
      R"("AlarmTolerance":-2,"LraWindow":10,"ReferenceLevel":-23,"LoudnessWindowTime":65535,"OriginFromFP":true})"}},
    {"LoudnessConfigurationEmptyTexts",
     [](auto& p) { auto c = LoudnessConfig(true); p.loudness.PublishLoudnessConfig(&c); },
     {"FpSetLoudnessConfiguration",
      R"({"LoudnessStandard":"","Alarm":"","Mode":"","LoudnessWindow":"","ClusterId":255,"AlarmTolerance":-2,)"
      R"("LraWindow":10,"ReferenceLevel":-23,"LoudnessWindowTime":65535,"OriginFromFP":true})"}},
    {"HwmMutesAllSixteen", [](auto& p) { p.hwm.PublishMute(kMutes); },
     {"FpReqMuteSettings", R"({"MuteSettings":[1,1,0,0,1,0,0,0,0,0,0,0,0,0,0,0]})"}},
    {"HwmVideoSwitch", [](auto& p) { p.hwm.PublishSwitchVideo(false); }, {"FpSwitchVideo", R"({"ShowVideo":false})"}},
    {"HwmGains", [](auto& p) { p.hwm.PublishChannelGains(kGains); },
     {"FpChannelGainDb", R"({"ChannelGain":[0,-60,12,0,0,0,0,0,0,0,0,0,0,0,0,-1]})"}},
    {"HwmSpeakerAssignCarriesTheRouteArrayOnly", [](auto& p) { p.hwm.PublishSpeakerAssign(kRoutes); },
     {"FpSpeakerAssign", R"({"SpeakerRoutes":[1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})"}},
    {"HwmPeerDocumentUnchanged",
     [](auto& p) { p.hwm.PublishPeerMsgs("FpSpeakerAssign", R"({"MeterNumber":3,"SpeakerAssignmentStr":"Ls","SpeakerAssignment":5})"); },
     {"FpSpeakerAssign", R"({"MeterNumber":3,"SpeakerAssignmentStr":"Ls","SpeakerAssignment":5})"}},
    {"DolbyZoomPairZero", [](auto& p) { p.zoom.PublishDolbyZoomPair(0); }, {"DolbyZoomPair", R"({"Pair":0})"}},
};

// Adds the parameter to the existing fixture, so the table rows and the TEST_F cases share one
// setup.
class RequestRows : public RequestsTest, public testing::WithParamInterface<RequestRow> {};

TEST_P(RequestRows, ByteForByte)
{
    // One call must give one message, since the comparison takes the next one after the warm-up.
    GetParam().call(mP);
    EXPECT_EQ(NextFrames(), GetParam().frames);
}

// Row names become part of the test names, so they must be unique and hold nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RequestRows, testing::ValuesIn(kRequestRows),
                         [](const auto& row) { return std::string(row.param.name); });

// Two calls are made and one message is read. If the oversized id had been sent in any form, it
// would come before the request for 8 and the frame comparison would fail.
TEST_F(RequestsTest, PresetIdsBeyondInt32AreRefusedNotCut)
{
    // The refusal is looked for on the standard error stream, so the logger gets its console
    // before the capture begins.
    Logger::GetInstance()->AttachConsole();
    PresetRecall_s recall{};
    recall.PresetId = 4294967296 + 7; // would be 7 once cut to 32 bits
    const testsupport::CapturedOutput out =
        testsupport::CaptureStdStreams([&] { mP.presetRecall.PublishPresetRecall(&recall); });
    EXPECT_NE(out.err.find("Preset id 4294967303 does not fit the preset recall request; not sent."),
              std::string::npos)
        << out.err;
    recall.PresetId = 8;
    mP.presetRecall.PublishPresetRecall(&recall);
    EXPECT_EQ(NextFrames(), (std::vector<std::string>{"FpPresetRecall", R"({"PresetId":8})"}));
}

// The old passcode from the stored document and the new one from the record are different texts,
// so the test can tell either of them from the rest of the output.
TEST_F(RequestsTest, MenuInfoDebugLineWithholdsThePasscode)
{
    const MenuInfo_s m = Access(1, 0, "8642");
    const testsupport::CapturedOutput out = testsupport::CaptureStdStreams(
        [&] { mP.appSettings.PublishMenuInfo(R"({"Passcode":"1357","Main":{}})", &m); });
    // Withholding applies to the printed line alone: the request itself must still carry the new
    // passcode.
    EXPECT_EQ(NextFrames(),
              (std::vector<std::string>{"TouchdeckInfo",
                                        R"({"Main":{},"FpLocked":true,"FpDisabled":false,"Passcode":"8642"})"}));
    const std::string printed = out.out + out.err;
    // The heading must be there, or the two checks below would pass simply because nothing was
    // printed.
    EXPECT_NE(printed.find("Publishing Pass Code Settings :"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("8642"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("1357"), std::string::npos) << printed;
}

TEST_F(RequestsTest, OneSocketForAllAndItOutlivesAnyRequestObject)
{
    {
        // More objects, one destroyed: no second bind, and the socket stays.
        cJsonPublishSysCommands extra;
        cJpnIpSet another;
        EXPECT_TRUE(cJsonPublishWeb::IsBound());
    }
    // Checked again after the inner objects are destroyed, and followed by a real request, because
    // a socket that reports itself bound could still fail to deliver.
    EXPECT_TRUE(cJsonPublishWeb::IsBound());
    mP.sysCommands.PublishReboot();
    EXPECT_EQ(NextFrames(), (std::vector<std::string>{"FpCommandRequest", R"({"Action":"Reboot"})"}));
}

// Tries to bind through two constructors and one explicit call, then sends two requests. The exact
// comparison of the output shows that the repeated attempts and both requests add no line of their
// own.
TEST(RequestSocket, AFailedBindIsReportedOnceAndRequestsAreDroppedSilently)
{
    SingletonRegistry::ResetAll();
    testsupport::cTestRunRoot root;
    ASSERT_TRUE(root.Ok());
    // The message folder is a plain file: nothing can be bound in it.
    const std::string folder = UnitPath("/run/shm/mq");
    // The folder has to go first, since fopen cannot create a file where a folder stands.
    testsupport::RemoveTree(folder);
    FILE* file = std::fopen(folder.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::string out = testsupport::StdoutOf([] {
        cJsonPublishSysCommands first;
        cJpnIpSet second;
        cJsonPublishWeb::InitSocket();
        first.PublishReboot();
        IpStatusString_s n{};
        second.PublishNetworkSettings(&n);
    });
    EXPECT_EQ(out, "ZUZ ERROR : Error binding publish socket in FrontPanel JsonPublishWeb\n");
    EXPECT_FALSE(cJsonPublishWeb::IsBound());
    // Clears the state left by the failed bind, so that the next test starts from nothing.
    SingletonRegistry::ResetAll();
}

// The counterpart of the failed bind: there requests are dropped without a word, while here the
// socket was bound and then released, and sending reports an error that names the request.
TEST(RequestSocket, RequestsBeforeTheSocketReportTheirSendingFailure)
{
    SingletonRegistry::ResetAll();
    testsupport::cTestRunRoot root;
    ASSERT_TRUE(root.Ok());
    const std::string out = testsupport::StdoutOf([] {
        cJsonPublishSpeakerOptions options; // binds
        cJsonPublishWeb::ReleaseSocket();   // gone again
        ToneControl_s t = InitialToneControl();
        options.PublishSpeakerOptions(&t);
    });
    EXPECT_EQ(out, "ZUZ ERROR : Sending Speaker Options message.\n");
    SingletonRegistry::ResetAll();
}

} // namespace
