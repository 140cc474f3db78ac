/*
 * Tests a family of small message parsers that share one pattern: return 1 and update the members
 * found, or return 0, write a log record and apply the failure values of that class. The first
 * tests cover what successful messages do to objects that already hold values. The failure tests
 * then drive nine parse methods through one table of callbacks, so syntax errors, texts that are
 * no object and null are checked alike for each. The classes differ in what a failure resets, and
 * the table holds those differences.
 */
#include "JsonParseFpMessages.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

// The start of the record written for a syntax error, with its opening quote. The rejected text
// follows it, so tests that count this record search for the prefix.
const char kInvalidRecord[] = "\"Not a valid json string ";

class FpMessages : public testing::Test
{
protected:
    // Each parser class has its own static logger pointer, so setting one does not serve the
    // others. A class added to these tests needs its line here.
    void SetUp() override
    {
        Logger* logger = Logger::GetInstance();
        cJsonParseFpAppMessages::mpLogger = logger;
        cJsonParseMeterScaleInfo::mpLogger = logger;
        cJsonParseMeterNumbers::mpLogger = logger;
        cJsonParseLoudnessActivated::mpLogger = logger;
        cJsonParseLuClusterSelected::mpLogger = logger;
        cJsonParsePeerClusterSolo::mpLogger = logger;
        cJsonParsePeerChannelSolo::mpLogger = logger;
        cJsonParseSourceMeterSetNum::mpLogger = logger;
        cJsonParseSourceName::mpLogger = logger;
    }
};

// The object carries its state from message to message: the first document leaves the flag off,
// the second leaves the name. "Show":1 is present but not true, so it switches the flag off and
// does not keep it.
TEST_F(FpMessages, SwitchKeepsAbsentKeysAndCountsOnlyJsonTrue)
{
    cJsonParseFpAppMessages parser;
    parser.mbShow = false;
    EXPECT_EQ(parser.ParseAppMessage(R"({"AppName": "Codecview"})"), 1);
    EXPECT_FALSE(parser.mbShow);
    EXPECT_EQ(parser.msAppName, "Codecview");
    EXPECT_EQ(parser.ParseAppMessage(R"({"Show": true})"), 1);
    EXPECT_TRUE(parser.mbShow);
    EXPECT_EQ(parser.msAppName, "Codecview");
    EXPECT_EQ(parser.ParseAppMessage(R"({"Show": 1, "AppName": "Metaview"})"), 1);
    EXPECT_FALSE(parser.mbShow);
    EXPECT_EQ(parser.msAppName, "Metaview");
}

// ParseAppSwitch differs from ParseAppMessage in the name: a message without "AppName" empties it,
// so a name from an earlier message cannot be taken for the current one. A number as name fails
// and leaves it empty as well.
TEST_F(FpMessages, ASwitchNamesItsProgramItself)
{
    cJsonParseFpAppMessages parser;
    EXPECT_EQ(parser.ParseAppSwitch(R"({"AppName": "Codecview", "Show": true})"), 1);
    EXPECT_EQ(parser.msAppName, "Codecview");
    EXPECT_EQ(parser.ParseAppSwitch(R"({"Show": false})"), 1);
    EXPECT_EQ(parser.msAppName, "");
    EXPECT_FALSE(parser.mbShow);
    parser.msAppName = "Barview";
    LogCapture log;
    EXPECT_EQ(parser.ParseAppSwitch(R"({"AppName": 12})"), 0);
    EXPECT_EQ(parser.msAppName, "");
}

TEST_F(FpMessages, SwitchWithANonTextAppNameFails)
{
    cJsonParseFpAppMessages parser;
    parser.mbShow = false;
    parser.msAppName = "Barview";
    LogCapture log;
    // The document itself says false, yet the flag ends up true: the failure value wins over what
    // was read. The old name stays.
    EXPECT_EQ(parser.ParseAppMessage(R"({"Show": false, "AppName": 12})"), 0);
    const std::string out = log.Take();
    EXPECT_TRUE(parser.mbShow);
    EXPECT_EQ(parser.msAppName, "Barview");
    // The source file name appears in each record's location, so a count of 1 means that this
    // failure wrote a single record.
    EXPECT_EQ(CountOf(out, "JsonParseFpMessages.cpp|"), 1u) << out;
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to true\""), 1u) << out;
    EXPECT_EQ(CountOf(out, kInvalidRecord), 0u);
}

