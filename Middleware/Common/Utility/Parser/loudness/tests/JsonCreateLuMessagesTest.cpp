// Loudness documents as the programs write them, and round trips through
// the reader of the same documents.

#include "JsonCreateLuMessages.h"

#include "JsonParseLuMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The meter set 9 is passed but must not show up in the short form. LU_CMD_WAIT4CONF is 7, one
// above the last command with a word, and so is written as "None".
TEST(JsonCreateLuMessages, CommandWithoutClusterInformation)
{
    cLuSettingsCreater c;
    EXPECT_STREQ(c.PrepareLuCmdJsonStr(LU_CMD_START, true, false, 9),
                 R"({"Command":"Start","OriginFromFp":true})");
    EXPECT_STREQ(c.PrepareLuCmdJsonStr(LU_CMD_WAIT4CONF, false, false, 0),
                 R"({"Command":"None","OriginFromFp":false})");
}

// The origin argument is true here, yet the long form has no "OriginFromFp". Comparing the whole
// text also fixes the order of members.
TEST(JsonCreateLuMessages, CommandWithClusterInformation)
{
    cLuSettingsCreater c;
    c.SetClusterId(3);
    c.SetCmdTS(1000);
    // SetUserId alone would be ambiguous, as both bases declare it.
    c.cLuCmd::SetUserId(7);
    EXPECT_STREQ(c.PrepareLuCmdJsonStr(LU_CMD_PAUSE, true, true, 2),
                 R"({"Command":"Pause","ClusterId":3,"CmdTS":1000,"UID":7,"MeterSet":2})");
    // The writer stores nothing of its arguments.
    EXPECT_EQ(c.GetLuCmd(), LU_CMD_NONE);
}

TEST(JsonCreateLuMessages, ClusterDocuments)
{
    cLuSettingsCreater c;
    c.SetClusterId(4);
    // Set to true to show that it has no effect: the next document still says false, and the text
    // changes when the command-origin flag is set.
    c.SetClustOriginFromFp(true);
    EXPECT_STREQ(c.PrepareLuClusterJsonStr(LU_CMD_START, false, 1),
                 R"({"ClusterId":4,"OriginFromFp":false})");
    c.SetCmdOriginFromFp(true);
    EXPECT_STREQ(c.PrepareLuClusterJsonStr(LU_CMD_START, false, 1),
                 R"({"ClusterId":4,"OriginFromFp":true})");
    // The largest 32-bit value shows that numbers are written unsigned and do not turn into -1.
    c.SetCmdTS(4294967295u);
    c.cLuCmd::SetUserId(12);
    EXPECT_STREQ(c.PrepareLuClusterJsonStr(LU_CMD_STOP, true, 4294967295u),
                 R"({"ClusterId":4,"Command":"Stop","CmdTS":4294967295,"UID":12,"MeterSet":4294967295})");
}

// Nothing is set first, so the expected text spells out the defaults from cLuConf::Reset. A
// changed default must be changed here too.
TEST(JsonCreateLuMessages, ConfigurationAfterReset)
{
    cLuSettingsCreater c;
    EXPECT_STREQ(c.PrepareLuConfJsonStr(),
                 R"({"OriginFromFp":false,"ClusterId":1,"LraWindow":9,"AlarmTolerance":2,)"
                 R"("ReferenceLevel":-24,"LoudnessWindowTime":3,"LoudnessStandard":"ITU BS1770-3",)"
                 R"("LoudnessWindow":"Momentary","Mode":"Continuous","Alarm":"Both"})");
}

