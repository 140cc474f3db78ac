// The preset document: required sections, optional members, what a reset
// keeps, and the clock, Dolby and video sources.

#include "PresetParser.h"

#include "EmsetConfParser.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::PresetText;
using settingstest::Stdout;

namespace {

// A bare member without outer braces, so it can be added to a full preset through PresetText or
// wrapped in braces as a document that lacks the required sections. The left and right channels of
// pair 1 are looked up later as channels 1 and 2.
const char* kRouting = R"("AudioOutputRouting":{"0":{"XLR":{"Analog":{"Pairs":[{"Pair":1,
    "SpeakerMix":true,"SoloMute":false,"HeadphoneMute":false,"VolumeControl":true,
    "OutputChannels":[{"OutputTrimDb":-3,"Speaker":"Left","MeterSources":[1]},
                      {"OutputTrimDb":-3,"Speaker":"Right","MeterSources":[2]}]}]}}}})";

// Runs ParsePreset inside Stdout so that its console lines stay out of the test output. Tests that
// check those lines call ParsePreset directly. Routing, when asked for, is parsed with allSlots
// false and slot 0.
bool Parse(cPresetParser& preset, const std::string& text, bool routing = false,
           cEmsetConfParser* emset = nullptr)
{
    bool ok = false;
    Stdout([&] { ok = preset.ParsePreset(text.c_str(), routing, false, 0, emset); });
    return ok;
}

// Describes the model after ResetPreset, whether fresh or after a refused document. Count, time
// stamp, speaker delay, Dolby source and routing are not checked, because a reset leaves them
// alone.
void ExpectReset(const cPresetParser& p)
{
    EXPECT_EQ(p.GetClusterId(0), -1);
    // Getting 0 and not the 99 passed in shows that the meter itself answered.
    EXPECT_EQ(p.GetVolumeDb(0, 99), 0);
    EXPECT_EQ(p.GetValidClustersCount(), 0);
    EXPECT_EQ(p.GetFirstMeter(0, 99), -1);
    EXPECT_EQ(p.GetSysClockType(), SCT_NONE);
    EXPECT_EQ(p.GetSysClockSlot(), 0);
    EXPECT_STREQ(p.GetSysClockTypeStr(), "");
    EXPECT_STREQ(p.GetSpeakerConfig(), "2.0");
    EXPECT_STREQ(p.GetDDecoderModStatus(), "Timeout");
    EXPECT_STREQ(p.GetPresetName(), "");
    EXPECT_FALSE(p.IsRepub());
    EXPECT_TRUE(p.ShouldApplyCommonDolbyConf());
    EXPECT_FALSE(p.ShouldApplyDZMeterScreen());
    EXPECT_EQ(p.GetSDIOut(), 0);
}

// The count, time stamp and delay are checked apart from ExpectReset, since their starting values
// come from the constructor. The one size, 16, sets the limit for both meters and clusters.
TEST(PresetParser, FreshModelIsReset)
{
    cPresetParser p(16);
    EXPECT_EQ(p.GetCount(), -1);
    EXPECT_EQ(p.GetPubTS(), 0u);
    EXPECT_EQ(p.GetSpeakerDelay(), 0u);
    EXPECT_EQ(p.GetMaxAudioMeters(), 16);
    EXPECT_EQ(p.GetMaxClusters(), 16);
    ExpectReset(p);
}