// An array is valid JSON, so the record for a syntax error must not appear, just the one for the
// failed parse.
TEST_F(FpMessages, SwitchArrayRootTakesOnlyTheFailurePath)
{
    cJsonParseFpAppMessages parser;
    parser.mbShow = false;
    LogCapture log;
    EXPECT_EQ(parser.ParseAppMessage("[1, 2]"), 0);
    const std::string out = log.Take();
    EXPECT_TRUE(parser.mbShow);
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to true\""), 1u) << out;
    EXPECT_EQ(CountOf(out, kInvalidRecord), 0u) << out;
}

// The length argument is 1 << 20, which is 1048576. Both names must come back whole, so neither
// parser may copy them into a fixed buffer.
TEST_F(FpMessages, LongApplicationAndSourceNamesAreKeptWhole)
{
    const std::string name = parsertest::LongText(1 << 20);
    cJsonParseFpAppMessages app;
    EXPECT_EQ(app.ParseAppMessage((R"({"AppName": ")" + name + "\"}").c_str()), 1);
    EXPECT_EQ(app.msAppName, name);
    cJsonParseSourceName source;
    EXPECT_EQ(source.ParseSourceNameParam((R"({"SourceAppName": ")" + name + "\"}").c_str()), 1);
    EXPECT_EQ(source.msSourceName, name);
}

