/*
 * Pins down how text received from the unit's programs is taken apart, both log records and
 * heartbeat traffic. A log record passes through two stages: ParseSinkRecord reads the JSON
 * envelope, and SplitSinkMessage then cuts the message text at its bars into a prefix and, where
 * there is one, a call site. ParseHbMessage works on a list of frames, topic first and JSON body
 * second. Bad input is reported through validity flags or an empty result, so the tests check the
 * flag before they read the fields.
 */
#include "testsupport/HbMessage.h"
#include "testsupport/SinkRecord.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(ParseSinkRecord, ReadsTheFourMembersAndAnOptionalTitle)
{
    // In the raw literal the backslashes belong to the JSON, so the parsed message must hold plain
    // quotes: \"hi\" arrives as "hi".
    SinkRecord r = ParseSinkRecord(
        R"({"MsgType":0,"Level":20,"Name":"Rackd","Message":"1|Rackd|INFO|x.cpp|3|\"hi\""})");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.msgType, 0);
    EXPECT_EQ(r.level, 20);
    EXPECT_EQ(r.name, "Rackd");
    EXPECT_EQ(r.message, "1|Rackd|INFO|x.cpp|3|\"hi\"");
    EXPECT_FALSE(r.title);

    r = ParseSinkRecord(R"({"MsgType":1,"Level":30,"Name":"Loudd","Message":"m","Title":"T"})");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.msgType, 1);
    ASSERT_TRUE(r.title);
    EXPECT_EQ(*r.title, "T");
}

TEST(ParseSinkRecord, RefusesMalformedRecordsButKeepsTheText)
{
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"MsgType":0,"Level":20,"Name":"n"})",                       // no Message
        R"({"MsgType":"0","Level":20,"Name":"n","Message":"m"})",       // MsgType a text
        R"({"MsgType":0,"Level":20.5,"Name":"n","Message":"m"})",       // Level a fraction
        R"({"MsgType":0,"Level":20,"Name":3,"Message":"m"})",           // Name a number
        R"({"MsgType":0,"Level":20,"Name":"n","Message":"m","Title":1})", // Title a number
        R"({"MsgType":0,"Level":20,"Name":"n","Message":"m"} trailing)",
    };
    for (const char* text : bad) {
        SinkRecord r = ParseSinkRecord(text);
        EXPECT_FALSE(r.valid) << text;
        // The original text must survive a failed parse, so that a malformed record can still be
        // shown as it came.
        EXPECT_EQ(r.raw, text);
    }
}

TEST(SplitSinkMessage, SeparatesPrefixAndCallSite)
{
    // The first three bars end the time, name and level. The rest is the body, which splits again
    // into file, line and a quoted text whose outer quotes are dropped. The time, 1712345678901,
    // is larger than 32 bits can hold, so the field must be wider.
    auto parts = SplitSinkMessage("1712345678901|Rackd|WARN|MqReactor.cpp|120|\"Got rv = -1.\"");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->timeMs, 1712345678901u);
    EXPECT_EQ(parts->name, "Rackd");
    EXPECT_EQ(parts->levelName, "WARN");
    ASSERT_TRUE(parts->hasCallSite);
    EXPECT_EQ(parts->file, "MqReactor.cpp");
    EXPECT_EQ(parts->line, 120u);
    EXPECT_EQ(parts->text, "Got rv = -1.");
}

TEST(SplitSinkMessage, KeepsABodyWithoutCallSite)
{
    // The Logger's own lines carry no file and line.
    auto parts = SplitSinkMessage("5|Probe|INFO|Connected to ipc:///tmp/x/loggerSinkMq.ipc");
    ASSERT_TRUE(parts);
    // The colon and slashes of the endpoint are plain body text; only bars separate fields.
    EXPECT_EQ(parts->body, "Connected to ipc:///tmp/x/loggerSinkMq.ipc");
    EXPECT_FALSE(parts->hasCallSite);

    // Empty name (before SetModuleName) is still a valid prefix.
    parts = SplitSinkMessage("5||DEBUG|f.cpp|1|\"\"");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->name, "");
    ASSERT_TRUE(parts->hasCallSite);
    EXPECT_EQ(parts->text, "");
}

TEST(SplitSinkMessage, RefusesTextsWithoutThePrefix)
{
    // These fail in turn for having no bars, a time that is not a number, or too few bars:
    // "12|Rackd|INFO" has two, and a third is needed to start the body.
    for (const char* text : {"", "hello", "x|Rackd|INFO|m", "12|Rackd", "12|Rackd|INFO"})
        EXPECT_FALSE(SplitSinkMessage(text)) << text;
    // A body that only resembles a call site does not spoil the prefix. The cases are a line that
    // is not a number, a text without quotes, an empty file name, and a single quote that cannot
    // both open and close the text.
    for (const char* body : {"f.cpp|x|\"t\"", "f.cpp|1|t", "|1|\"t\"", "f.cpp|1|\""}) {
        auto parts = SplitSinkMessage(std::string("1|n|INFO|") + body);
        ASSERT_TRUE(parts) << body;
        EXPECT_FALSE(parts->hasCallSite) << body;
    }
}

TEST(ParseHbMessage, ReadsABeat)
{
    HbMessage m = ParseHbMessage({"HbProc", R"({"HbKey":"Rackd","Version":"1.2","State":1})"});
    EXPECT_TRUE(m.IsBeat());
    ASSERT_TRUE(m.beatValid);
    EXPECT_EQ(m.hbKey, "Rackd");
    EXPECT_EQ(m.version, "1.2");
    EXPECT_EQ(m.state, 1);
}

TEST(ParseHbMessage, RefusesMalformedBeats)
{
    // A beat needs exactly two frames, the exact topic and all three members with the right types.
    // "HbProcX" matters because ZeroMQ subscriptions match by prefix, so a subscriber to "HbProc"
    // would receive it too.
    const std::vector<std::vector<std::string>> bad = {
        {"HbProc"},
        {"HbProc", "{"},
        {"HbProc", R"({"HbKey":"Rackd","Version":"1.2"})"},
        {"HbProc", R"({"HbKey":"Rackd","Version":"1.2","State":"1"})"},
        {"HbProc", R"({"HbKey":7,"Version":"1.2","State":1})"},
        {"HbProc", R"({"HbKey":"Rackd","Version":"1.2","State":1})", "extra"},
        {"HbProcX", R"({"HbKey":"Rackd","Version":"1.2","State":1})"},
    };
    for (const auto& frames : bad)
        EXPECT_FALSE(ParseHbMessage(frames).beatValid) << frames.size() << " " << frames[0];
}

TEST(ParseHbMessage, ReadsRepublishRequestAndForwardedCommand)
{
    // The republish request is its topic alone, with no body frame.
    HbMessage repub = ParseHbMessage({"HbReqRepubSysStatus"});
    EXPECT_TRUE(repub.IsRepubRequest());
    EXPECT_FALSE(repub.beatValid);

    HbMessage cmd = ParseHbMessage({"HbFwdAppCmd", R"({"Command":100})"});
    EXPECT_TRUE(cmd.IsFwdAppCmd());
    ASSERT_TRUE(cmd.commandValid);
    EXPECT_EQ(cmd.command, 100);

    EXPECT_FALSE(ParseHbMessage({"HbFwdAppCmd", R"({"Command":"9"})"}).commandValid);
    // With no frames at all there is no topic to read, and the parser must still return a message.
    EXPECT_FALSE(ParseHbMessage({}).IsBeat());
}