// The extra text holds only optional members; PresetText supplies the required clusters, meters
// and clock. ASSERT_TRUE ends the test if the document is refused, as the model would then hold
// defaults.
TEST(PresetParser, CompleteDocumentFillsTheModel)
{
    cPresetParser p(16);
    ASSERT_TRUE(Parse(p, PresetText(R"("Name":{"Preset":"News","Program":"P1","Group":"G"},
        "Count":12,"PubTS":1700000000123,"SpeakerDelayMs":20,"Repub":true,"SDIOut":2,
        "DolbyInputSource":{"Type":"Dolby","ConnectorType":"DolbyDecoder","Pair":2,"InputNo":1,
          "Cage":0,"Slot":1},
        "VideoSource":{"Type":"SDI","ConnectorType":"BNC","Pair":1,"InputNo":3,"Cage":0,"Slot":0,
          "StreamBitRate":"8000","StreamResolution":"1280x720"},
        "DolbyDecoderConf":{"DecoderConfig":{"SpeakerConfig":"5.1"},"DDPlusConfig":{
          "CompressionMode":"RF","CompressionCut":0.5,"CompressionBoost":1},
          "ED2Config":{"AudioPresentation":2},"IsDecModulePresent":true,
          "DecModuleStatus":"Running"})")));
    // The meter, cluster and clock values from here on come from PresetText, so a change to that
    // helper's text has to be matched here.
    EXPECT_EQ(p.GetVolumeDb(0, 99), -1);
    EXPECT_EQ(p.GetDelayMs(15, 99), 160);
    EXPECT_EQ(p.GetSpeakerType(1), AST_SPEAKER_RIGHT);
    EXPECT_EQ(p.GetInputType(3), SIT_SDI);
    // Meters 0 and 7 lie in the first and second cluster; meter 8 lies in neither and gives -1.
    EXPECT_EQ(p.GetClusterId(0), 0);
    EXPECT_EQ(p.GetClusterId(7), 1);
    EXPECT_EQ(p.GetClusterId(8), -1);
    EXPECT_EQ(p.GetValidClustersCount(), 2);
    EXPECT_EQ(p.GetSysClockType(), SCT_AES);
    EXPECT_EQ(p.GetSysClockConnectorType(), SIOCT_XLR);
    EXPECT_EQ(p.GetSysClockPair(), 1);
    EXPECT_EQ(p.GetSysClockInputNo(), 2);
    EXPECT_EQ(p.GetDolbyInputType(), SIT_DOLBY);
    EXPECT_EQ(p.GetDolbyConnectorType(), SIOCT_DOLBY_DECODER);
    EXPECT_EQ(p.GetDolbyPair(), 2);
    EXPECT_EQ(p.GetDolbySlot(), 1);
    EXPECT_EQ(p.GetVideoInputType(), SIT_SDI);
    EXPECT_EQ(p.GetVideoInputNo(), 3);
    EXPECT_STREQ(p.GetStreamBitRateStr(), "8000");
    EXPECT_STREQ(p.GetStreamResolutionStr(), "1280x720");
    EXPECT_STREQ(p.GetSpeakerConfig(), "5.1");
    EXPECT_FLOAT_EQ(p.GetCompressionCut(), 0.5f);
    EXPECT_STREQ(p.GetDDecoderModStatus(), "Running");
    EXPECT_STREQ(p.GetPresetName(), "News");
    EXPECT_STREQ(p.GetProgramName(), "P1");
    EXPECT_STREQ(p.GetGroupName(), "G");
    EXPECT_EQ(p.GetCount(), 12);
    // This time stamp does not fit in 32 bits, so it also shows that the value is read and kept at
    // full width.
    EXPECT_EQ(p.GetPubTS(), 1700000000123u);
    EXPECT_EQ(p.GetSpeakerDelay(), 20u);
    EXPECT_TRUE(p.IsRepub());
    EXPECT_EQ(p.GetSDIOut(), 2);
    EXPECT_FALSE(p.IsDolbySource());
    // Per-meter cluster lookups.
    EXPECT_FALSE(p.GetMuteOnPresetRecallForMeter(1, true));
    // The default passed is the opposite of the expected value, so a pass proves that the cluster
    // answered. Only the meter without a cluster falls back to it.
    EXPECT_TRUE(p.GetMuteOnPresetRecallForMeter(2, false));
    EXPECT_FALSE(p.GetMuteOnPresetRecallForMeter(12, false)); // no cluster: the default
    EXPECT_EQ(p.GetCusterTypeForMeter(4), ACCT_5_1);
    EXPECT_STREQ(p.GetCusterTypeStrForMeter(0), "Stereo");
    EXPECT_STREQ(p.GetClusterNameForMeter(5), "Surround");
    EXPECT_EQ(p.GetCusterNumberOfMetersForMeter(5), 6);
    // Without a cluster the name is a null pointer and not an empty string, so callers must check
    // it before use.
    EXPECT_EQ(p.GetCusterTypeForMeter(12), ACCT_NONE);
    EXPECT_EQ(p.GetClusterNameForMeter(12), nullptr);
    EXPECT_EQ(p.GetCusterNumberOfMetersForMeter(12), 0);
}

// Each row breaks one thing: a section is missing, has the wrong JSON type or holds a bad entry,
// or the text as a whole is no JSON object. An optional source fails the preset too when it is
// present with the wrong type.
TEST(PresetParser, RequiredSectionsMissingOrBrokenResetTheModel)
{
    const std::string full = PresetText();
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"no Clusters", R"({"MeterSet":{},"SystemClockSource":{}})"},
        {"no MeterSet", R"({"Clusters":[],"SystemClockSource":{}})"},
        {"no SystemClockSource", R"({"Clusters":[],"MeterSet":{}})"},
        {"Clusters an object", R"({"Clusters":{},"MeterSet":{},"SystemClockSource":{}})"},
        {"MeterSet an array", R"({"Clusters":[],"MeterSet":[],"SystemClockSource":{}})"},
        {"clock a string", R"({"Clusters":[],"MeterSet":{},"SystemClockSource":"AES"})"},
        {"meter 17", R"({"Clusters":[],"MeterSet":{"17":{}},"SystemClockSource":{}})"},
        {"cluster not an object", R"({"Clusters":[3],"MeterSet":{},"SystemClockSource":{}})"},
        {"Dolby source a string", PresetText(R"("DolbyInputSource":"Dolby")")},
        {"video source an array", PresetText(R"("VideoSource":[])")},
        {"not JSON", "{\"Clusters\":"},
        {"array root", "[" + full + "]"},
    };
    for (const auto& c : cases) {
        cPresetParser p(16);
        // The good preset comes first so that the model holds values; on an empty model
        // ExpectReset would pass even if the refused document reset nothing.
        ASSERT_TRUE(Parse(p, full));
        EXPECT_FALSE(Parse(p, c.text)) << c.name;
        ExpectReset(p);
    }
    // The smallest document that is taken: the three sections must be there with the right type,
    // but they may be empty.
    cPresetParser p(16);
    EXPECT_TRUE(Parse(p, R"({"Clusters":[],"MeterSet":{},"SystemClockSource":{}})"));
    // Called directly because Parse takes a std::string, which must not be built from a null
    // pointer.
    EXPECT_FALSE(p.ParsePreset(nullptr, false, false, 0, nullptr));
}