// The parse returns 1 in each row, even when the value is unusable. 77 stands for "not written": a
// text, 3.0, null, an array and 2147483648, one above the int32 range, all leave it.
TEST_F(FpMessages, IntegerKeysTakeOnlyInt32Integers)
{
    struct Case
    {
        const char* json;
        int32_t expected;
    } cases[] = {
        {R"({"Scale": 3})", 3},       {R"({"Scale": -4})", -4},
        {R"({"Scale": "3"})", 77},    {R"({"Scale": 3.0})", 77},
        {R"({"Scale": 2147483648})", 77}, {R"({"Scale": null})", 77},
        {R"({"Scale": [3]})", 77},    {R"({})", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        cJsonParseMeterScaleInfo parser;
        parser.miScale = 77;
        EXPECT_EQ(parser.ParseMeterScaleInfo(c.json), 1);
        EXPECT_EQ(parser.miScale, c.expected);
    }
}

TEST_F(FpMessages, ReadsEachPeerMessage)
{
    cJsonParseMeterNumbers numbers;
    EXPECT_EQ(numbers.ParseMeterNumbers(R"({"NumMeters": 8})"), 1);
    EXPECT_EQ(numbers.miNumMeters, 8);

    cJsonParseLoudnessActivated loudness;
    EXPECT_EQ(loudness.ParsePeerLoudnessActivate(R"({"LoudnessActivate": true})"), 1);
    EXPECT_TRUE(loudness.mbLoudnessActivated);
    // The three calls show the rule for flags: true sets it, a missing key keeps it, and the text
    // "true" clears it.
    EXPECT_EQ(loudness.ParsePeerLoudnessActivate(R"({})"), 1);
    EXPECT_TRUE(loudness.mbLoudnessActivated);
    EXPECT_EQ(loudness.ParsePeerLoudnessActivate(R"({"LoudnessActivate": "true"})"), 1);
    EXPECT_FALSE(loudness.mbLoudnessActivated);

    cJsonParsePeerClusterSolo cluster;
    EXPECT_EQ(cluster.ParsePeerClusterSolo(R"({"ClusterId": 5, "ClusterSolo": true})"), 1);
    EXPECT_EQ(cluster.miClusterId, 5);
    EXPECT_TRUE(cluster.mbSolo);
    // Within one message the two keys are independent: the missing id keeps 5 while the 1 clears
    // the solo flag.
    EXPECT_EQ(cluster.ParsePeerClusterSolo(R"({"ClusterSolo": 1})"), 1);
    EXPECT_EQ(cluster.miClusterId, 5);
    EXPECT_FALSE(cluster.mbSolo);

    cJsonParsePeerChannelSolo channel;
    EXPECT_EQ(channel.ParsePeerChannelSolo(R"({"ChannelId": 11, "ChannelSolo": true})"), 1);
    EXPECT_EQ(channel.miChannelId, 11);
    EXPECT_TRUE(channel.mbSolo);

    cJsonParseSourceMeterSetNum meterSet;
    // A new object starts at -1, which is not the 0 other parsers use after a failure, so a set
    // number of 0 can be told from none.
    EXPECT_EQ(meterSet.miMeterSet, -1);
    EXPECT_EQ(meterSet.ParseSourceMeterSetParam(R"({"MeterSet": 2, "SetSourceChanConfig": true})"), 1);
    EXPECT_EQ(meterSet.miMeterSet, 2);
    EXPECT_TRUE(meterSet.mbSetSourceChanConfig);

    cJsonParseSourceName source;
    EXPECT_EQ(source.ParseSourceNameParam(R"({"SourceAppName": "SDI 1"})"), 1);
    EXPECT_EQ(source.msSourceName, "SDI 1");
    EXPECT_EQ(source.ParseSourceNameParam(R"({})"), 1);
    EXPECT_EQ(source.msSourceName, "SDI 1");
}

// This parser is stricter than its neighbours: without an integer "ClusterId" it returns 0. It
// does so quietly and keeps the earlier 4. A text that is no JSON object takes the other way, with
// a failure record and the id set to 0, as the failure table below expects.
TEST_F(FpMessages, LoudnessClusterNeedsAnIntegerWithoutFailureRecord)
{
    cJsonParseLuClusterSelected parser;
    EXPECT_EQ(parser.ParsePeerLuClusterSelected(R"({"ClusterId": 4})"), 1);
    EXPECT_EQ(parser.miClusterId, 4);
    LogCapture log;
    EXPECT_EQ(parser.ParsePeerLuClusterSelected(R"({"ClusterId": "5"})"), 0);
    EXPECT_EQ(parser.ParsePeerLuClusterSelected(R"({})"), 0);
    const std::string out = log.Take();
    EXPECT_EQ(parser.miClusterId, 4);
    EXPECT_EQ(CountOf(out, "Failed to parse"), 0u) << out;
}

// One row per parser: how to call it, its failure record, how to put
// non-default values in and whether the failure restores them.
struct FailureRow
{
    // Given without the quotes that surround it in the log; the tests add them, so a record with
    // more text at either end does not match.
    const char* record;
    std::function<int(const char*)> parse;
    // Has to run before each parse, because the objects outlive the rows and still hold the result
    // of the call before.
    std::function<void()> dirty;
    std::function<void()> checkAfterFailure;
};

class FpMessagesFailure : public FpMessages
{
protected:
    cJsonParseFpAppMessages app;
    cJsonParseMeterScaleInfo scale;
    cJsonParseMeterNumbers numbers;
    cJsonParseLoudnessActivated loudness;
    cJsonParseLuClusterSelected luCluster;
    cJsonParsePeerClusterSolo clusterSolo;
    cJsonParsePeerChannelSolo channelSolo;
    cJsonParseSourceMeterSetNum meterSet;
    cJsonParseSourceName source;

    // Builds the table anew on each call, but its callbacks refer to the fixture's parser members,
    // so all rows work on the same nine objects and must not outlive the fixture. The expectations
    // differ by class: most go back to 0 or false, the application parser sets its flag to true
    // but keeps its name, and the meter set and source name parsers keep everything, although
    // their records speak of a default.
    std::vector<FailureRow> Rows()
    {
        return {
            {"Failed to parse message setting default to true",
             [&](const char* t) { return app.ParseAppMessage(t); },
             [&] { app.mbShow = false; app.msAppName = "Codecview"; },
             [&] { EXPECT_TRUE(app.mbShow); EXPECT_EQ(app.msAppName, "Codecview"); }},
            {"Failed to parse Meter Scale Info ",
             [&](const char* t) { return scale.ParseMeterScaleInfo(t); },
             [&] { scale.miScale = 6; }, [&] { EXPECT_EQ(scale.miScale, 0); }},
            {"Failed to parse Meter Numbers Info ",
             [&](const char* t) { return numbers.ParseMeterNumbers(t); },
             [&] { numbers.miNumMeters = 8; }, [&] { EXPECT_EQ(numbers.miNumMeters, 0); }},
            {"Failed to parse Loudness Activate Message ",
             [&](const char* t) { return loudness.ParsePeerLoudnessActivate(t); },
             [&] { loudness.mbLoudnessActivated = true; },
             [&] { EXPECT_FALSE(loudness.mbLoudnessActivated); }},
            {"Failed to parse Loudness Cluster Selected on Meters Touch. ",
             [&](const char* t) { return luCluster.ParsePeerLuClusterSelected(t); },
             [&] { luCluster.miClusterId = 3; }, [&] { EXPECT_EQ(luCluster.miClusterId, 0); }},
            {"Failed to parse Meter Cluster Solo ",
             [&](const char* t) { return clusterSolo.ParsePeerClusterSolo(t); },
             [&] { clusterSolo.miClusterId = 3; clusterSolo.mbSolo = true; },
             [&] { EXPECT_EQ(clusterSolo.miClusterId, 0); EXPECT_FALSE(clusterSolo.mbSolo); }},
            {"Failed to parse Meter Channelo Solo ",
             [&](const char* t) { return channelSolo.ParsePeerChannelSolo(t); },
             [&] { channelSolo.miChannelId = 3; channelSolo.mbSolo = true; },
             [&] { EXPECT_EQ(channelSolo.miChannelId, 0); EXPECT_FALSE(channelSolo.mbSolo); }},
            {"Failed to parse Source Meter Set message setting default to true",
             [&](const char* t) { return meterSet.ParseSourceMeterSetParam(t); },
             [&] { meterSet.miMeterSet = 2; meterSet.mbSetSourceChanConfig = true; },
             [&] { EXPECT_EQ(meterSet.miMeterSet, 2); EXPECT_TRUE(meterSet.mbSetSourceChanConfig); }},
            {"Failed to parse Source Name message setting default to true",
             [&](const char* t) { return source.ParseSourceNameParam(t); },
             [&] { source.msSourceName = "SDI 2"; },
             [&] { EXPECT_EQ(source.msSourceName, "SDI 2"); }},
        };
    }
};

// Broken syntax writes two records: the general one, which quotes the rejected text and ends with
// a full stop, and then the one of the method. The members must also hold the failure values of
// their class.
TEST_F(FpMessagesFailure, SyntaxErrorWritesTwoRecordsAndAppliesDefaults)
{
    for (FailureRow& row : Rows()) {
        SCOPED_TRACE(row.record);
        row.dirty();
        // A capture per row keeps the counts apart, so a record of one parser cannot be counted
        // for the next.
        LogCapture log;
        EXPECT_EQ(row.parse("{\"broken\": "), 0);
        const std::string out = log.Take();
        EXPECT_EQ(CountOf(out, "\"Not a valid json string {\"broken\": .\""), 1u) << out;
        EXPECT_EQ(CountOf(out, std::string("\"") + row.record + "\""), 1u) << out;
        row.checkAfterFailure();
    }
}

// Runs each unusable text through each parser. Just the record of the method is counted here,
// since some of these texts are valid JSON and others are not, so the syntax record may or may not
// come with it.
TEST_F(FpMessagesFailure, EveryNonObjectTextFailsWithTheMethodsRecord)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        for (FailureRow& row : Rows()) {
            SCOPED_TRACE(std::string(text.name) + " " + row.record);
            row.dirty();
            LogCapture log;
            EXPECT_EQ(row.parse(text.text.c_str()), 0);
            EXPECT_EQ(CountOf(log.Take(), std::string("\"") + row.record + "\""), 1u);
            row.checkAfterFailure();
        }
    }
}

