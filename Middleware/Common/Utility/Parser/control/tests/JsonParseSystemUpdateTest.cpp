/*
 * Checks how cJsonParseSystemUpdate copies a software update message into a caller's
 * SystemUpdate_t and into its own members, and how it reads a system command number. Parse runs
 * ParseSUPackage with stdout captured, leaving the output in printed and the parsed data in
 * record. The record outlives a single call, so several tests parse repeatedly to see which fields
 * are kept and which are rewritten. Errors show as -1 plus one printed line, while mistyped values
 * inside a valid object are passed over and the call still returns 0.
 */
#include "JsonParseSystemUpdate.h"

#include "ParserTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kNothing[] = "ZUZ ERROR : Software Update does not contain Anything.\n";
const char kNoCommand[] =
    "ZUZ ERROR : Parse System Command json string did not contain a valid Object Document.\n";

class SystemUpdate : public testing::Test
{
protected:
    // The record is a plain struct without initial values of its own, so it is zeroed to make
    // untouched fields predictable.
    SystemUpdate() { memset(&record, 0, sizeof(record)); }

    int Parse(const std::string& json)
    {
        // The result is carried out of the lambda so that callers can assert after the capture has
        // ended; googletest writes its failure reports to stdout as well.
        int result = 0;
        printed = testsupport::StdoutOf([&] { result = parser.ParseSUPackage(json.c_str(), &record); });
        return result;
    }

    cJsonParseSystemUpdate parser;
    SystemUpdate_t record;
    std::string printed;
};

TEST_F(SystemUpdate, PackagesVersionAndTask)
{
    EXPECT_EQ(Parse(R"({"Task": "install", "passcode": 1234,
        "VersionOnUnit": {"Version": "2.4.1", "VersionFloat": 1.7},
        "AvailablePackages": [{"PackageDesc": "Main board", "PackageFileName": "mb-2.5.tar",
                               "PackageVersion": "2.5.0"}]})"), 0);
    EXPECT_EQ(printed, "");
    EXPECT_STREQ(record.Task, "install");
    EXPECT_EQ(parser.msTask, "install");
    EXPECT_STREQ(record.Version, "2.4.1");
    EXPECT_EQ(parser.msVersion, "2.4.1");
    EXPECT_FLOAT_EQ(record.VersionFloat, 1.7f);
    EXPECT_FLOAT_EQ(parser.mfVersionFloat, 1.7f);
    // The record keeps only the low byte of the passcode, 1234 & 0xFF = 210, while the parser
    // member holds the full 1234.
    EXPECT_EQ(record.Passcode, 1234 & 0xFF);
    EXPECT_EQ(parser.miPasscode, 1234);
    EXPECT_EQ(record.PackageCount, 1);
    EXPECT_STREQ(record.Packages[0].PackageDesc, "Main board");
    EXPECT_STREQ(record.Packages[0].PackageFileName, "mb-2.5.tar");
    EXPECT_STREQ(record.Packages[0].PackageVersion, "2.5.0");
}

TEST_F(SystemUpdate, MessageOnlyKeepsThePreviousPackages)
{
    // ASSERT stops the test here on failure, because the checks below depend on two packages
    // already being in the record.
    ASSERT_EQ(Parse(R"({"AvailablePackages": [{"PackageDesc": "a"}, {"PackageDesc": "b"}]})"), 0);
    EXPECT_EQ(Parse(R"({"Message": "Installing 40%"})"), 0);
    EXPECT_STREQ(record.Message, "Installing 40%");
    EXPECT_EQ(parser.msMessage, "Installing 40%");
    // The count follows the document: without the key it is 0, the entries stay.
    EXPECT_EQ(record.PackageCount, 0);
    EXPECT_STREQ(record.Packages[1].PackageDesc, "b");
    // An empty array also sets the count to 0 without erasing entries, so readers must go by
    // PackageCount and not by the entry texts.
    EXPECT_EQ(Parse(R"({"AvailablePackages": []})"), 0);
    EXPECT_EQ(record.PackageCount, 0);
    EXPECT_STREQ(record.Packages[0].PackageDesc, "a");
}

