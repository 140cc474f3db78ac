/*
 * Checks the two entry points of cJsonParseWebRecall: Parse fills a PresetRecall_s with preset
 * names and flags, and ParseSourceSelectParams fills a SourceSelectParam_s. Both return 0 or -1
 * and print one line that tells which part of the document was unusable. The helpers build a new
 * parser for each call, so whatever carries over between calls lives in the caller's struct. Tests
 * therefore fill that struct first and then look at which fields changed. Some flags are written
 * before a later check fails, so a result of -1 does not mean an untouched struct.
 */
#include "JsonParseWebRecall.h"

#include "ParserTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kInvalid[] = "ZUZ ERROR : Preset json string did not contain a valid Meter set.\n";
// Output is compared as a whole, so the space before the newline is part of the expected text.
const char kNoName[] = "ZUZ ERROR : There is no Name Object for Parsing. \n";
const char kNoSourceSelect[] = "ZUZ ERROR : Source not Select. \n";
const char kNoParams[] = "ZUZ ERROR : There is no Source Select Params Object for Parsing. \n";

// Gives every name a text and sets the three flags, so a field that was skipped can be told from
// one that was cleared.
PresetRecall_s FilledRecall()
{
    PresetRecall_s recall;
    memset(&recall, 0, sizeof(recall));
    strcpy(recall.Group, "old group");
    strcpy(recall.Program, "old programme");
    strcpy(recall.Preset, "old preset");
    recall.SourceSelect = true;
    recall.Repub = true;
    recall.OriginFromFp = true;
    return recall;
}

int ParseQuietly(const char* json, PresetRecall_s& recall, std::string& printed)
{
    cJsonParseWebRecall parser;
    int result = 0;
    // The output is assigned, not appended, so a string reused across calls holds just the latest
    // one.
    printed = testsupport::StdoutOf([&] { result = parser.Parse(json, &recall); });
    return result;
}

int ParseParamsQuietly(const char* json, SourceSelectParam_s& params, std::string& printed)
{
    cJsonParseWebRecall parser;
    int result = 0;
    printed = testsupport::StdoutOf([&] { result = parser.ParseSourceSelectParams(json, &params); });
    return result;
}

TEST(WebRecall, PresetNames)
{
    PresetRecall_s recall = FilledRecall();
    std::string printed;
    EXPECT_EQ(ParseQuietly(R"({"SourceSelect": false, "Repub": true, "OriginFromFp": false,
        "Name": {"Group": "News", "Program": "Evening", "Preset": "Studio A"}})", recall, printed), 0);
    EXPECT_EQ(printed, "");
    EXPECT_STREQ(recall.Group, "News");
    EXPECT_STREQ(recall.Program, "Evening");
    EXPECT_STREQ(recall.Preset, "Studio A");
    EXPECT_FALSE(recall.SourceSelect);
    EXPECT_TRUE(recall.Repub);
    EXPECT_FALSE(recall.OriginFromFp);
}

TEST(WebRecall, AbsentKeysLeaveFieldsAndFlagsNeedJsonTrue)
{
    PresetRecall_s recall = FilledRecall();
    std::string printed;
    EXPECT_EQ(ParseQuietly(R"({"SourceSelect": true, "Name": {}})", recall, printed), 0);
    EXPECT_TRUE(recall.SourceSelect);
    EXPECT_STREQ(recall.Group, "old group");
    // Repub and OriginFromFp fall back to false when their key is absent, although they were true
    // before the call. SourceSelect differs: without its key it keeps its old value, as the second
    // half of this test shows.
    EXPECT_FALSE(recall.Repub);
    EXPECT_FALSE(recall.OriginFromFp);

    recall = FilledRecall();
    EXPECT_EQ(ParseQuietly(R"({"Name": {"Group": "G", "Preset": "P", "Program": 5}, "Repub": 1})",
                           recall, printed), 0);
    EXPECT_TRUE(recall.SourceSelect);
    EXPECT_STREQ(recall.Group, "G");
    EXPECT_STREQ(recall.Program, "old programme");
    EXPECT_STREQ(recall.Preset, "P");
    // The number 1 does not count as true; only the JSON literal does.
    EXPECT_FALSE(recall.Repub);
}