// There is no text to quote for null, so the syntax record must be missing while the method's own
// record and failure values stay the same as for broken text.
TEST_F(FpMessagesFailure, NullTextTakesTheFailurePathWithoutTheSyntaxRecord)
{
    for (FailureRow& row : Rows()) {
        SCOPED_TRACE(row.record);
        row.dirty();
        LogCapture log;
        EXPECT_EQ(row.parse(nullptr), 0);
        const std::string out = log.Take();
        EXPECT_EQ(CountOf(out, kInvalidRecord), 0u) << out;
        EXPECT_EQ(CountOf(out, std::string("\"") + row.record + "\""), 1u) << out;
        row.checkAfterFailure();
    }
}

// The level belongs to the class, not to the object. With the threshold at critical the error
// record is dropped, but the parse still returns 0.
TEST_F(FpMessagesFailure, ClassLevelAboveErrorSilencesTheRecords)
{
    cJsonParseMeterScaleInfo::SetLogLevel(MsgLevel_Critical);
    LogCapture log;
    EXPECT_EQ(scale.ParseMeterScaleInfo("nonsense"), 0);
    EXPECT_EQ(log.Take().find("Meter Scale"), std::string::npos);
    // The level would otherwise stay in force for later tests in the same process and hide the
    // records they count.
    cJsonParseMeterScaleInfo::SetLogLevel(MsgLevel_Warn);
}

// The document is valid JSON, however deep, so the parse succeeds; the nested value is no integer,
// so the 5 stays. A limit on depth or a recursive reader could turn this into a failure or a
// crash.
TEST_F(FpMessagesFailure, DeepNestingInsideAKeyIsAWrongType)
{
    const std::string text = parsertest::DeepValueObject("Scale", 100000);
    scale.miScale = 5;
    EXPECT_EQ(scale.ParseMeterScaleInfo(text.c_str()), 1);
    EXPECT_EQ(scale.miScale, 5);
}

} // namespace
