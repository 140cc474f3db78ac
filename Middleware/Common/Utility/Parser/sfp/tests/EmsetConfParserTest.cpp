// SFP IP-flow configuration ("EmsetConfig") and its two lookups.

#include "JsonParseEmsetInfo.h"

#include "JsonHelpers.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::Stdout;

using settingstest::Doc;

namespace {

// The filter flags mix true and false, so a flag read into the wrong field can show up in the
// checks.
const char* kVideoFlow = R"({"EnableFlow":true,"Flow":"Video","SenderType":"Narrow",
    "VideoFormat":"1080i50","NumberOfSDIChannels":16,
    "NetworkSettings":{"EnableIGMP":true,"SourceIP":"10.0.0.1","SourcePort":5000,
      "IGMPSrcIP":"10.0.0.2","DestinationIP":"239.1.1.1","DestinationPort":5004,"VLANTag":100},
    "Filter":{"VLAN":true,"DSTMac":false,"DSTPort":true,"DSTIP":true,"SrcPort":false,"SrcIP":true}})";

// This flow is disabled and has neither NetworkSettings nor Filter, yet it must parse and be found
// by its kind.
const char* kAudioFlow = R"({"EnableFlow":false,"Flow":"Audio 1","AudioPacketTime":125,
    "AudioFormat":"PCM"})";

const char* kReference = R"({"VideoLines":2,"VideoPixels":10,"uSecondUnits":33,
    "OffsetMode":"Video lines"})";

// The time stamp 5000000000 does not fit in 32 bits. SfpCageNo is 2 while the first test sends it
// in an entry with Cage 1, which shows that the two numbers are stored apart.
const char* kPtp = R"({"PTPMode":"Multicast","PTPMaster":"Manual","GMID":"00-11-22-33-44-55-66-77",
    "DomainNumber":127,"DSCP":46,"VlanID":10,"SfpCageNo":2,"Count":4,"RequestTS":5000000000})";

// The signals text is inserted as it stands and must be valid JSON by itself. Entry(0, 1, "{}")
// gives {"Slot":0,"Cage":1,"DisplayName":"SFP 1","Signals":{}}, and passing "[]" produces Signals
// of the wrong type.
std::string Entry(int slot, int cage, const std::string& signals)
{
    return "{\"Slot\":" + std::to_string(slot) + ",\"Cage\":" + std::to_string(cage) +
           ",\"DisplayName\":\"SFP " + std::to_string(cage) + "\",\"Signals\":" + signals + "}";
}

// The caller passes the whole Primary array including its brackets. Reference and PTP are always
// complete here, so the flows alone decide whether the signals are valid.
std::string Signals(const std::string& flows = std::string("[") + kVideoFlow + "," + kAudioFlow + "]")
{
    return std::string(R"({"Flows":{"Primary":)") + flows + R"(},"Reference":)" + kReference +
           R"(,"PTP":)" + kPtp + "}";
}

// Stdout returns the captured output, so the parse result has to leave the lambda through ok.
// Capturing also keeps anything the parser prints out of the test log.
bool Parse(cEmsetConfParser& conf, const std::string& text)
{
    auto doc = Doc(text);
    bool ok = false;
    Stdout([&] { ok = conf.ParseEmsetConf(doc); });
    return ok;
}