// These values outlast a reset, so after a preset that does not carry them the model still shows
// those of an earlier one. Code that needs the current document's own count or time stamp cannot
// tell the two apart here.
TEST(PresetParser, DolbySourceCountTimeStampAndDelaySurviveLaterPresets)
{
    cPresetParser p(16);
    ASSERT_TRUE(Parse(p, PresetText(R"("Count":5,"PubTS":77,"SpeakerDelayMs":9,
        "DolbyInputSource":{"Type":"Dolby","Slot":1})")));
    // PresetText() without extras carries none of the values checked below, so 5, 77 and 9 can
    // only come from the first document.
    ASSERT_TRUE(Parse(p, PresetText()));
    EXPECT_EQ(p.GetCount(), 5);
    EXPECT_EQ(p.GetPubTS(), 77u);
    EXPECT_EQ(p.GetSpeakerDelay(), 9u);
    EXPECT_EQ(p.GetDolbyInputType(), SIT_DOLBY);
    EXPECT_EQ(p.GetDolbySlot(), 1);
    // Even a refused preset leaves them.
    EXPECT_FALSE(Parse(p, "{}"));
    // A document of "{}" causes two resets, one before parsing and one after the failure, and the
    // values stay through both.
    EXPECT_EQ(p.GetCount(), 5);
    EXPECT_EQ(p.GetDolbySlot(), 1);
}

TEST(PresetParser, OptionalMembersOfAnotherTypeAreSkipped)
{
    cPresetParser p(16);
    ASSERT_TRUE(Parse(p, PresetText(R"("PubTS":-5,"SpeakerDelayMs":2.5,"Repub":1,"Count":"3",
        "SDIOut":-1,"Name":"News","DolbyDecoderConf":[1])")));
    EXPECT_EQ(p.GetPubTS(), 0u);
    EXPECT_EQ(p.GetSpeakerDelay(), 0u);
    EXPECT_FALSE(p.IsRepub());
    EXPECT_EQ(p.GetCount(), -1);
    EXPECT_EQ(p.GetSDIOut(), 0);
    EXPECT_STREQ(p.GetPresetName(), "");
    EXPECT_STREQ(p.GetSpeakerConfig(), "2.0");
    // 4294967295 can be read as an unsigned 32-bit number but lies above the int limit of
    // 2147483647, so the selection stays 0.
    ASSERT_TRUE(Parse(p, PresetText(R"("SDIOut":4294967295)")));
    EXPECT_EQ(p.GetSDIOut(), 0);
    // The names are read one by one, so the number given for the preset name does not stop the
    // group name from being taken.
    ASSERT_TRUE(Parse(p, PresetText(R"("Name":{"Group":"Only","Preset":7})")));
    EXPECT_STREQ(p.GetGroupName(), "Only");
    EXPECT_STREQ(p.GetPresetName(), "");
}

// The bit rate is kept as text, so the number 4000 becomes "4000". Negative, fractional and
// boolean values leave the text empty without failing the preset; 4294967295, the largest unsigned
// 32-bit value, still passes.
TEST(PresetParser, VideoBitRateAsTextOrUnsignedNumber)
{
    struct Case
    {
        const char* value;
        const char* expected;
    } cases[] = {{"4000", "4000"}, {"\"12M\"", "12M"}, {"-1", ""}, {"4294967295", "4294967295"},
                 {"1.5", ""}, {"true", ""}};
    for (const auto& c : cases) {
        cPresetParser p(16);
        // The value is pasted into the JSON as it stands, so the quotes inside a row decide
        // whether it is text or a number.
        ASSERT_TRUE(Parse(p, PresetText(std::string(R"("VideoSource":{"StreamBitRate":)") +
                                        c.value + "}")));
        EXPECT_STREQ(p.GetStreamBitRateStr(), c.expected) << c.value;
    }
}

// The text is stored unchanged beside the type derived from it. "Dolby SDI" contains SDI and yet
// gives SCT_INTERNAL, so the mapping is more than a search for that word, and "ST-2110" counts as
// SCT_SDI.
TEST(PresetParser, ClockTypeTextsOfThePreset)
{
    struct Case
    {
        const char* type;
        SystemClockType_e expected;
    } cases[] = {{"SDI", SCT_SDI}, {"Dolby SDI", SCT_INTERNAL}, {"ST-2110", SCT_SDI},
                 {"", SCT_INTERNAL}, {"MADI", SCT_MADI}};
    for (const auto& c : cases) {
        cPresetParser p(16);
        std::string text = R"({"Clusters":[],"MeterSet":{},"SystemClockSource":{"Type":")" +
                           std::string(c.type) + "\"}}";
        ASSERT_TRUE(Parse(p, text));
        EXPECT_EQ(p.GetSysClockType(), c.expected) << c.type;
        EXPECT_STREQ(p.GetSysClockTypeStr(), c.type);
    }
}

// The clock class also works without a preset around it. A key that is absent keeps its earlier
// value, with one exception: the count goes back to -1 when the document has none.
TEST(PresetParser, StandAloneClockDocumentChangesOnlyWhatItCarries)
{
    cSystemClockSource clock;
    ASSERT_TRUE(clock.ParseSysClock(R"({"Type":"MADI","ConnectorType":"BNC","Pair":3,"InputNo":2,
        "Cage":1,"Slot":1,"Count":8})"));
    EXPECT_EQ(clock.GetSysClockType(), SCT_MADI);
    EXPECT_EQ(clock.GetCount(), 8);
    // Only the slot is given, so the type, connector and pair checked below must still be those of
    // the first document.
    ASSERT_TRUE(clock.ParseSysClock(R"({"Slot":0})"));
    EXPECT_EQ(clock.GetSysClockSlot(), 0);
    EXPECT_EQ(clock.GetSysClockType(), SCT_MADI);
    EXPECT_EQ(clock.GetSysClockConnectorType(), SIOCT_BNC);
    EXPECT_EQ(clock.GetSysClockPair(), 3);
    EXPECT_EQ(clock.GetCount(), -1);
    // A refused document must not leave the clock half changed. The rows are an array, a cut-off
    // object, an empty text and an object followed by stray text; slot 0 and pair 3 stay each
    // time.
    for (const char* bad : {"[]", "{", "", "{\"Slot\":1} x"}) {
        EXPECT_FALSE(clock.ParseSysClock(bad)) << bad;
        EXPECT_EQ(clock.GetSysClockSlot(), 0);
        EXPECT_EQ(clock.GetSysClockPair(), 3);
    }
    // The cast picks the text overload, as ParseSysClock can also be given a JSON value.
    EXPECT_FALSE(clock.ParseSysClock(static_cast<const char*>(nullptr)));
    // A reset keeps the connector text only.
    clock.ResetSysClock();
    EXPECT_EQ(clock.GetSysClockType(), SCT_NONE);
    // After a reset the connector's enumeration and its text differ, SIOCT_NONE beside "BNC", so
    // the text alone does not show that a connector is set.
    EXPECT_EQ(clock.GetSysClockConnectorType(), SIOCT_NONE);
    EXPECT_STREQ(clock.GetSysClockTypeStr(), "");
    EXPECT_STREQ(clock.GetSysClockConnectorTypeStr(), "BNC");
}

// Three cases: routing asked for, not asked for, and asked for in a document that is refused.
TEST(PresetParser, RoutingIsParsedOnRequestAndEmptiedOtherwise)
{
    cPresetParser p(16);
    ASSERT_TRUE(Parse(p, PresetText(kRouting), true));
    auto left = p.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetOutputTrim(), -3);
    EXPECT_TRUE(p.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 2));
    // The document is the same as before and still has its routing section; only the flag differs,
    // and that alone empties the map.
    ASSERT_TRUE(Parse(p, PresetText(kRouting), false));
    EXPECT_TRUE(p.GetAudChannelRoutingMap().empty());
    // A refused preset still takes its routing.
    EXPECT_FALSE(Parse(p, std::string("{") + kRouting + "}", true));
    // The routes are read before ParsePreset resets the failed model, and that reset does not
    // touch the map, so they remain although the call returned false.
    EXPECT_TRUE(p.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1));
}