TEST(WebRecall, LongNamesAreCutTo31CharactersAndTerminated)
{
    PresetRecall_s recall = FilledRecall();
    // Removes the terminator from the old text, so the check below also proves that the parser
    // writes one after the 31 copied characters.
    memset(recall.Group, 'z', sizeof(recall.Group));
    const std::string group(40, 'g');
    const std::string huge = parsertest::LongText(1 << 20);
    std::string printed;
    EXPECT_EQ(ParseQuietly((R"({"Name": {"Group": ")" + group + R"(", "Preset": ")" + huge + "\"}}").c_str(),
                           recall, printed), 0);
    EXPECT_EQ(std::string(recall.Group), group.substr(0, 31));
    EXPECT_EQ(std::string(recall.Preset), huge.substr(0, 31));
    EXPECT_STREQ(recall.Program, "old programme");
}

TEST(WebRecall, NameMissingOrNotAnObject)
{
    const char* texts[] = {R"({"SourceSelect": true})", R"({"SourceSelect": true, "Name": "Studio"})",
                           R"({"SourceSelect": true, "Name": ["Group"]})", R"({"SourceSelect": true, "Name": null})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        PresetRecall_s recall = FilledRecall();
        // Cleared here because FilledRecall sets it; otherwise a stored true could not be told
        // from an old one.
        recall.SourceSelect = false;
        std::string printed;
        EXPECT_EQ(ParseQuietly(text, recall, printed), -1);
        EXPECT_EQ(printed, kNoName);
        // SourceSelect is stored before Name is checked, so it changes although the call fails.
        // Repub comes after that check: it stays true below, where a successful parse without the
        // key would have cleared it.
        EXPECT_TRUE(recall.SourceSelect);
        EXPECT_STREQ(recall.Group, "old group");
        EXPECT_TRUE(recall.Repub);
    }
}

TEST(WebRecall, SourceSelectParams)
{
    SourceSelectParam_s params;
    memset(&params, 0, sizeof(params));
    // A nonzero start shows that ChannelGroup is reset to 0 when its key is absent.
    params.ChannelGroup = 9;
    std::string printed;
    // SourceSelect has to be present, but its value does not matter: false is accepted here and 0
    // further down.
    EXPECT_EQ(ParseParamsQuietly(R"({"SourceSelect": false, "OriginFromFp": true,
        "SourceSelectParams": {"Cage": 258, "ConnectorType": "BNC", "InputNo": 3,
                               "InputType": "SDI", "Slot": -1}})", params, printed), 0);
    EXPECT_EQ(printed, "");
    // Numbers are narrowed to one byte: 258 is 256 + 2 and gives 2, and the Slot of -1 gives 255.
    EXPECT_EQ(params.Cage, 2);
    EXPECT_STREQ(params.ConnectorType, "BNC");
    EXPECT_EQ(params.InputNo, 3);
    EXPECT_STREQ(params.InputType, "SDI");
    EXPECT_EQ(params.Slot, 255);
    EXPECT_EQ(params.ChannelGroup, 0);
    EXPECT_TRUE(params.OriginFromFp);

    // The struct is deliberately not cleared, so mistyped values show as the earlier ones: 1.5
    // leaves Cage at 2, "4" leaves InputNo at 3 and 7 leaves ConnectorType at "BNC".
    EXPECT_EQ(ParseParamsQuietly(R"({"SourceSelect": 0, "SourceSelectParams": {"InputType": "AES",
        "InputNo": "4", "Cage": 1.5, "ChannelGroup": 2, "ConnectorType": 7}})", params, printed), 0);
    EXPECT_EQ(params.Cage, 2);
    EXPECT_EQ(params.InputNo, 3);
    EXPECT_STREQ(params.InputType, "AES");
    EXPECT_STREQ(params.ConnectorType, "BNC");
    EXPECT_EQ(params.ChannelGroup, 2);
    // Without its key OriginFromFp keeps its value here, whereas Parse sets it to false.
    EXPECT_TRUE(params.OriginFromFp);
    EXPECT_EQ(ParseParamsQuietly(R"({"SourceSelect": 0, "SourceSelectParams": {"ChannelGroup": "2"}})",
                                 params, printed), 0);
    // ChannelGroup does not follow the keep-on-mismatch rule: the string "2" resets it to 0
    // instead of leaving the earlier 2.
    EXPECT_EQ(params.ChannelGroup, 0);
}

