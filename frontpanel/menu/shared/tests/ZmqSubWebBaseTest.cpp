/*
 * Checks how cZmqSubWebBase turns the application server's JSON documents into records and
 * signals. Record connects a slot to each signal under test, and each slot writes the fields of
 * interest as one line of text into the exchange's event list. Most cases are rows of a table, run
 * by one parameterised test that compares both the events and the printed output. The separate
 * tests cover what a row cannot: state kept from one message to the next, a generated page list
 * and a message without a body.
 */
#include "ZmqSubWebBase.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "Singleton.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

std::string Flag(int v)
{
    return v ? "1" : "0";
}

// The application server's preset document: clusters and meters for the
// slots, and the recall part.
std::string Preset(const std::string& recall)
{
    // The recall argument is a run of JSON members without outer braces or a leading comma. The
    // cluster covers meters 1 and 2, which end up in slots 0 and 1, so slot 2 lies outside it.
    return R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"Name":"Main","MuteOnPresetRecall":false}],)"
           R"("PhasePairs":5,"OriginFromFp":false,"MeterSet":{"1":{"Speaker":"Left"},"2":{"Speaker":"Right"}},)" +
           recall + "}";
}

class WebBaseTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kAppServer));
        mSub.SetupAndRun(mqnames::kAppServer);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        // Has to come before Settle: the marker shows up only as the text the hardware info slot
        // writes.
        Record();
        ASSERT_TRUE(mExchange.Settle());
    }
    // Singletons outlive the fixture object, so they are reset after each test to keep its state
    // out of the next one.
    void TearDown() override { SingletonRegistry::ResetAll(); }

    void Note(const std::string& event) { mExchange.events.push_back(event); }

    void Record()
    {
        // The slots copy what they need into text straight away, so no test holds on to a record
        // pointer after the signal.
        auto* s = &mSub;
        // Takes one field from each of three slots. For the Preset document this gives "Main" from
        // slot 0, "Right" from slot 1 (meter 2) and mute 1 from slot 2, which has no cluster; the
        // cluster's own mute flag is false.
        QObject::connect(s, &cZmqSubWebBase::sigNewChanConfig, s, [this](uint8_t n, DisplaySlotConfig_t* chans, bool fp) {
            Note("chan:" + std::to_string(n) + ":" + chans[0].ClusterName + ":" + chans[1].ChanRoute + ":" +
                 Flag(chans[2].MuteOnRecall) + ":" + Flag(fp));
        });
        QObject::connect(s, &cZmqSubWebBase::sigNewPhase, s, [this](int p) { Note("phase:" + std::to_string(p)); });
        // A recall gives either this event or the source one. With SourceSelect true the name is
        // reported as "source:", followed by "params:" only if the document has
        // SourceSelectParams.
        QObject::connect(s, &cZmqSubWebBase::sigWebRecalledPreset, s,
                         [this](const PresetRecall_s* r) { Note(std::string("preset:") + r->Group + "/" + r->Preset); });
        QObject::connect(s, &cZmqSubWebBase::sigSourceSelected, s,
                         [this](const PresetRecall_s* r) { Note(std::string("source:") + r->Preset); });
        QObject::connect(s, &cZmqSubWebBase::sigSouceSelectParams, s, [this](const SourceSelectParam_s* p) {
            Note(std::string("params:") + p->InputType + ":" + std::to_string(p->InputNo));
        });
        // Shows the limits applied to speaker options: treble 20 arrives as 12, bass -30 as -12
        // and delay 500 as 170. AlwaysOn follows SpeakerOn and is 1 when that key is missing. A
        // mute text of 40 characters is cut to 30.
        QObject::connect(s, &cZmqSubWebBase::sigNewToneInfoData, s, [this](ToneControl_s* t) {
            Note("tone:" + std::to_string(t->TrebleDb) + ":" + std::to_string(t->BassDb) + ":" +
                 std::to_string(t->DelayMs) + ":" + std::to_string(t->VolumeReference) + ":" +
                 std::to_string(t->AlwaysOn) + ":" + Flag(t->LowCutOn) + ":" + Flag(t->Save) + ":" + t->SpeakerMute);
        });
        // The texts arrive as numbers: "AlwaysMute" on DB25 is 2 and "Prefade" on XLR is 0. Both
        // keys are needed, and a document from the panel gives no event.
        QObject::connect(s, &cZmqSubWebBase::sigNewOutputConfig, s, [this](OutputConfig_s* c) {
            Note("output:" + std::to_string(c->DB25Mode) + ":" + std::to_string(c->XLRMode));
        });
        QObject::connect(s, &cZmqSubWebBase::sigNewAnalogReference, s, [this](AnalogReference_s* r) {
            Note("analog:" + std::to_string(r->Analog) + ":" + std::to_string(r->Digital));
        });
        QObject::connect(s, &cZmqSubWebBase::sigNewAppSettings, s, [this](AppSettings_s* a) {
            Note("app:" + Flag(a->MenuOnVideo) + ":" + Flag(a->EnableLogUSB));
        });
        QObject::connect(s, &cZmqSubWebBase::sigNewHardwareInfo, s, [this](const HardwareInfo_s* h) {
            Note(std::string("hw:") + h->SerialNumber + ":" + std::to_string(h->BootId));
        });
        QObject::connect(s, &cZmqSubWebBase::sigNewPresetCollection, s, [this](const NamedList_s* root) {
            Note("presets:" + std::to_string(root->Children->size()));
        });
        // Reads the first child, so the list must have one. The preset collection row expects an
        // entry named "Empty" here.
        QObject::connect(s, &cZmqSubWebBase::sigNewFavPresetCollection, s, [this](const NamedList_s* root) {
            Note(std::string("favorites:") + (*root->Children)[0].Name);
        });
        QObject::connect(s, &cZmqSubWebBase::sigDolbyDecoderSettings, s,
                         [this](DolbyDecoderSettings_s* d) { Note(std::string("dolby:") + d->SpeakerConfig); });
        QObject::connect(s, &cZmqSubWebBase::sigMeterScaleInfo, s, [this](ScaleInfo_t* sc) {
            Note(std::string("scale:") + sc->Scale + ":" + sc->Float + ":" + sc->Bar + ":" +
                 std::to_string(sc->RedBouandry));
        });
        // Unit settings are emitted even when they come from the panel, unlike speaker options and
        // output configuration. Brightness 4294967295 saturates to 2147483647 rather than wrapping
        // to -1, and "YCbCr444-and-more" is cut to its first 11 characters.
        QObject::connect(s, &cZmqSubWebBase::sigUnitSettings, s, [this](UnitSettings_s* u, uint page) {
            Note("unit:" + std::to_string(page) + ":" + std::to_string(u->Brightness) + ":" +
                 std::to_string(u->RotarySourceSelect) + ":" + Flag(u->EightMetersMode) + ":" + Flag(u->HdmiDisplay) +
                 ":" + u->PixelFormat + ":" + Flag(u->OriginFromFp) + ":" + Flag(u->Save));
        });
        // The three flags are printed without separators, so "menu:111:1234:1,Network Settings=L"
        // means all three set, passcode 1234 and one locked page. Only the first Count entries of
        // Pages are read.
        QObject::connect(s, &cZmqSubWebBase::sigMenuInfo, s, [this](const MenuInfo_s* m) {
            std::string pages;
            for (int i = 0; i < m->Count; ++i)
                pages += std::string(",") + m->Pages[i].Name + (m->Pages[i].isLocked ? "=L" : "=-");
            Note("menu:" + Flag(m->FpLocked) + Flag(m->FpDisabled) + Flag(m->AlwaysAsk) + ":" + m->Passcode + ":" +
                 std::to_string(m->Count) + pages);
        });
        // Carries the document as it was received: passcode "12345" is still whole here, while the
        // record holds "1234".
        QObject::connect(s, &cZmqSubWebBase::sigMenuMainJsonObj, s,
                         [this](const char* text) { Note(std::string("menutext:") + text); });
    }

    std::vector<std::string> Exchange(const std::string& topic, const std::string& body, std::string* out = nullptr)
    {
        std::vector<std::string> events;
        const std::string printed = testsupport::StdoutOf([&] { events = mExchange.Exchange({topic, body}); });
        if (out != nullptr)
            *out = printed;
        return events;
    }

    fptest::cFpFakePublisher mPub;
    // The marker has no BootId and so reads as 0. Handling it must print nothing, because the rows
    // compare the captured output exactly. No test may use the serial number MARK.
    fptest::cMarkedExchange mExchange{mPub,
                                      {"AppHwInformation", R"({"HwInformation":{"0":{"SerialNumber":"MARK"}}})"},
                                      "hw:MARK:0",
                                      Ms(cZmqSubWebBase::kPollMs)};
    cZmqSubWebBase mSub;
};

