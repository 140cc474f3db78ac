// The "MeterSet" section and the meter set's lookups.

#include "MeterSet.h"

#include "JsonHelpers.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::Doc;

namespace {

// Meters exist from construction on, numbered from 0, so lookups work before anything has been
// parsed.
TEST(MeterSet, ConstructionCreatesMetersWithDefaults)
{
    cMeterSet set(16);
    EXPECT_EQ(set.GetMaxAudioMeters(), 16);
    EXPECT_FALSE(set.IsDolbySource());
    for (int m = 0; m < 16; ++m) {
        auto meter = set.GetMeter(m);
        ASSERT_TRUE(meter);
        EXPECT_EQ(meter->GetMeterNo(), m);
        EXPECT_EQ(meter->GetClusterId(), -1);
        EXPECT_EQ(meter->GetVolumeDb(), 0);
        EXPECT_EQ(meter->GetInputType(), SIT_NONE);
        EXPECT_STREQ(meter->GetSpeakerTypeStr(), "");
    }
}

// Member name "3" addresses index 2. Each 99 is a fallback that no field of the document uses, so
// a failed lookup cannot pass for a parsed value.
TEST(MeterSet, FullMeterObjectFillsEveryField)
{
    cMeterSet set(16);
    auto doc = Doc(R"({"3":{"VolumeDb":-6,"DelayMs":40,"Speaker":"Center",
        "Source":{"Channel":5,"ConnectorType":"SFP","Cage":2,"Slot":1,"InputNo":3,
        "Type":"ST-2110"}}})");
    EXPECT_TRUE(set.ParseMeterSet(doc));
    EXPECT_EQ(set.GetVolumeDb(2, 99), -6);
    EXPECT_EQ(set.GetDelayMs(2, 99), 40);
    EXPECT_EQ(set.GetSpeakerType(2), AST_SPEAKER_CENTER);
    // The document names no output; the assignment follows from the speaker. Center feeds both
    // outputs, while the setter test below expects OPA_LEFT for Left.
    EXPECT_EQ(set.GetOutputAssignments(2), OPA_BOTH);
    EXPECT_STREQ(set.GetSpeakerTypeStr(2), "Center");
    EXPECT_EQ(set.GetChannel(2, 99), 5);
    EXPECT_EQ(set.GetConnectorType(2), SIOCT_SFP);
    EXPECT_STREQ(set.GetConnectorTypeStr(2), "SFP");
    EXPECT_EQ(set.GetCage(2, 99), 2);
    EXPECT_EQ(set.GetSlot(2, 99), 1);
    EXPECT_EQ(set.GetInputNo(2, 99), 3);
    // "ST-2110" maps to the SDI input type, while the text getter still returns the wording of the
    // document.
    EXPECT_EQ(set.GetInputType(2), SIT_SDI);
    EXPECT_STREQ(set.GetInputTypeStr(2), "ST-2110");
    EXPECT_FALSE(set.IsDolbySource());
    // Meter 1 of the document is index 0 and was not mentioned.
    EXPECT_EQ(set.GetVolumeDb(0, 99), 0);
}

// A name is judged by its leading number, so " 4", "+5" and "6abc" address meters 4, 5 and 6.
// Names without a number, or with one outside 1 to 16, make the parse return false.
TEST(MeterSet, MemberNamesOutsideOneToNFailButOthersAreStillParsed)
{
    struct Case
    {
        const char* name;
        bool ok;
        int index; // meter that receives VolumeDb 7, -1 for none
    } cases[] = {
        {"1", true, 0},    {"16", true, 15},  {"0", false, -1},   {"17", false, -1},
        {"-1", false, -1}, {" 4", true, 3},   {"+5", true, 4},    {"6abc", true, 5},
        {"abc", false, -1}, {"", false, -1},  {"99999999999999", false, -1},
        {"-2147483648", false, -1},
    };
    for (const auto& c : cases) {
        cMeterSet set(16);
        auto doc = Doc(std::string("{\"") + c.name + "\":{\"VolumeDb\":7},\"2\":{\"VolumeDb\":3}}");
        EXPECT_EQ(set.ParseMeterSet(doc), c.ok) << c.name;
        // Member "2" follows the tested name in each document, so finding its 3 at index 1 proves
        // that parsing went on after a rejected name.
        EXPECT_EQ(set.GetVolumeDb(1, 0), c.index == 1 ? 7 : 3) << c.name;
        for (int m = 0; m < 16; ++m) {
            if (m == 1)
                continue;
            // An index of -1 matches no m, so for rejected names every meter checked here must
            // still have volume 0.
            EXPECT_EQ(set.GetVolumeDb(m, 0), m == c.index ? 7 : 0) << c.name << " " << m;
        }
    }
}