// The configuration object is reset at the start of each call that is given one, so it never mixes
// the flows of two documents.
TEST(PresetParser, FlowConfigurationIsResetAndReadWhenGiven)
{
    const std::string emset = R"("EmsetConfig":[{"Slot":0,"Cage":1,"Signals":{"Flows":{
        "Primary":[{"Flow":"Video","EnableFlow":true}]},"Reference":{},"PTP":{}}}])";
    cPresetParser p(16);
    cEmsetConfParser conf;
    // ParsePreset is called directly, since Parse throws away the console text that is checked
    // here.
    std::string out = Stdout([&] {
        EXPECT_TRUE(p.ParsePreset(PresetText(emset).c_str(), false, false, 0, &conf));
    });
    EXPECT_NE(out.find("PresetParser.cpp|"), std::string::npos);
    EXPECT_NE(out.find("| \"EmsetConfig Parser\"\n"), std::string::npos);
    ASSERT_NE(conf.GetEmsetInfoForSFP(0, 1), nullptr);

    out = Stdout([&] { EXPECT_TRUE(p.ParsePreset(PresetText().c_str(), false, false, 0, &conf)); });
    EXPECT_NE(out.find("| \"No EmsetConfig found\"\n"), std::string::npos);
    // The entry for slot 0, cage 1 came from the first document; it is gone because the second one
    // has no section to fill it again.
    EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 1), nullptr);

    // Fills the object again so that the refused text below has something to clear.
    ASSERT_TRUE(Parse(p, PresetText(emset), false, &conf));
    // This text fails before the flow section is reached, so the empty object is the work of the
    // reset at the top of ParsePreset.
    EXPECT_FALSE(Parse(p, "not json", false, &conf));
    EXPECT_FALSE(conf.IsValidConf());
    EXPECT_EQ(conf.GetEmsetInfoForSFP(0, 1), nullptr);
    // Without a configuration object the section is not read and nothing printed.
    out = Stdout([&] { EXPECT_TRUE(p.ParsePreset(PresetText(emset).c_str(), false, false, 0, nullptr)); });
    EXPECT_EQ(out.find("EmsetConfig"), std::string::npos);
}