TEST_F(SystemUpdate, VersionFloatFromAnyNumber)
{
    EXPECT_EQ(Parse(R"({"VersionOnUnit": {"VersionFloat": 2}})"), 0);
    EXPECT_FLOAT_EQ(record.VersionFloat, 2.0f);
    // Once VersionOnUnit is an object, VersionFloat is rewritten even if its key is absent or
    // holds a string: the 2.0 from the parse above becomes 0.
    EXPECT_EQ(Parse(R"({"VersionOnUnit": {"Version": "3.0"}})"), 0);
    EXPECT_FLOAT_EQ(record.VersionFloat, 0.0f);
    EXPECT_STREQ(record.Version, "3.0");
    EXPECT_EQ(Parse(R"({"VersionOnUnit": {"VersionFloat": "2"}})"), 0);
    EXPECT_FLOAT_EQ(record.VersionFloat, 0.0f);
    // 1e300 does not fit a float; the result is limited to the largest finite float instead of
    // becoming infinity.
    EXPECT_EQ(Parse(R"({"VersionOnUnit": {"VersionFloat": 1e300}})"), 0);
    EXPECT_FLOAT_EQ(record.VersionFloat, std::numeric_limits<float>::max());
    record.VersionFloat = 5.0f;
    // When VersionOnUnit itself is not an object, neither version field is touched, so the 5.0 set
    // above and the "3.0" from an earlier parse remain.
    EXPECT_EQ(Parse(R"({"VersionOnUnit": null})"), 0);
    EXPECT_EQ(Parse(R"({"VersionOnUnit": "2.0"})"), 0);
    EXPECT_FLOAT_EQ(record.VersionFloat, 5.0f);
    EXPECT_STREQ(record.Version, "3.0");
}