// Follows one complete entry from the JSON text to each getter, then checks lookups that must find
// nothing.
TEST(EmsetConfParser, ValidEntryFillsEveryField)
{
    cEmsetConfParser conf;
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals()) + "]"));
    ASSERT_TRUE(conf.IsValidConf());
    const cEmsetInfo* info = conf.GetEmsetInfoForSFP(0, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsValidConf());
    EXPECT_STREQ(info->GetDisplayName(), "SFP 1");
    EXPECT_EQ(info->GetVideoLines(), 2u);
    EXPECT_EQ(info->GetVideoPixels(), 10u);
    EXPECT_EQ(info->GetuSecondUnits(), 33u);
    EXPECT_STREQ(info->GetOffsetMode(), "Video lines");
    EXPECT_STREQ(info->GetPTPMode(), "Multicast");
    EXPECT_STREQ(info->GetPTPMaster(), "Manual");
    EXPECT_STREQ(info->GetGMID(), "00-11-22-33-44-55-66-77");
    EXPECT_EQ(info->GetDomainNumber(), 127);
    EXPECT_EQ(info->GetDSCP(), 46);
    EXPECT_EQ(info->GetVlanID(), 10);
    // This comes from the PTP object, not from the entry's Cage, which is 1.
    EXPECT_EQ(info->GetSfpCageNo(), 2);
    EXPECT_EQ(info->GetCount(), 4);
    EXPECT_EQ(info->GetRequestTS(), 5000000000u);

    const cEmsetPrimaryFlow* video = info->GetPrimaryFlow(EmsetFlow_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->GetEnableFlow());
    EXPECT_STREQ(video->GetFlow(), "Video");
    EXPECT_STREQ(video->GetSenderType(), "Narrow");
    EXPECT_STREQ(video->GetVideoFormat(), "1080i50");
    EXPECT_EQ(video->GetNumberOfSDIChannels(), 16u);
    EXPECT_TRUE(video->GetEnableIGMP());
    EXPECT_STREQ(video->GetSourceIP(), "10.0.0.1");
    EXPECT_EQ(video->GetSourcePort(), 5000u);
    EXPECT_STREQ(video->GetIGMPSrcIP(), "10.0.0.2");
    EXPECT_STREQ(video->GetDestinationIP(), "239.1.1.1");
    EXPECT_EQ(video->GetDestinationPort(), 5004u);
    EXPECT_EQ(video->GetVLANTag(), 100u);
    EXPECT_TRUE(video->GetVLAN());
    EXPECT_FALSE(video->GetDSTMac());
    EXPECT_TRUE(video->GetDSTPort());
    EXPECT_TRUE(video->GetDSTIP());
    EXPECT_FALSE(video->GetSrcPort());
    EXPECT_TRUE(video->GetSrcIP());

    // The lookup compares the kind only, so a flow with EnableFlow false is returned as well.
    const cEmsetPrimaryFlow* audio = info->GetPrimaryFlow(EmsetFlow_AUDIO_1);
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->GetEnableFlow());
    EXPECT_EQ(audio->GetAudioPacketTime(), 125u);
    EXPECT_STREQ(audio->GetAudioFormat(), "PCM");
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_AUDIO_2), nullptr);
    // EmsetFlow_MAX is the first value past the real kinds. The range check in GetPrimaryFlow
    // turns it away before any flow is compared.
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_MAX), nullptr);
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_UNKNOWN), nullptr);
    // Slot and cage must both match: the only entry has slot 0 and cage 1, and each of these two
    // lookups differs from it in one number.
    EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 2), nullptr);
    EXPECT_EQ(conf.GetEmsetInfoForSFP(1, 1), nullptr);
}

// Separates three results. The parse succeeds in each case because the root is an array, the
// record is valid only under the conditions of ParseSignals, and the lookup returns only a valid
// record.
TEST(EmsetConfParser, ValidityOfEntries)
{
    struct Case
    {
        const char* name;
        std::string signals;
        // Expected both for the record's own flag and for whether the lookup finds the record.
        bool recordValid;
    } cases[] = {
        {"complete", Signals(), true},
        {"no PTP", std::string(R"({"Flows":{"Primary":[)") + kVideoFlow + R"(]},"Reference":{}})", false},
        {"PTP not an object", std::string(R"({"Flows":{"Primary":[)") + kVideoFlow +
                                  R"(]},"Reference":{},"PTP":[]})", false},
        {"no Reference", std::string(R"({"Flows":{"Primary":[)") + kVideoFlow + R"(]},"PTP":{}})", false},
        {"no flows", R"({"Flows":{"Primary":[]},"Reference":{},"PTP":{}})", false},
        {"only non-object flows", R"({"Flows":{"Primary":[1,"x"]},"Reference":{},"PTP":{}})", false},
        {"Primary not an array", R"({"Flows":{"Primary":{}},"Reference":{},"PTP":{}})", false},
        {"one object flow among others", R"({"Flows":{"Primary":[1,{}]},"Reference":{},"PTP":{}})", true},
        {"signals not an object", "[]", false},
    };
    for (const auto& c : cases) {
        // A new parser for each case keeps a record that one case made valid from affecting the
        // next.
        cEmsetConfParser conf;
        EXPECT_TRUE(Parse(conf, "[" + Entry(0, 1, c.signals) + "]")) << c.name;
        // Any entry with "Signals" makes the configuration valid.
        EXPECT_TRUE(conf.IsValidConf()) << c.name;
        EXPECT_EQ(conf.GetEmsets()[0].IsValidConf(), c.recordValid) << c.name;
        EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 1) != nullptr, c.recordValid) << c.name;
    }
}