TEST(JsonCreateLuMessages, TextsAreWrittenFromTextMembersWithEscapes)
{
    cLuSettingsCreater c;
    c.SetMode(LOUD_MODE_START_STOP); // the enumeration is not written
    // Quote, backslash and line break each need an escape in JSON; the raw string below holds the
    // escaped form.
    c.SetModeStr("Say \"hi\"\\\n");
    std::string text = c.PrepareLuConfJsonStr();
    EXPECT_NE(text.find(R"("Mode":"Say \"hi\"\\\n")"), std::string::npos) << text;
    // The closing quote in the search key skips "AlarmTolerance". "Alarm" is the last member, so
    // this checks that no blank appears from there to the end.
    EXPECT_EQ(text.find(' ', text.find("\"Alarm\"")), std::string::npos);
}

TEST(JsonCreateLuMessages, BuffersBelongToTheirWriter)
{
    cLuSettingsCreater c;
    const char* cmd = c.PrepareLuCmdJsonStr(LU_CMD_START, false, false, 0);
    // Copied before the other writers run, so that the later comparison would notice if one of
    // them had overwritten the command buffer.
    std::string cmdText = cmd;
    const char* conf = c.PrepareLuConfJsonStr();
    const char* clust = c.PrepareLuClusterJsonStr(LU_CMD_NONE, false, 0);
    EXPECT_EQ(std::string(cmd), cmdText);
    EXPECT_NE(std::string(conf), std::string(clust));
    // This reuses the command buffer, so cmd must not be read from here on.
    const char* again = c.PrepareLuCmdJsonStr(LU_CMD_STOP, false, false, 0);
    EXPECT_STREQ(again, R"({"Command":"Stop","OriginFromFp":false})");
}

// Sends a configuration from a fresh writer to a fresh reader, so that no value can be left over
// from the row before.
TEST(JsonCreateLuMessages, ConfigurationRoundTrip)
{
    struct Case
    {
        // The rows are the defaults, ordinary values with a negative tolerance, and the limits of
        // the 32-bit types, where a wrong signed or unsigned call would show.
        uint32_t cluster, lra, windowTime;
        int32_t tolerance, reference;
        const char *standard, *window, *mode, *alarm;
        bool fromFp;
    } cases[] = {
        {1, 9, 3, 2, -24, "ITU BS1770-3", "Momentary", "Continuous", "Both", false},
        {5, 10, 30, -3, -23, "EBU R128 (+18)", "Short Term", "Manual", "Over", true},
        {4294967295u, 0, 4294967295u, INT32_MIN, INT32_MAX, "EBU R128 (+9)", "Custom", "Manual",
         "Off", true},
    };
    for (const auto& k : cases) {
        cLuSettingsCreater w;
        w.SetDefaultClusterId(k.cluster);
        w.SetLraWindow(k.lra);
        w.SetLoudnessWindowTime(k.windowTime);
        w.SetAlarmTolerance(k.tolerance);
        w.SetReferenceLevel(k.reference);
        w.SetLoudnessStandardStr(k.standard);
        w.SetLoudnessWindowStr(k.window);
        w.SetModeStr(k.mode);
        w.SetAlarmStr(k.alarm);
        w.SetConfOriginFromFp(k.fromFp);
        w.cLuConf::SetUserId(77);
        cLuSettingsParser r;
        // The writer is not used again before the parse ends, so its buffer stays valid. ASSERT
        // stops the test here, as the comparisons below mean nothing after a failed parse.
        ASSERT_TRUE(r.ParseLuConfJsonStr(w.PrepareLuConfJsonStr())) << k.standard;
        EXPECT_EQ(r.GetDefaultClusterId(), k.cluster);
        EXPECT_EQ(r.GetLraWindow(), k.lra);
        EXPECT_EQ(r.GetLoudnessWindowTime(), k.windowTime);
        EXPECT_EQ(r.GetAlarmTolerance(), k.tolerance);
        EXPECT_EQ(r.GetReferenceLevel(), k.reference);
        EXPECT_STREQ(r.GetLoudnessStandardStr(), k.standard);
        // The expected value comes from the converter itself, so this proves that the reader
        // applies it, not that its word table is right.
        EXPECT_EQ(r.GetLoudnessStandard(), cLuConf::ConvertToLoudnessStandardFromString(k.standard));
        EXPECT_STREQ(r.GetLoudnessWindowStr(), k.window);
        EXPECT_EQ(r.GetLoudnessWindow(), cLuConf::ConvertToLoudnessWindowFromString(k.window));
        EXPECT_STREQ(r.GetModeStr(), k.mode);
        EXPECT_STREQ(r.GetAlarmStr(), k.alarm);
        EXPECT_EQ(r.IsConfOriginFromFp(), k.fromFp);
        EXPECT_EQ(r.cLuConf::GetUserId(), 0u); // not carried across
    }
}

// Runs through the values 0 to 9, including the states 7 to 9 that have no word and must come back
// as LU_CMD_NONE. One reader takes the documents of a round in turn, so the order of the calls
// matters.
TEST(JsonCreateLuMessages, CommandAndClusterRoundTrips)
{
    for (int k = LU_CMD_NONE; k < LU_CMD_NUM_STATES; ++k) {
        auto cmd = static_cast<LuCmd_e>(k);
        LuCmd_e expected = k <= LU_CMD_PRINT ? cmd : LU_CMD_NONE;
        cLuSettingsCreater w;
        w.SetClusterId(6);
        w.SetCmdTS(123456);
        w.cLuCmd::SetUserId(8);
        cLuSettingsParser r;
        ASSERT_TRUE(r.ParseLuCmdJsonStr(w.PrepareLuCmdJsonStr(cmd, true, false, 0)));
        EXPECT_EQ(r.GetLuCmd(), expected) << k;
        EXPECT_TRUE(r.IsCmdOriginFromFp());

        uint32_t meterSet = 0, cluster = 0;
        // The filter 6 equals the cluster set in the writer, so the document passes; the call with
        // filter 5 further down must be refused.
        ASSERT_TRUE(r.ParseLuCmdJsonStr(w.PrepareLuCmdJsonStr(cmd, false, true, 3), meterSet,
                                        cluster, 6));
        EXPECT_EQ(r.GetLuCmd(), expected);
        EXPECT_EQ(meterSet, 3u);
        EXPECT_EQ(cluster, 6u);
        EXPECT_EQ(r.GetCmdTS(), 123456u);
        EXPECT_EQ(r.cLuCmd::GetUserId(), 0u); // "UID" is not read
        EXPECT_FALSE(r.ParseLuCmdJsonStr(w.PrepareLuCmdJsonStr(cmd, false, true, 3), meterSet,
                                         cluster, 5));

        // Alternates the flag, true for even k, so that a reader or writer with a fixed answer
        // would fail.
        w.SetCmdOriginFromFp(k % 2 == 0);
        // The meter set 9 is not part of the short form, so the reader returns 0. The long form
        // below does carry it and gives 9.
        ASSERT_TRUE(r.ParseLuClusterJsonStr(w.PrepareLuClusterJsonStr(cmd, false, 9), meterSet));
        EXPECT_EQ(r.GetClusterId(), 6u);
        EXPECT_EQ(meterSet, 0u);
        EXPECT_EQ(r.IsCmdOriginFromFp(), k % 2 == 0);
        ASSERT_TRUE(r.ParseLuClusterJsonStr(w.PrepareLuClusterJsonStr(cmd, true, 9), meterSet));
        EXPECT_EQ(meterSet, 9u);
    }
}

} // namespace