TEST(WebRecall, SourceSelectParamsFailures)
{
    struct Case
    {
        const char* json;
        const char* printed;
        // The first row expects true although the call fails, because OriginFromFp is stored
        // before SourceSelect is looked for.
        bool origin;
    } cases[] = {
        {R"({"OriginFromFp": true, "SourceSelectParams": {}})", kNoSourceSelect, true},
        {R"({"OriginFromFp": 1, "SourceSelect": true})", kNoParams, false},
        {R"({"SourceSelect": true, "SourceSelectParams": [1]})", kNoParams, false},
        {R"([{"SourceSelect": true}])", kInvalid, false},
        {R"({"SourceSelect": true)", kInvalid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        SourceSelectParam_s params;
        memset(&params, 0, sizeof(params));
        // A marker that must survive, since the numeric parameters are read only after the checks
        // that fail here.
        params.Cage = 7;
        std::string printed;
        EXPECT_EQ(ParseParamsQuietly(c.json, params, printed), -1);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(params.OriginFromFp, c.origin);
        EXPECT_EQ(params.Cage, 7);
    }
}

class WebRecallMalformed : public testing::TestWithParam<parsertest::MalformedText> {};

TEST_P(WebRecallMalformed, BothMethodsPrintTheSameLineAndChangeNothing)
{
    PresetRecall_s recall = FilledRecall();
    std::string printed;
    EXPECT_EQ(ParseQuietly(GetParam().text.c_str(), recall, printed), -1);
    EXPECT_EQ(printed, kInvalid);
    EXPECT_STREQ(recall.Group, "old group");
    EXPECT_STREQ(recall.Program, "old programme");
    EXPECT_STREQ(recall.Preset, "old preset");
    EXPECT_TRUE(recall.SourceSelect);
    EXPECT_TRUE(recall.Repub);
    EXPECT_TRUE(recall.OriginFromFp);
    SourceSelectParam_s params;
    memset(&params, 0, sizeof(params));
    EXPECT_EQ(ParseParamsQuietly(GetParam().text.c_str(), params, printed), -1);
    EXPECT_EQ(printed, kInvalid);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WebRecallMalformed, testing::ValuesIn(parsertest::NonObjectTexts()),
                         parsertest::MalformedName);

TEST(WebRecall, NullArgumentsAreRefused)
{
    cJsonParseWebRecall parser;
    PresetRecall_s recall = FilledRecall();
    // A capture each: the reason's later lines would be held back.
    std::string printed = testsupport::StdoutOf([&] { EXPECT_EQ(parser.Parse(nullptr, &recall), -1); });
    // A null destination is reported with the same line as bad JSON, even though this text is a
    // valid object.
    printed += testsupport::StdoutOf([&] { EXPECT_EQ(parser.Parse(R"({"Name": {}})", nullptr), -1); });
    printed += testsupport::StdoutOf([&] {
        EXPECT_EQ(parser.ParseSourceSelectParams(R"({"SourceSelect": 1, "SourceSelectParams": {}})", nullptr), -1);
    });
    EXPECT_EQ(printed, std::string(kInvalid) + kInvalid + kInvalid);
}

} // namespace