// An entry without Signals still delivers its slot, cage and display name, and neither it nor an
// element that is not an object fails the parse.
TEST(EmsetConfParser, EntriesWithoutSignalsAndNotObjects)
{
    cEmsetConfParser conf;
    EXPECT_TRUE(Parse(conf, R"([{"Slot":0,"Cage":1},5,{"Slot":0,"Cage":3,"DisplayName":"x"}])"));
    EXPECT_FALSE(conf.IsValidConf());
    EXPECT_EQ(conf.GetEmsets()[0].GetCage(), 1u);
    // Records follow the array index. The 5 at index 1 is passed over without moving later entries
    // up, so cage 3 is in record 2.
    EXPECT_EQ(conf.GetEmsets()[2].GetCage(), 3u);
    EXPECT_STREQ(conf.GetEmsets()[2].GetDisplayName(), "x");
    // An empty array still has the right type, so the parse succeeds, but there is no entry to
    // make the configuration valid.
    EXPECT_TRUE(Parse(conf, "[]"));
    EXPECT_FALSE(conf.IsValidConf());
}

TEST(EmsetConfParser, NotAnArrayResetsAndFails)
{
    cEmsetConfParser conf;
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals()) + "]"));
    // The text {"a":1} is well-formed JSON, so only the type of the root can cause the failure.
    EXPECT_FALSE(Parse(conf, "{" + std::string("\"a\":1") + "}"));
    EXPECT_FALSE(conf.IsValidConf());
    // The record's own flag is still true, as checked below. The lookup must therefore also
    // respect the validity of the whole configuration.
    EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 1), nullptr);
    // The record keeps slot, cage and validity, with reset signals.
    const cEmsetInfo& rec = conf.GetEmsets()[0];
    EXPECT_TRUE(rec.IsValidConf());
    EXPECT_EQ(rec.GetCage(), 1u);
    EXPECT_EQ(rec.GetPrimaryFlow(EmsetFlow_VIDEO), nullptr);
    // The -1 and the empty GMID are what ResetSfpPTPSettings leaves behind; the first parse had
    // stored 4 and a full GMID.
    EXPECT_EQ(rec.GetCount(), -1);
    EXPECT_STREQ(rec.GetGMID(), "");
}

TEST(EmsetConfParser, OnlyTheFirstFourEntriesAndTheFirstMatchCount)
{
    cEmsetConfParser conf;
    // Four entries with empty Signals take up the four records. The fifth is the only complete
    // one, so finding it would mean the limit was not kept.
    std::string text = "[" + Entry(0, 1, "{}") + "," + Entry(0, 2, "{}") + "," + Entry(0, 3, "{}") +
                       "," + Entry(0, 4, "{}") + "," + Entry(0, 5, Signals()) + "]";
    EXPECT_TRUE(Parse(conf, text));
    EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 5), nullptr);
    // The fifth entry must not have replaced an earlier record either.
    for (const cEmsetInfo& info : conf.GetEmsets())
        EXPECT_NE(info.GetCage(), 5u);

    // Both entries have slot 0 and cage 2, but the first carries only a video flow and the second
    // only an audio flow. The kind of flow found therefore tells which entry was matched.
    std::string twice = "[" + Entry(0, 2, Signals(std::string("[") + kVideoFlow + "]")) + "," +
                        Entry(0, 2, Signals(std::string("[") + kAudioFlow + "]")) + "]";
    EXPECT_TRUE(Parse(conf, twice));
    const cEmsetInfo* info = conf.GetEmsetInfoForSFP(0, 2);
    ASSERT_NE(info, nullptr);
    // The lookup returns a pointer into the parser's own records, not a copy, so a later parse
    // changes what it points to.
    EXPECT_EQ(info, &conf.GetEmsets()[0]);
    EXPECT_NE(info->GetPrimaryFlow(EmsetFlow_VIDEO), nullptr);
}