// A peer can send documents without end, failed or taken: each buys its
// "EmsetConfig" line once per rate-gate interval, not once per document, a
// gate for those that fail and one for those taken, so a flood of failed
// ones leaves the first taken one its line.
TEST(PresetParser, FlowConfigurationLinesGoThroughTheRateGate)
{
    cPresetParser p(16);
    cEmsetConfParser conf;
    // Counts how often the line occurs, moving on by one character after each hit until find
    // returns npos.
    const auto count = [](const std::string& out, const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++n;
        return n;
    };
    // One hundred refused documents come first, half without the section and half with an empty
    // one, then three that are taken. The taken ones come last so that they would lose their line
    // if both kinds shared a gate.
    const std::string out = Stdout([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_FALSE(p.ParsePreset(R"({"Count":7})", false, false, 0, &conf));
            EXPECT_FALSE(p.ParsePreset(R"({"Count":7,"EmsetConfig":[]})", false, false, 0, &conf));
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(p.ParsePreset(PresetText().c_str(), false, false, 0, &conf));
    });
    // Only refused documents carried the section, so their fifty tries give one line.
    EXPECT_EQ(count(out, "| \"EmsetConfig Parser\"\n"), 1u) << out;
    // One line for the fifty refused documents without the section and one for the three taken
    // ones.
    EXPECT_EQ(count(out, "| \"No EmsetConfig found\"\n"), 1u + 1u) << out;
}