TEST_F(SystemUpdate, TextsAreCutToTheirFieldsAndTerminated)
{
    // Filling the record with 'z' leaves no zero byte behind, so a text copied without its
    // terminator would run on and fail the comparisons.
    memset(&record, 'z', sizeof(record));
    const std::string version(15, 'v');
    const std::string huge = parsertest::LongText(1 << 20);
    EXPECT_EQ(Parse(R"({"VersionOnUnit": {"Version": ")" + version + R"("}, "Message": ")" + huge +
                    R"(", "Task": ")" + huge + R"(", "AvailablePackages": [{"PackageDesc": ")" + huge +
                    R"(", "PackageFileName": ")" + huge + R"(", "PackageVersion": ")" + huge + "\"}]}"),
              0);
    // The limits leave room for the terminating zero: 11 characters for versions, 127 for the
    // message, 511 for the task, 63 for a description or file name.
    EXPECT_EQ(std::string(record.Version), version.substr(0, 11));
    EXPECT_EQ(std::string(record.Message), huge.substr(0, 127));
    EXPECT_EQ(std::string(record.Task), huge.substr(0, 511));
    EXPECT_EQ(std::string(record.Packages[0].PackageDesc), huge.substr(0, 63));
    EXPECT_EQ(std::string(record.Packages[0].PackageFileName), huge.substr(0, 63));
    EXPECT_EQ(std::string(record.Packages[0].PackageVersion), huge.substr(0, 11));
    // Only the record is cut; the parser's own string keeps the full message.
    EXPECT_EQ(parser.msMessage, huge);
}

TEST_F(SystemUpdate, MoreThanFivePackagesKeepTheFirstFive)
{
    std::string packages;
    for (int i = 0; i < 300; ++i)
        packages += std::string(i ? "," : "") + R"({"PackageVersion": ")" + std::to_string(i) + "\"}";
    EXPECT_EQ(Parse(R"({"AvailablePackages": [)" + packages + "]}"), 0);
    // The count is capped together with the copy, so it never exceeds the entries written: 300
    // packages give 5, holding versions "0" to "4".
    EXPECT_EQ(record.PackageCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(record.Packages[i].PackageVersion, std::to_string(i).c_str());
}

TEST_F(SystemUpdate, MistypedValuesAreNotRead)
{
    strcpy(record.Task, "old task");
    strcpy(record.Message, "old message");
    strcpy(record.Packages[0].PackageDesc, "old");
    record.Passcode = 7;
    // A mistyped Task is handled differently in the two places: the parser's string is emptied,
    // while the record keeps its old text.
    parser.msTask = "text";
    EXPECT_EQ(Parse(R"({"Task": 5, "Message": null, "passcode": "12",
        "AvailablePackages": [3, {"PackageDesc": 4, "PackageVersion": "1.0"}]})"), 0);
    EXPECT_STREQ(record.Task, "old task");
    EXPECT_EQ(parser.msTask, "");
    EXPECT_STREQ(record.Message, "old message");
    EXPECT_EQ(record.Passcode, 7);
    // The number 3 in the array still takes slot 0 and is counted, so the object after it lands in
    // slot 1 and slot 0 keeps its old description.
    EXPECT_EQ(record.PackageCount, 2);
    EXPECT_STREQ(record.Packages[0].PackageDesc, "old");
    EXPECT_STREQ(record.Packages[1].PackageVersion, "1.0");
    EXPECT_EQ(Parse(R"({"AvailablePackages": {"PackageDesc": "x"}})"), 0);
    EXPECT_EQ(record.PackageCount, 0);
}

TEST_F(SystemUpdate, MalformedTextsAndNullRecord)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        // A nonzero count shows that a rejected text leaves the record alone, unlike a valid
        // object without packages, which sets it to 0.
        record.PackageCount = 3;
        EXPECT_EQ(Parse(text.text), -1);
        EXPECT_EQ(printed, kNothing);
        EXPECT_EQ(record.PackageCount, 3);
    }
    // A capture each: the second line of the reason would be held back.
    printed = testsupport::StdoutOf([&] { EXPECT_EQ(parser.ParseSUPackage(R"({"Message": "x"})", nullptr), -1); });
    printed += testsupport::StdoutOf([&] { EXPECT_EQ(parser.ParseSUPackage(nullptr, &record), -1); });
    EXPECT_EQ(printed, std::string(kNothing) + kNothing);
}

TEST_F(SystemUpdate, SystemCommand)
{
    struct Case
    {
        const char* json;
        // The result is -1 both for an unusable Command and for an unusable document; only the
        // second prints a line. 4294967396 is 2^32 + 100, so cutting it to 32 bits would wrongly
        // yield the valid-looking command 100.
        int command;
        const char* printed;
    } cases[] = {
        {R"({"Command": 100})", 100, ""},   {R"({"Command": 9})", 9, ""},
        {R"({"Command": null})", -1, ""},   {R"({})", -1, ""},
        {R"({"Command": "100"})", -1, ""},  {R"({"Command": 100.0})", -1, ""},
        {R"({"Command": 4294967396})", -1, ""},
        {R"({"Command": 100)", -1, kNoCommand}, {R"([100])", -1, kNoCommand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        printed = testsupport::StdoutOf([&] { EXPECT_EQ(parser.ParseSystemCommand(c.json), c.command); });
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(SystemUpdate, ClearAllConfigsZeroesTheEmbeddedRecord)
{
    memset(&parser.mSystemUpdate, 'q', sizeof(parser.mSystemUpdate));
    parser.ClearAllConfigs();
    EXPECT_EQ(parser.mSystemUpdate.PackageCount, 0);
    EXPECT_STREQ(parser.mSystemUpdate.Message, "");
    // Nothing is asserted after these two calls; they only have to return, the second one with a
    // null argument.
    parser.ParseSUMessages("{}");
    parser.ParseSUStop(nullptr);
}

} // namespace