TEST(EmsetConfParser, FlowKindsComeFromExactNamesAndPositionsFillFlows)
{
    cEmsetConfParser conf;
    // Eight elements compete for six slots: a name in the wrong case, Audio 2 twice, an object
    // without a name, and two valid names in places seven and eight.
    std::string flows = R"([{"Flow":"audio 1"},{"Flow":"Audio 2","AudioFormat":"first"},
        {"Flow":"Audio 2","AudioFormat":"second"},{"Flow":"Ancillary"},{},{"Flow":"Audio 4"},
        {"Flow":"Video"},{"Flow":"Audio 3"}])";
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals(flows)) + "]"));
    const cEmsetInfo* info = conf.GetEmsetInfoForSFP(0, 1);
    ASSERT_NE(info, nullptr);
    // The lower-case "audio 1" names no kind, so the comparison is case-sensitive.
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_AUDIO_1), nullptr);
    ASSERT_NE(info->GetPrimaryFlow(EmsetFlow_AUDIO_2), nullptr);
    // GetPrimaryFlow scans from slot 0 upwards and stops at slot 1; the second Audio 2 in slot 2
    // is never reached.
    EXPECT_STREQ(info->GetPrimaryFlow(EmsetFlow_AUDIO_2)->GetAudioFormat(), "first");
    EXPECT_NE(info->GetPrimaryFlow(EmsetFlow_ANCILLARY), nullptr);
    EXPECT_NE(info->GetPrimaryFlow(EmsetFlow_AUDIO_4), nullptr);
    // Elements beyond the sixth are ignored.
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_VIDEO), nullptr);
    EXPECT_EQ(info->GetPrimaryFlow(EmsetFlow_AUDIO_3), nullptr);
    // An unknown name costs the flow only its kind. The element still takes up its slot and keeps
    // the text as sent.
    EXPECT_EQ(info->GetFlows()[0].GetFlowType(), EmsetFlow_UNKNOWN);
    EXPECT_STREQ(info->GetFlows()[0].GetFlow(), "audio 1");
}

TEST(EmsetConfParser, NumbersOutsideTheirTypesAreSkipped)
{
    cEmsetConfParser conf;
    // Each number misses its type in its own way. RapidJSON reads 125.0 and 1e2 as doubles
    // although they are whole, -1 is below the unsigned range, 4294967296 is one above the largest
    // uint32_t, and "5004" is a string.
    std::string flows = R"([{"Flow":"Audio 1","AudioPacketTime":125.0,"NumberOfSDIChannels":-1,
        "NetworkSettings":{"SourcePort":4294967296,"DestinationPort":"5004","VLANTag":1e2},
        "Filter":{"VLAN":true,"DSTMac":1}}])";
    // The entry is written out by hand because Entry can produce only int numbers and a quoted
    // name, not 1.0 or a numeric DisplayName.
    std::string entry = R"({"Slot":-1,"Cage":1.0,"DisplayName":7,"Signals":)" + Signals(flows) + "}";
    ASSERT_TRUE(Parse(conf, "[" + entry + "]"));
    // The record is read by index because its slot and cage were not taken over from the entry.
    const cEmsetInfo& rec = conf.GetEmsets()[0];
    EXPECT_EQ(rec.GetSlot(), 0u);
    EXPECT_EQ(rec.GetCage(), 0u);
    EXPECT_STREQ(rec.GetDisplayName(), "");
    const cEmsetPrimaryFlow* audio = rec.GetPrimaryFlow(EmsetFlow_AUDIO_1);
    ASSERT_NE(audio, nullptr);
    // A skipped value leaves the 0 of the reset state and does not fail the flow.
    EXPECT_EQ(audio->GetAudioPacketTime(), 0u);
    EXPECT_EQ(audio->GetNumberOfSDIChannels(), 0u);
    EXPECT_EQ(audio->GetSourcePort(), 0u);
    EXPECT_EQ(audio->GetDestinationPort(), 0u);
    EXPECT_EQ(audio->GetVLANTag(), 0u);
    // VLAN is taken although its neighbour DSTMac is 1, which is a number and not a JSON bool.
    // Each key is judged by itself.
    EXPECT_TRUE(audio->GetVLAN());
    EXPECT_FALSE(audio->GetDSTMac());
}