struct WebBaseRow
{
    const char* name;
    const char* topic;
    std::string body;
    std::vector<std::string> events;
    // A row that leaves this out demands silence: any text on stdout fails it.
    std::string out = "";
};

// Each row is name, topic, body, expected events in order, and expected output. An empty event
// list means the message was dropped or refused, and the output tells whether that was reported.
// The table has to stay above the instantiation, since both are set up at program start in the
// order they are written.
const WebBaseRow kWebBaseRows[] = {
    {"PresetRecallGivesSlotsPhaseAndThePreset", "AppPresetConfiguration",
     Preset(R"("SourceSelect":false,"Name":{"Group":"News","Preset":"Studio A"})"),
     {"chan:16:Main:Right:1:0", "phase:5", "preset:News/Studio A"}},
    {"SourceRecallNeverGivesAPresetRecall", "AppPresetConfiguration",
     Preset(R"("SourceSelect":true,"Name":{"Preset":"SDI 1"},"SourceSelectParams":{"InputType":"SDI","InputNo":1})"),
     {"chan:16:Main:Right:1:0", "phase:5", "source:SDI 1", "params:SDI:1"}},
    {"SourceRecallWithoutParameters", "AppPresetConfiguration",
     Preset(R"("SourceSelect":true,"Name":{"Preset":"SDI 2"})"),
     {"chan:16:Main:Right:1:0", "phase:5", "source:SDI 2"},
     "ZUZ ERROR : There is no Source Select Params Object for Parsing. \n"},
    {"RepublishedPresetWithoutNameGivesNothing", "AppPresetConfiguration", R"({"Repub":true})", {},
     "ZUZ ERROR : There is no Name Object for Parsing. \n"},
    {"SpeakerOptionsToTheToneRecord", "AppSpeakerOptions",
     R"({"DelayMs":500,"TrebleDb":20,"BassDb":-30,"VolumeReference":7,"SpeakerOn":false,"LowCutOn":true,)"
     R"("OriginFromFp":false,"SpeakerMute":"Never Mute"})",
     {"tone:12:-12:170:7:0:1:0:Never Mute"}},
    {"SpeakerOptionsFromThePanelAreNotEmitted", "AppSpeakerOptions",
     R"({"DelayMs":1,"TrebleDb":0,"BassDb":0,"LowCutOn":true,"OriginFromFp":true,"SpeakerMute":"Never Mute"})", {}},
    {"IncompleteSpeakerOptionsArePrintedAndStillEmitted", "AppSpeakerOptions", R"({"TrebleDb":3})",
     {"tone:3:0:0:0:1:0:0:Mute with Headphone Insertion"},
     "ZEV_ERROR : Speaker Options Could not be parsed Properly. {\"TrebleDb\":3}\n"},
    {"LongMuteTextIsCutToItsField", "AppSpeakerOptions",
     R"({"DelayMs":0,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":")" +
         std::string(40, 'm') + "\"}",
     {"tone:0:0:0:0:1:0:0:" + std::string(30, 'm')}},
    {"OutputConfiguration", "AppAudioOutputConfiguration", R"({"DB25":"AlwaysMute","XLR":"Prefade","OriginFromFp":false})",
     {"output:2:0"}},
    {"OutputConfigurationFromThePanel", "AppAudioOutputConfiguration",
     R"({"DB25":"AlwaysMute","XLR":"Prefade","OriginFromFp":true})", {}},
    {"OutputConfigurationIncomplete", "AppAudioOutputConfiguration", R"({"DB25":"AlwaysMute"})", {}},
    {"AnalogReference", "AppAnalogReference", R"({"ReferenceLevel":{"Analog":10,"Digital":-20}})", {"analog:10:-20"}},
    {"AnalogReferenceWithoutAnalog", "AppAnalogReference", R"({"ReferenceLevel":{"Digital":-20}})", {}},
    {"AppSettings", "AppSettings", R"({"MenuOnVideo":true,"EnableLogUSB":false,"OriginFromFp":false})", {"app:1:0"}},
    {"HardwareInformation", "AppHwInformation", R"({"HwInformation":{"0":{"SerialNumber":"42","BootId":3}}})",
     {"hw:42:3"}},
    {"HardwareInformationWithoutMainBoard", "AppHwInformation", R"({"HwInformation":{}})", {},
     "No Main board Info.\n"},
    {"PresetCollection", "AppAvailableGroups",
     R"({"Groups":[{"Id":1,"Name":"G","Presets":[{"Name":"P","Id":3,"Favorite":1}]}]})",
     {"presets:1", "favorites:Empty"}},
    {"DolbyDecoderSettings", "AppDolbyDecoderSettings",
     R"({"DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo","VisualiserView":"Front View",)"
     R"("AtmosDecode":true,"SurroundMix":true},"DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.25,)"
     R"("CompressionBoost":3},"ED2Config":{"AudioPresentation":2},"LoudnessConfig":{"Preset":"EBU",)"
     R"("SpeechThreshold":15,"DialogueIntelligence":false},"IsDecModulePresent":true,"DecModuleStatus":"Running"})",
     {"dolby:5.1"}},
    {"DolbyDecoderSettingsRefused", "AppDolbyDecoderSettings", R"({"DecoderConfig":{}})", {},
     "ZEV_ERROR : Dolby Decoder Settings Parser Returned Error.\n"},
    {"MeterScale", "AppMeterScalesSelect",
     R"({"Scale":"EBU","Ballistics":{"Float":"PPM","Bar":"VU"},"RedBouandry":-9,"YellowBouandry":-18,"OriginFromFp":false})",
     {"scale:EBU:PPM:VU:-9"}},
    {"UnitSettingsAlwaysWithPage999", "AppUnitSettings",
     R"({"Brightness":80,"RotarySourceSelect":2,"8MetersMode":true,"OriginFromFp":true,)"
     R"("HDMISettings":{"HdmiDisplay":true,"PixelFormat":"YCbCr444-and-more"}})",
     {"unit:999:80:2:1:1:YCbCr444-an:1:0"}},
    {"UnitSettingsSaturateInsteadOfWrapping", "AppUnitSettings", R"({"Brightness":4294967295})",
     {"unit:999:2147483647:0:0:0:RGB:0:0"}},
    {"MenuInformation", "AppMenuInfo",
     R"({"FpLocked":true,"Passcode":"12345","Main":{"Pages":[{"Name":"Network Settings","isLocked":true}]}})",
     {"menu:111:1234:1,Network Settings=L",
      R"(menutext:{"FpLocked":true,"Passcode":"12345","Main":{"Pages":[{"Name":"Network Settings","isLocked":true}]}})"}},
    {"MenuInformationThatIsNotJson", "AppMenuInfo", "{", {}},
    {"DroppedTopics", "AppSoloMute", "{}", {}},
    {"DolbyZoomPairHasNoHandler", "AppDolbyZoomPair", R"({"Pair":1})", {},
     "ZUZ ERROR : JsonParseWebBase received an unhandled topic: AppDolbyZoomPair\n"},
    {"PrefixMatchIsNotATopic", "AppMenuInfoX", "{}", {},
     "ZUZ ERROR : JsonParseWebBase received an unhandled topic: AppMenuInfoX\n"},
};

// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// WebBaseRow. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const WebBaseRow& row, std::ostream* os)
{
    *os << row.name;
}

class WebBaseRows : public WebBaseTest, public testing::WithParamInterface<WebBaseRow> {};

TEST_P(WebBaseRows, DocumentToRecord)
{
    const WebBaseRow& row = GetParam();
    std::string out = "";
    // This call fills out, so it has to come before the output is compared.
    EXPECT_EQ(Exchange(row.topic, row.body, &out), row.events);
    EXPECT_EQ(out, row.out);
}

// The row name becomes the end of the test name, as in
// Table/WebBaseRows.DocumentToRecord/AppSettings. It must therefore be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, WebBaseRows, testing::ValuesIn(kWebBaseRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The three messages go to one subscriber and build on each other, so their order matters. The
// second has no pages and shows those of the first; the third has no passcode and shows the "9" of
// the second. front() picks the "menu:" event, which comes before "menutext:".
TEST_F(WebBaseTest, MenuInformationStartsFromTheSettingsAndKeepsPages)
{
    // No "Passcode", no "FpDisabled": the reader's starting values apply
    // (the passcode from the settings file, written with its default).
    EXPECT_EQ(Exchange("AppMenuInfo", R"({"FpLocked":true,"Main":{"Pages":[{"Name":"Unit Settings","isLocked":true}]}})")
                  .front(),
              "menu:111:4826:1,Unit Settings=L");
    // Without "Main" the pages of the previous message are passed on.
    EXPECT_EQ(Exchange("AppMenuInfo", R"({"FpLocked":false,"Passcode":"9"})").front(), "menu:011:9:1,Unit Settings=L");
    // An empty page array gives Count 0.
    EXPECT_EQ(Exchange("AppMenuInfo", R"({"Main":{"Pages":[]}})").front(), "menu:011:9:0");
}

TEST_F(WebBaseTest, MoreThanFiftyPagesEmitNothing)
{
    // 51 is the first count over the limit. Neither the record nor the raw text is emitted then,
    // so the event list is empty.
    std::string pages;
    for (int i = 0; i < 51; ++i)
        pages += std::string(i ? "," : "") + R"({"Name":"P","isLocked":true})";
    std::string out = "";
    EXPECT_TRUE(Exchange("AppMenuInfo", R"({"Passcode":"7777","Main":{"Pages":[)" + pages + "]}}", &out).empty());
    EXPECT_EQ(out, "ZEV_ERROR : Total Number of Pages Exceed for Menu Info. 51\n");
}

TEST_F(WebBaseTest, AMessageWithoutDocumentIsReported)
{
    std::vector<std::string> events;
    // Goes past the fixture's own Exchange, which always sends a body, to publish the topic as the
    // only frame. The missing body is printed as "(null)".
    const std::string out = testsupport::StdoutOf([&] { events = mExchange.Exchange({"AppMenuInfo"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Web message contains a null element (topic: AppMenuInfo, Message: (null)).\n");
}

} // namespace
