// Loudness command, cluster and configuration documents as they arrive.

#include "JsonParseLuMessages.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using settingstest::NonObjectTexts;

namespace {

// Holds the nine required keys and, at the end, two optional ones. The delimiter J is needed
// because the text contains a closing parenthesis followed by a quote, which would end a plain raw
// string. The tests cut and replace exact pieces of it, so spacing and order matter.
const std::string kConf = R"J({"ClusterId":5,"LraWindow":10,"LoudnessStandard":"EBU R128 (+18)",
    "LoudnessWindow":"Short Term","AlarmTolerance":-3,"Alarm":"Over","ReferenceLevel":-23,
    "Mode":"Manual","LoudnessWindowTime":30,"OriginFromFp":true,"UserID":11})J";

// Takes the text by value, so the shared document stays whole. member must include one of its
// commas, or the rest would no longer be valid JSON. If it is not found, erase throws after the
// failed check.
std::string Without(std::string text, const std::string& member)
{
    size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    return text.erase(at, member.size());
}

TEST(JsonParseLuMessages, CommandDocument)
{
    cLuSettingsParser p;
    ASSERT_TRUE(p.ParseLuCmdJsonStr(R"({"Command":"Start","OriginFromFp":true,"CmdTS":100,
        "UserID":7,"ClusterId":3})"));
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_START);
    EXPECT_STREQ(p.GetLuCmdStr(), "Start");
    EXPECT_TRUE(p.IsCmdOriginFromFp());
    EXPECT_EQ(p.GetCmdTS(), 100u);
    EXPECT_EQ(p.cLuCmd::GetUserId(), 7u);
    EXPECT_EQ(p.GetClusterId(), 1u); // the unfiltered form reads no cluster

    // The same parser goes on, so this shows what a failed command changes: command and origin are
    // reset, the new time stamp is stored and the user 7 stays.
    EXPECT_FALSE(p.ParseLuCmdJsonStr(R"({"Command":3,"CmdTS":200})"));
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_NONE);
    EXPECT_STREQ(p.GetLuCmdStr(), "None");
    EXPECT_FALSE(p.IsCmdOriginFromFp());
    EXPECT_EQ(p.GetCmdTS(), 200u);
    EXPECT_EQ(p.cLuCmd::GetUserId(), 7u);

    // Wrong types for stamp and user are passed over and the old 200 and 7 remain. The lower-case
    // word matches no command, yet the call succeeds because "Command" is a text.
    ASSERT_TRUE(p.ParseLuCmdJsonStr(R"({"Command":"start please","CmdTS":-1,"UserID":"8"})"));
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_NONE);
    EXPECT_STREQ(p.GetLuCmdStr(), "start please");
    EXPECT_EQ(p.GetCmdTS(), 200u);
    EXPECT_EQ(p.cLuCmd::GetUserId(), 7u);
}

// Three rows vary the filter on one document. Others leave out "ClusterId", which then counts as 0
// and fails against filter 1, or leave out "Command", which gives false although cluster and meter
// set are read.
TEST(JsonParseLuMessages, FilteredCommandDocument)
{
    struct Case
    {
        const char* doc;
        uint32_t filter;
        bool ok;
        uint32_t cluster, meterSet;
        LuCmd_e cmd;
    } cases[] = {
        {R"({"Command":"Pause","ClusterId":2,"MeterSet":4})", 3, false, 2, 0, LU_CMD_NONE},
        {R"({"Command":"Pause","ClusterId":2,"MeterSet":4})", 2, true, 2, 4, LU_CMD_PAUSE},
        {R"({"Command":"Pause","ClusterId":2,"MeterSet":4})", 0, true, 2, 4, LU_CMD_PAUSE},
        {R"({"Command":"Play","MeterSet":1})", 0, true, 0, 1, LU_CMD_PLAY},
        {R"({"Command":"Play","MeterSet":1})", 1, false, 0, 0, LU_CMD_NONE},
        {R"({"Command":"Play","ClusterId":-2,"MeterSet":-1})", 0, true, 0, 0, LU_CMD_PLAY},
        {R"({"ClusterId":2,"MeterSet":4})", 2, false, 2, 4, LU_CMD_NONE},
    };
    for (const auto& c : cases) {
        cLuSettingsParser p;
        // Starting from a different command makes the reset visible, even in the rows that the
        // filter refuses.
        p.SetLuCmd(LU_CMD_STOP);
        // 99 appears in no expected result, so an output left untouched would be noticed.
        uint32_t meterSet = 99, cluster = 99;
        EXPECT_EQ(p.ParseLuCmdJsonStr(c.doc, meterSet, cluster, c.filter), c.ok) << c.doc;
        EXPECT_EQ(cluster, c.cluster) << c.doc;
        EXPECT_EQ(meterSet, c.meterSet) << c.doc;
        EXPECT_EQ(p.GetLuCmd(), c.cmd) << c.doc;
    }
    cLuSettingsParser p;
    uint32_t meterSet = 99, cluster = 99;
    // With a null text no document is read, yet both outputs must have been cleared.
    EXPECT_FALSE(p.ParseLuCmdJsonStr(nullptr, meterSet, cluster, 0));
    EXPECT_EQ(meterSet, 0u);
    EXPECT_EQ(cluster, 0u);
}