// The first parse turns on DSTPort, DSTIP, SrcIP and EnableIGMP and sets the sender type to
// "Narrow". The second sends only VLAN, so any of the others still set would be a leftover.
TEST(EmsetConfParser, FilterFlagsDoNotSurviveTheNextPreset)
{
    cEmsetConfParser conf;
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals()) + "]"));
    std::string flows = R"([{"Flow":"Video","Filter":{"VLAN":true}}])";
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals(flows)) + "]"));
    const cEmsetPrimaryFlow* video = conf.GetEmsetInfoForSFP(0, 1)->GetPrimaryFlow(EmsetFlow_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->GetVLAN());
    EXPECT_FALSE(video->GetDSTPort());
    EXPECT_FALSE(video->GetDSTIP());
    EXPECT_FALSE(video->GetSrcIP());
    EXPECT_FALSE(video->GetEnableIGMP());
    EXPECT_STREQ(video->GetSenderType(), "");
}

// The second array fills records 0 and 1 only. Record 2 keeps its cage and its validity, so cage 3
// is still found, but its signals are back to the reset state.
TEST(EmsetConfParser, FewerEntriesLeaveEarlierRecordsWithResetSignals)
{
    cEmsetConfParser conf;
    std::string four = "[" + Entry(0, 1, Signals()) + "," + Entry(0, 2, Signals()) + "," +
                       Entry(0, 3, Signals()) + "," + Entry(0, 4, Signals()) + "]";
    ASSERT_TRUE(Parse(conf, four));
    ASSERT_TRUE(Parse(conf, "[" + Entry(0, 1, Signals()) + "," + Entry(0, 2, Signals()) + "]"));
    const cEmsetInfo* third = conf.GetEmsetInfoForSFP(0, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetCage(), 3u);
    // Checking all six kinds catches a leftover in any slot, since a flow that kept its kind would
    // be returned here.
    for (int k = EmsetFlow_VIDEO; k < EmsetFlow_MAX; ++k)
        EXPECT_EQ(third->GetPrimaryFlow(static_cast<EmsetFlow_e>(k)), nullptr);
    EXPECT_EQ(third->GetVideoLines(), 0u);
    EXPECT_EQ(third->GetCount(), -1);
}

// The four digits stand for IsInt, IsUint, IsInt64 and a constant 0. The value -5 fits both signed
// types and prints 1 0 1 0, -5000000000 needs 64 bits and prints 0 0 1 0, while 1.5 and "7" are
// not integers and print only zeros.
TEST(EmsetConfParser, RequestTimeStampDiagnostic)
{
    struct Case
    {
        const char* value;
        const char* line;
    } cases[] = {
        {"-5", "\n::IsInt 1 0 1 0\n"},
        {"1.5", "\n::IsInt 0 0 0 0\n"},
        {"\"7\"", "\n::IsInt 0 0 0 0\n"},
        {"-5000000000", "\n::IsInt 0 0 1 0\n"},
    };
    for (const auto& c : cases) {
        cEmsetSfpPTPSettings ptp;
        auto doc = Doc(std::string(R"({"RequestTS":)") + c.value + R"(,"Count":3})");
        bool ok = false;
        std::string out = Stdout([&] { ok = ptp.ParseSfpPTPSettings(doc); });
        EXPECT_TRUE(ok) << c.value;
        // Comparing the whole output also shows that the line is printed once and nothing else is
        // written.
        EXPECT_EQ(out, c.line) << c.value;
        EXPECT_EQ(ptp.GetRequestTS(), 0u);
        // The bad time stamp must not keep the other keys from being stored.
        EXPECT_EQ(ptp.GetCount(), 3);
    }
}