// A field of the wrong type is skipped and does not fail the parse. The slot 4294967295 is a
// number but does not fit a 32-bit signed int, so it is skipped as well.
TEST(MeterSet, WrongTypesKeepFieldsAndDoNotFail)
{
    cMeterSet set(4);
    auto doc = Doc(R"({"1":{"VolumeDb":"-6","DelayMs":2.5,"Speaker":3,
        "Source":{"Channel":true,"Type":["Dolby"],"Slot":4294967295}}})");
    EXPECT_TRUE(set.ParseMeterSet(doc));
    EXPECT_EQ(set.GetVolumeDb(0, 99), 0);
    EXPECT_EQ(set.GetDelayMs(0, 99), 0);
    EXPECT_EQ(set.GetSpeakerType(0), AST_NONE);
    EXPECT_EQ(set.GetChannel(0, 99), 0);
    EXPECT_EQ(set.GetSlot(0, 99), 0);
    EXPECT_EQ(set.GetInputType(0), SIT_NONE);
    EXPECT_FALSE(set.IsDolbySource());
}

// Structure is stricter than fields: a meter or a "Source" that is not an object makes the parse
// return false, unlike a wrongly typed "VolumeDb".
TEST(MeterSet, MeterOrSourceNotAnObjectFails)
{
    const char* docs[] = {R"({"1":[]})", R"({"1":{"Source":"SDI"}})", R"({"1":null})"};
    for (const char* text : docs) {
        cMeterSet set(4);
        auto doc = Doc(text);
        EXPECT_FALSE(set.ParseMeterSet(doc)) << text;
    }
    cMeterSet set(4);
    auto arr = Doc("[]");
    EXPECT_FALSE(set.ParseMeterSet(arr));
    auto empty = Doc("{}");
    // The flag is raised first so that the empty document has something to clear. Parsing works
    // the flag out anew even when no meter is mentioned.
    set.SetAsDolbySource(true);
    EXPECT_TRUE(set.ParseMeterSet(empty));
    EXPECT_FALSE(set.IsDolbySource());
}

// There are two flags: one on each meter, for its own source, and one on the set, for whether the
// document brought a Dolby source.
TEST(MeterSet, DolbySourceFlagsFollowTheSourceType)
{
    cMeterSet set(16);
    auto doc = Doc(R"({"1":{"Source":{"Type":"SDI"}},"2":{"Source":{"Type":"Dolby over SDI"}},
                      "17":{"Source":{"Type":"Dolby"}}})");
    // The set fails on "17" but still records the Dolby source of meter 2.
    EXPECT_FALSE(set.ParseMeterSet(doc));
    EXPECT_TRUE(set.IsDolbySource());
    EXPECT_TRUE(set.GetMeter(1)->IsDolbySource());
    // "Dolby over SDI" contains both words, and Dolby takes precedence.
    EXPECT_EQ(set.GetInputType(1), SIT_DOLBY);
    EXPECT_FALSE(set.GetMeter(0)->IsDolbySource());

    // The same set is parsed again. This document names only meter 1 with a type that is not
    // Dolby, so the set's flag must drop instead of carrying over.
    auto noDolby = Doc(R"({"1":{"Source":{"Type":"AES"}}})");
    EXPECT_TRUE(set.ParseMeterSet(noDolby));
    EXPECT_FALSE(set.IsDolbySource());
}