TEST(JsonParseLuMessages, ClusterDocument)
{
    cLuSettingsParser p;
    // Set so that the check below can tell a kept command from a reset one.
    p.SetLuCmd(LU_CMD_START);
    uint32_t meterSet = 99;
    ASSERT_TRUE(p.ParseLuClusterJsonStr(R"({"ClusterId":4,"OriginFromFp":true,"MeterSet":2,
        "CmdTS":5,"UserID":6})", meterSet));
    EXPECT_EQ(p.GetClusterId(), 4u);
    EXPECT_EQ(meterSet, 2u);
    EXPECT_TRUE(p.IsCmdOriginFromFp());
    EXPECT_FALSE(p.IsClustOriginFromFp());
    EXPECT_EQ(p.GetCmdTS(), 5u);
    EXPECT_EQ(p.cLuCmd::GetUserId(), 6u);
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_START); // the command is not reset
    // The negative id is refused and the cluster stays 4, while the meter set is taken and the
    // missing origin key clears the flag.
    EXPECT_FALSE(p.ParseLuClusterJsonStr(R"({"ClusterId":-4,"MeterSet":3})", meterSet));
    EXPECT_EQ(meterSet, 3u);
    EXPECT_EQ(p.GetClusterId(), 4u);
    EXPECT_FALSE(p.IsCmdOriginFromFp());
}

TEST(JsonParseLuMessages, ConfigurationDocument)
{
    cLuSettingsParser p;
    // Cluster 7 and the command set next must both be gone afterwards, since the configuration
    // parser resets both bases. The document's 5 goes to the default cluster, and the selected one
    // returns to 1.
    p.SetClusterId(7);
    p.SetLuCmd(LU_CMD_PLAY);
    ASSERT_TRUE(p.ParseLuConfJsonStr(kConf.c_str()));
    EXPECT_EQ(p.GetDefaultClusterId(), 5u);
    EXPECT_EQ(p.GetClusterId(), 1u);
    EXPECT_EQ(p.GetLraWindow(), 10u);
    EXPECT_EQ(p.GetLoudnessStandard(), EBU_R128_18);
    EXPECT_STREQ(p.GetLoudnessStandardStr(), "EBU R128 (+18)");
    EXPECT_EQ(p.GetLoudnessWindow(), LOUD_WIN_TYPE_SHORT);
    EXPECT_EQ(p.GetAlarmTolerance(), -3);
    EXPECT_EQ(p.GetAlarm(), LU_ALARM_OVER);
    EXPECT_EQ(p.GetReferenceLevel(), -23);
    EXPECT_EQ(p.GetMode(), LOUD_MODE_START_STOP);
    EXPECT_STREQ(p.GetModeStr(), "Manual");
    EXPECT_EQ(p.GetLoudnessWindowTime(), 30u);
    EXPECT_TRUE(p.IsConfOriginFromFp());
    EXPECT_EQ(p.cLuConf::GetUserId(), 11u);
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_NONE);
}