// One document and the reason expected for refusing it. The reason is compared by its content, so
// it must match the wording of RefusalOf exactly.
struct ClockRefusalRow_t {
    const char* text;
    const char* refusal; // null: taken
};

// A stand-alone clock document that names no input of the unit is refused:
// none of the clock's keys, a type that holds none of the clock's words, a
// cage outside the unit's; text that is no JSON object is left to
// ParseSysClock.
TEST(PresetParser, AClockDocumentThatNamesNoInputOfTheUnitIsRefused)
{
    const char* const noKey = "it names no clock source";
    const char* const noType = "its type is none of the clock's";
    const char* const noCage = "its cage names no input";
    // The order of the checks shows in the rows: keys, then type, then cage, so "zz" with cage -9
    // is refused for its type. Keys with values of the wrong JSON type count as absent. Cage 4 is
    // taken and 5 is refused, while an unknown connector or a pair of -5 is no reason to refuse.
    const ClockRefusalRow_t rows[] = {
        {"{}", noKey},
        {R"({"Count":3})", noKey},
        {R"({"Type":5,"ConnectorType":[],"Pair":"1","InputNo":1.5,"Cage":null,"Slot":{}})", noKey},
        {R"({"Type":"zz","Cage":-9})", noType},
        {R"({"Type":"","Cage":1})", noType},
        {R"({"Type":"sdi"})", noType},
        {R"({"Type":"SDI","ConnectorType":"BNC","Cage":-9})", noCage},
        {R"({"Type":"SDI","ConnectorType":"SFP","Cage":5})", noCage},
        {R"({"Cage":2147483647})", noCage},
        {R"({"Type":"None"})", nullptr},
        {R"({"Type":"SDI","ConnectorType":"SFP","Cage":4,"Pair":1})", nullptr},
        {R"({"Type":"ST-2110 Audio","Cage":0})", nullptr},
        {R"({"Type":"AES","ConnectorType":"Zq","Pair":-5,"InputNo":99})", nullptr},
        {R"({"ConnectorType":"BNC"})", nullptr},
        {R"({"Pair":1})", nullptr},
        {R"({"InputNo":1})", nullptr},
        {R"({"Cage":0})", nullptr},
        {R"({"Slot":0})", nullptr},
        {"not json", nullptr},
        {"[]", nullptr},
    };
    for (const ClockRefusalRow_t& row : rows) {
        // EXPECT_STREQ treats two null pointers as equal, so rows that are taken need no branch of
        // their own.
        const char* refusal = cSystemClockSource::RefusalOf(row.text);
        EXPECT_STREQ(refusal, row.refusal) << row.text;
    }
    // Null text gives no reason here either; ParseSysClock is the one that returns false for it.
    EXPECT_EQ(cSystemClockSource::RefusalOf(nullptr), nullptr);
}

// The first three flags are not read from the document, so each parse puts them back to their
// defaults. An owner that wants other values must set them after ParsePreset, not before.
TEST(PresetParser, OwnerFlagsAreResetByEveryPreset)
{
    cPresetParser p(16);
    p.SetSourceSelected(true);
    p.SetApplyCommonDolbyConf(false);
    p.SetApplyDZMeterScreen(true);
    p.SetSDIOut(3);
    ASSERT_TRUE(Parse(p, PresetText()));
    EXPECT_FALSE(p.IsSourceSelected());
    EXPECT_TRUE(p.ShouldApplyCommonDolbyConf());
    EXPECT_FALSE(p.ShouldApplyDZMeterScreen());
    // This one can come from the document, but PresetText() carries no "SDIOut", so the 3 set
    // above gives way to 0.
    EXPECT_EQ(p.GetSDIOut(), 0);
}

} // namespace