// The getters with a fallback each get a different number, so a getter that returned another one's
// value would be noticed. Text getters give null here, whereas an existing meter without a text
// gives "".
TEST(MeterSet, OutOfRangeLookupsGiveDefaults)
{
    cMeterSet set(16);
    for (int m : {-1, 16, 1000}) {
        EXPECT_EQ(set.GetClusterId(m), -1);
        EXPECT_EQ(set.GetVolumeDb(m, 7), 7);
        EXPECT_EQ(set.GetDelayMs(m, 8), 8);
        EXPECT_EQ(set.GetSlot(m, 9), 9);
        EXPECT_EQ(set.GetCage(m, 10), 10);
        EXPECT_EQ(set.GetInputNo(m, 11), 11);
        EXPECT_EQ(set.GetChannel(m, 12), 12);
        EXPECT_EQ(set.GetInputType(m), SIT_NONE);
        EXPECT_EQ(set.GetConnectorType(m), SIOCT_NONE);
        EXPECT_EQ(set.GetSpeakerType(m), AST_NONE);
        EXPECT_EQ(set.GetOutputAssignments(m), OPA_NONE);
        EXPECT_EQ(set.GetInputTypeStr(m), nullptr);
        EXPECT_EQ(set.GetConnectorTypeStr(m), nullptr);
        EXPECT_EQ(set.GetSpeakerTypeStr(m), nullptr);
        EXPECT_FALSE(set.GetMeter(m));
        EXPECT_FALSE(set.SetClusterId(m, 1));
        EXPECT_FALSE(set.SetVolumeDb(m, 1));
        EXPECT_FALSE(set.SetSpeakerType(m, AST_SPEAKER_LEFT));
    }
}

TEST(MeterSet, SettersChangeOneFieldAndResetKeepsMeterNumbers)
{
    cMeterSet set(16);
    auto doc = Doc(R"({"5":{"Speaker":"Left","VolumeDb":-3}})");
    ASSERT_TRUE(set.ParseMeterSet(doc));
    // The setter changes only the speaker type; the output assignment derived from "Left" during
    // parsing is not worked out again.
    EXPECT_TRUE(set.SetSpeakerType(4, AST_SPEAKER_RIGHT));
    EXPECT_EQ(set.GetSpeakerType(4), AST_SPEAKER_RIGHT);
    EXPECT_EQ(set.GetOutputAssignments(4), OPA_LEFT); // left as it was
    EXPECT_TRUE(set.SetVolumeDb(4, -20));
    EXPECT_EQ(set.GetVolumeDb(4, 0), -20);
    EXPECT_TRUE(set.SetClusterId(4, 3));
    EXPECT_EQ(set.GetClusterId(4), 3);
    // Raised by hand, since the document has no Dolby source and the reset would otherwise have
    // nothing to clear.
    set.SetAsDolbySource(true);
    set.ResetMeters();
    EXPECT_FALSE(set.IsDolbySource());
    EXPECT_EQ(set.GetClusterId(4), -1);
    EXPECT_EQ(set.GetVolumeDb(4, 9), 0);
    EXPECT_STREQ(set.GetSpeakerTypeStr(4), "");
    EXPECT_EQ(set.GetMeter(4)->GetMeterNo(), 4);
}

// Names repeat thousands of times in one object. Each occurrence has to be applied in order, so
// the last one decides the value.
TEST(MeterSet, ManyMembersAreAllVisited)
{
    std::string text = "{";
    // The names cycle through "1" to "16". The last round has i = 49999, and 49999 % 16 + 1 = 16,
    // so index 15 ends with volume 49999.
    for (int i = 0; i < 50000; ++i)
        text += "\"" + std::to_string(i % 16 + 1) + "\":{\"VolumeDb\":" + std::to_string(i) + "},";
    // The empty last member takes up the trailing comma, which JSON does not allow before the
    // closing brace, and sets no field.
    text += "\"1\":{}}";
    cMeterSet set(16);
    auto doc = Doc(text);
    EXPECT_TRUE(set.ParseMeterSet(doc));
    EXPECT_EQ(set.GetVolumeDb(15, 0), 49999);
}

} // namespace