TEST(JsonParseLuMessages, ConfigurationNeedsAllNineKeys)
{
    // The pieces end with their comma. That works because the optional keys close the document, so
    // none of the nine is its last member.
    const char* required[] = {
        R"("ClusterId":5,)",          R"("LraWindow":10,)",       R"J("LoudnessStandard":"EBU R128 (+18)",)J",
        R"("LoudnessWindow":"Short Term",)", R"("AlarmTolerance":-3,)", R"("Alarm":"Over",)",
        R"("ReferenceLevel":-23,)",   R"("Mode":"Manual",)",      R"("LoudnessWindowTime":30,)",
    };
    for (const char* key : required) {
        cLuSettingsParser p;
        EXPECT_FALSE(p.ParseLuConfJsonStr(Without(kConf, key).c_str())) << key;
        // The flag is read after the nine keys, so true shows that a missing key does not end the
        // parse early.
        EXPECT_TRUE(p.IsConfOriginFromFp()) << key; // the rest is still read
    }
    cLuSettingsParser p;
    // The missing mode keeps its default as enumeration and text, while reference level and window
    // come from the document, which shows that an incomplete one is partly stored.
    EXPECT_FALSE(p.ParseLuConfJsonStr(Without(kConf, R"("Mode":"Manual",)").c_str()));
    EXPECT_EQ(p.GetMode(), LOUD_MODE_CONTINUOUS);
    EXPECT_STREQ(p.GetModeStr(), "Continuous");
    EXPECT_EQ(p.GetReferenceLevel(), -23);
    EXPECT_EQ(p.GetLraWindow(), 10u);

    // Here the keys are present with values that do not fit: a negative number for an unsigned
    // key, a quoted number, a fraction, a number in place of a word, and 4294967296, one more than
    // 32 bits can hold.
    const struct
    {
        const char* from;
        const char* to;
    } wrong[] = {
        {R"("LraWindow":10)", R"("LraWindow":-1)"},
        {R"("ClusterId":5)", R"("ClusterId":"5")"},
        {R"("AlarmTolerance":-3)", R"("AlarmTolerance":2.5)"},
        {R"("Alarm":"Over")", R"("Alarm":1)"},
        {R"("LoudnessWindowTime":30)", R"("LoudnessWindowTime":4294967296)"},
    };
    for (const auto& w : wrong) {
        std::string text = kConf;
        // find returns the first match, so the from text must be unique in the document.
        text.replace(text.find(w.from), strlen(w.from), w.to);
        cLuSettingsParser q;
        EXPECT_FALSE(q.ParseLuConfJsonStr(text.c_str())) << w.to;
    }
    // Optional keys never change the result.
    cLuSettingsParser q;
    // These two pieces carry their comma in front, because "UserID" is the last member and has
    // none behind it.
    EXPECT_TRUE(q.ParseLuConfJsonStr(
        Without(Without(kConf, R"(,"OriginFromFp":true)"), R"(,"UserID":11)").c_str()));
}

TEST(JsonParseLuMessages, UnknownStandardIsKeptAsTextAndReadsAsDefault)
{
    cLuSettingsParser p;
    std::string text = kConf;
    // 14 is the length of "EBU R128 (+18)"; the replacement may be shorter, since replace closes
    // the gap.
    text.replace(text.find("EBU R128 (+18)"), 14, "ATSC A/85");
    ASSERT_TRUE(p.ParseLuConfJsonStr(text.c_str()));
    EXPECT_STREQ(p.GetLoudnessStandardStr(), "ATSC A/85");
    EXPECT_EQ(p.GetLoudnessStandard(), BS1770_3);
}

TEST(JsonParseLuMessages, UserIdUnderUidIsNotTaken)
{
    cLuSettingsParser p;
    // Set beforehand, so that keeping 3 can be told apart from taking the 9 and from a reset to 0.
    p.cLuCmd::SetUserId(3);
    ASSERT_TRUE(p.ParseLuCmdJsonStr(R"({"Command":"Stop","UID":9})"));
    EXPECT_EQ(p.cLuCmd::GetUserId(), 3u);
}

TEST(JsonParseLuMessages, TextsThatAreNotOneObjectChangeNothing)
{
    cLuSettingsParser p;
    // The configuration must come first, because its parse resets the command. Its reference level
    // -23 differs from the default -24, so an unwanted reset would show at the end.
    ASSERT_TRUE(p.ParseLuConfJsonStr(kConf.c_str()));
    ASSERT_TRUE(p.ParseLuCmdJsonStr(R"({"Command":"Play","OriginFromFp":true})"));
    auto texts = NonObjectTexts();
    for (const auto& t : texts) {
        uint32_t a = 5, b = 5;
        EXPECT_FALSE(p.ParseLuCmdJsonStr(t.text.c_str())) << t.name;
        EXPECT_FALSE(p.ParseLuCmdJsonStr(t.text.c_str(), a, b, 0)) << t.name;
        // The promise to change nothing concerns the parser object; the two outputs are cleared
        // even for these texts.
        EXPECT_EQ(a + b, 0u);
        EXPECT_FALSE(p.ParseLuClusterJsonStr(t.text.c_str(), a)) << t.name;
        EXPECT_FALSE(p.ParseLuConfJsonStr(t.text.c_str())) << t.name;
    }
    EXPECT_FALSE(p.ParseLuCmdJsonStr(nullptr));
    EXPECT_FALSE(p.ParseLuConfJsonStr(nullptr));
    // Checked after the whole loop, so one text that reached the reset would be enough to fail
    // here.
    EXPECT_EQ(p.GetLuCmd(), LU_CMD_PLAY);
    EXPECT_TRUE(p.IsCmdOriginFromFp());
    EXPECT_EQ(p.GetReferenceLevel(), -23);
}

} // namespace