// The index k serves as both array position and enum value, so this test fixes the six kinds at 0
// to 5 in this order. Reordering the enum or renaming a flow breaks it.
TEST(EmsetConfParser, FlowNameConversionsBothWays)
{
    const char* names[] = {"Video", "Audio 1", "Audio 2", "Audio 3", "Audio 4", "Ancillary"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(cEmsetPrimaryFlow::ConvertFlowStrToType(names[k]), k);
        EXPECT_STREQ(cEmsetPrimaryFlow::ConvertFlowTypeToStr(static_cast<EmsetFlow_e>(k)), names[k]);
    }
    // A null name is a permitted argument and counts as unknown.
    EXPECT_EQ(cEmsetPrimaryFlow::ConvertFlowStrToType(nullptr), EmsetFlow_UNKNOWN);
    EXPECT_EQ(cEmsetPrimaryFlow::ConvertFlowStrToType("Audio 5"), EmsetFlow_UNKNOWN);
    EXPECT_STREQ(cEmsetPrimaryFlow::ConvertFlowTypeToStr(EmsetFlow_MAX), "Unknown");
    // Values past either end of the range give a printable text instead of reading outside the
    // known names.
    EXPECT_STREQ(cEmsetPrimaryFlow::ConvertFlowTypeToStr(static_cast<EmsetFlow_e>(-1)), "Unknown");
}

// The dumps are compared character by character, including tabs, the leading newline and the space
// before some of the colons. Fields not set here show their reset values, such as -1 for Count.
TEST(EmsetConfParser, DiagnosticDumps)
{
    cEmsetReference ref;
    ref.SetVideoLines(2);
    ref.SetOffsetMode("Video lines");
    EXPECT_EQ(Stdout([&] { ref.PrintReference(); }),
              "\n\t\tVideoLines: 2\n\t\tVideoPixels: 0\n\t\tuSecondUnits: 0\n\t\tOffsetMode: Video lines\n");
    cEmsetFilter filter;
    filter.SetDSTIP(true);
    EXPECT_EQ(Stdout([&] { filter.PrintFilter(); }),
              "\n\t\tVLAN: 0\n\t\tDSTMac: 0\n\t\tDSTPort: 0\n\t\tDSTIP: 1\n\t\tSrcPort: 0\n\t\tSrcIP: 0\n");
    cEmsetSfpPTPSettings ptp;
    ptp.SetGMID("g");
    EXPECT_EQ(Stdout([&] { ptp.PrintSfpPTPSettings(); }),
              "\n\t PTPMode : \n\t PTPMaster : \n\t GMID : g\n\t DomainNumber: 0\n\t DSCP: 0"
              "\n\t VlanID: 0\n\t RequestTS: 0\n\t SfpCageNo: 0\n\t Count: -1\n");
}

TEST(EmsetConfParser, SingletonIsCreatedOnceAndDeletedSafely)
{
    cEmsetConfParser* a = cEmsetConfParser::GetInstance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cEmsetConfParser::GetInstance(), a);
    // This holds as long as no earlier test switched the module on in the shared instance; the
    // other tests here use local parsers.
    EXPECT_FALSE(a->IsSfpModuleEnabled());
    cEmsetConfParser::DeleteInstance();
    // The second call finds no instance any more and must do nothing.
    cEmsetConfParser::DeleteInstance();
    // After deletion GetInstance creates an instance again. The pointer a is dangling by now, so
    // it is neither used nor compared.
    EXPECT_NE(cEmsetConfParser::GetInstance(), nullptr);
}

} // namespace
