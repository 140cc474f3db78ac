/*
 * Checks the form notation for message bodies and the table of documents written in it. A form is
 * either a JSON text with quoted placeholders such as "$bool", or a bare placeholder such as
 * $decimal for a body that is not JSON. Hand-written bodies first go through FpBodyMatchesForm,
 * then FpFillForm builds bodies from forms, and the table tests join the two by filling a row's
 * form and matching the result against the same row. SampleFor and PlaceholdersOf supply the
 * values for that round trip, so they have to keep up with the placeholders the table uses.
 */
#include "FpDocumentForm.h"
#include "FpDocuments.h"

#include "MqNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct MatchCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* form;
    // A std::string rather than a char pointer because the $bytes rows hold NUL bytes, which would
    // end a C string early.
    std::string body;
    bool matches;
};

class FormMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(FormMatch, BodyAgainstForm)
{
    const MatchCase& c = GetParam();
    std::string why;
    // The reason is printed when the outcome is not the expected one, which tells why a good body
    // was refused.
    EXPECT_EQ(FpBodyMatchesForm(c.form, c.body, &why), c.matches) << why;
    if (!c.matches) {
        // A refusal has to come with a reason; after a match nothing is asked of the text.
        EXPECT_FALSE(why.empty());
    }
}

// Members must come in exactly this order and without white space, as the OrderSwapped and
// WhiteSpace rows show.
const char* const kSwitch = R"({"AppName":"$text","Show":"$bool","SourceAppName":"$text"})";
// Takes exactly 16 numbers from 0 to 255: 15 entries, a 256 or a -1 are refused.
const char* const kMute = R"({"MuteSettings":"$u8[16]"})";
// "$rest" stands for whatever members come first, none included. The named members must then close
// the body, so an "A" after "Passcode" is refused.
const char* const kRest = R"({"$rest":"$any","FpLocked":"$bool","Passcode":"$text"})";

// Several rows sit in pairs on either side of a limit: 2147483647 fits $int and 2147483648 does
// not, 255 fits $u8 and 256 does not. Rows with NUL bytes give std::string an explicit length,
// since the literal alone would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormMatch,
    ::testing::Values(
        MatchCase{"Exact", kSwitch,
                  R"({"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})", true},
        MatchCase{"WhiteSpace", kSwitch, R"({"AppName":"Barview", "Show":true,"SourceAppName":""})",
                  false},
        MatchCase{"OrderSwapped", kSwitch,
                  R"({"Show":true,"AppName":"Barview","SourceAppName":""})", false},
        MatchCase{"MemberMissing", kSwitch, R"({"AppName":"Barview","Show":true})", false},
        MatchCase{"MemberExtra", kSwitch, R"({"AppName":"B","Show":true,"SourceAppName":"","X":1})",
                  false},
        MatchCase{"WrongType", kSwitch, R"({"AppName":"B","Show":1,"SourceAppName":""})", false},
        MatchCase{"EscapedText", kSwitch,
                  R"({"AppName":"a\"b\\c","Show":false,"SourceAppName":""})", true},
        MatchCase{"NeedlessEscape", kSwitch,
                  R"({"AppName":"a\/b","Show":false,"SourceAppName":""})", false},
        MatchCase{"NotJson", kSwitch, "AppName", false},
        MatchCase{"TrailingText", kSwitch, R"({"AppName":"","Show":true,"SourceAppName":""}x)",
                  false},
        MatchCase{"Array16", kMute, R"({"MuteSettings":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,255]})",
                  true},
        MatchCase{"Array15", kMute, R"({"MuteSettings":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})", false},
        MatchCase{"ArrayOutOfRange", kMute,
                  R"({"MuteSettings":[256,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})", false},
        MatchCase{"ArrayNegative", kMute, R"({"MuteSettings":[-1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})",
                  false},
        MatchCase{"LiteralTrue", R"({"DoPublish":true})", R"({"DoPublish":true})", true},
        MatchCase{"LiteralFalse", R"({"DoPublish":true})", R"({"DoPublish":false})", false},
        MatchCase{"LiteralText", R"({"Task":"GetPackages"})", R"({"Task":"ApplyPackage"})", false},
        MatchCase{"EmptyObject", "{}", "{}", true},
        MatchCase{"EmptyObjectGotMember", "{}", R"({"DolbyExit":true})", false},
        MatchCase{"NullableNull", R"({"S":"$text|null"})", R"({"S":null})", true},
        MatchCase{"TextNotNull", R"({"S":"$text"})", R"({"S":null})", false},
        MatchCase{"Int32Max", R"({"N":"$int"})", R"({"N":2147483647})", true},
        MatchCase{"BeyondInt32", R"({"N":"$int"})", R"({"N":2147483648})", false},
        MatchCase{"U8", R"({"N":"$u8"})", R"({"N":255})", true},
        MatchCase{"U8Over", R"({"N":"$u8"})", R"({"N":256})", false},
        MatchCase{"RestAny", kRest, R"({"A":1,"B":{"c":[1]},"FpLocked":true,"Passcode":"1234"})",
                  true},
        MatchCase{"RestNone", kRest, R"({"FpLocked":true,"Passcode":"1234"})", true},
        MatchCase{"RestTailWrong", kRest, R"({"FpLocked":true,"Passcode":"1234","A":1})", false},
        MatchCase{"Decimal", "$decimal", "-2147483648", true},
        MatchCase{"DecimalZero", "$decimal", "0", true},
        MatchCase{"DecimalLeadingZero", "$decimal", "007", false},
        MatchCase{"DecimalPlus", "$decimal", "+7", false},
        MatchCase{"DecimalTooBig", "$decimal", "2147483648", false},
        MatchCase{"DecimalJson", "$decimal", "\"7\"", false},
        MatchCase{"Bytes", "$bytes:4", std::string("\0\0\0\1", 4), true},
        MatchCase{"BytesShort", "$bytes:4", std::string("\0\0\0", 3), false},
        MatchCase{"BytesLong", "$bytes:4", std::string(5, 'x'), false},
        MatchCase{"Any", "$any", "anything at all", true}),
    [](const ::testing::TestParamInfo<MatchCase>& row) { return std::string(row.param.name); });

TEST(FpFillForm, PlaceholdersTakeTheValuesInDocumentOrder)
{
    // Values are passed as JSON text, so a string brings its own quotes, while the quotes around a
    // placeholder disappear with it: "$bool" becomes a bare true.
    EXPECT_EQ(FpFillForm(kSwitch, {"\"Barview\"", "true", "\"Codecview\""}),
              R"({"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})");
    // Placeholders inside a nested object count in the same sequence, and the literal true takes
    // no value.
    EXPECT_EQ(
        FpFillForm(R"({"ReferenceLevel":{"Analog":"$int","Digital":"$int"},"OriginFromFp":true})",
                   {"3", "-2"}),
        R"({"ReferenceLevel":{"Analog":3,"Digital":-2},"OriginFromFp":true})");
    // The "$rest" pair takes no value and leaves no member behind, so two values are enough here.
    EXPECT_EQ(FpFillForm(kRest, {"false", "\"0000\""}), R"({"FpLocked":false,"Passcode":"0000"})");
    EXPECT_EQ(FpFillForm("{}", {}), "{}");
}

TEST(FpFillForm, RefusesValuesThatDoNotFit)
{
    // A refusal is reported as an empty string. Here 1 is a number where $bool needs true or
    // false.
    EXPECT_EQ(FpFillForm(kSwitch, {"\"Barview\"", "1", "\"Codecview\""}), "");
    // One value too few, and below one too many: the count must match exactly.
    EXPECT_EQ(FpFillForm(kSwitch, {"\"Barview\"", "true"}), "");
    EXPECT_EQ(FpFillForm(kSwitch, {"\"Barview\"", "true", "\"\"", "\"\""}), "");
    // The first value lacks its closing quote and so is not a JSON text.
    EXPECT_EQ(FpFillForm(kSwitch, {"\"Barview", "true", "\"\""}), "");
    // A byte body cannot be filled, even when no values are given.
    EXPECT_EQ(FpFillForm("$bytes:56", {}), "");
    EXPECT_EQ(FpFillForm(nullptr, {}), "");
}

// A value that fits each placeholder, for filling every row of the table.
std::string SampleFor(const std::string& placeholder)
{
    if (placeholder == "$u8[16]")
        return "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]";
    // The negative first entry makes use of the sign that $u8 would refuse.
    if (placeholder == "$i16[16]")
        return "[-60,0,0,0,0,0,0,0,0,0,0,0,0,0,0,6]";
    if (placeholder == "$bool")
        return "true";
    if (placeholder == "$text" || placeholder == "$text|null")
        return "\"a \\\"quoted\\\" \\\\ name\"";
    // Serves the number placeholders. A new kind that does not accept 7 needs its own branch
    // above, or the table test stops at the empty body.
    return "7";
}

// The placeholders of a JSON form in document order (a plain scan is enough
// for the table's forms, which hold no '$' inside literal texts).
std::vector<std::string> PlaceholdersOf(const std::string& form)
{
    std::vector<std::string> found;
    // Looks for a quote directly followed by '$', so at stands on the opening quote of a
    // placeholder.
    for (size_t at = form.find("\"$"); at != std::string::npos; at = form.find("\"$", at + 1)) {
        const size_t end = form.find('"', at + 1);
        // In {"Show":"$bool"} at is 8 and end is 14, so five characters from position 9 give $bool
        // without its quotes.
        const std::string token = form.substr(at + 1, end - at - 1);
        // FpFillForm takes no value for these two; passing one would make the count too high and
        // the fill would be refused.
        if (token != "$rest" && token != "$any")
            found.push_back(token);
        // Moves to the closing quote, so the next search starts behind this placeholder.
        at = end;
    }
    return found;
}

TEST(FpDocuments, EveryJsonRowFillsAndMatchesItself)
{
    // With an empty table the loop below would pass without having checked anything.
    ASSERT_FALSE(FpDocuments().empty());
    for (const FpDocument_t& row : FpDocuments()) {
        SCOPED_TRACE(std::string(row.topic) + " " + row.form);
        // Nothing else in these tests looks at writer and endpoint, so a row that leaves one out
        // is noticed here.
        EXPECT_NE(row.writer, nullptr);
        EXPECT_NE(row.endpoint, nullptr);
        // A bare placeholder is no JSON form to fill, so such a row gets just the pointer checks
        // above.
        if (row.form[0] == '$')
            continue;
        std::vector<std::string> values;
        for (const std::string& p : PlaceholdersOf(row.form))
            values.push_back(SampleFor(p));
        const std::string body = FpFillForm(row.form, values);
        // Ends the whole test, not just this row: rows after one that cannot be filled stay
        // unchecked in that run.
        ASSERT_FALSE(body.empty());
        std::string why;
        EXPECT_TRUE(FpBodyMatchesForm(row.form, body, &why)) << why;
        // Repeats the match by topic name, which also shows that the table lookup finds the row.
        EXPECT_TRUE(FpBodyMatchesTopic(row.topic, body, &why)) << why;
    }
}

TEST(FpDocuments, RowsOfOneTopicHaveDifferentForms)
{
    // Topic and form are joined into one key, so a topic may repeat with another form, but the
    // same pair twice makes insert report false.
    std::set<std::string> seen;
    for (const FpDocument_t& row : FpDocuments())
        EXPECT_TRUE(seen.insert(std::string(row.topic) + " " + row.form).second)
            << row.topic << " " << row.form;
}

TEST(FpDocuments, DecidedForms)
{
    // "DolbyExit" is the empty object: a member is refused.
    EXPECT_TRUE(FpBodyMatchesTopic(mqnames::kTopicDolbyExit, "{}"));
    EXPECT_FALSE(FpBodyMatchesTopic(mqnames::kTopicDolbyExit, R"({"DolbyExit":true})"));
    // Ranged requests still carry all 16 values.
    EXPECT_FALSE(
        FpBodyMatchesTopic(mqnames::kTopicFpReqMuteSettings,
                           R"({"MuteSettings":[0,0,0,0,0,0,0,0],"StartIndex":8,"EndIndex":16})"));
    // The video lines are 4 binary bytes, not decimal text of another length.
    EXPECT_TRUE(
        FpBodyMatchesTopic(mqnames::kTopicHwmDlbZoomVideoLinesBin, std::string("\x38\x04\0\0", 4)));
    // The same 1080 as text takes five bytes with its newline; above, 38 04 00 00 is 0x0438 in
    // little-endian order.
    EXPECT_FALSE(FpBodyMatchesTopic(mqnames::kTopicHwmDlbZoomVideoLinesBin, "1080\n"));
    // The decoder status is exactly 56 bytes.
    EXPECT_TRUE(FpBodyMatchesTopic(mqnames::kTopicDolbyDecoderStatus, std::string(56, '\0')));
    EXPECT_FALSE(FpBodyMatchesTopic(mqnames::kTopicDolbyDecoderStatus, std::string(57, '\0')));
    // Two speaker-assignment documents share the topic.
    EXPECT_EQ(FpDocumentsOf(mqnames::kTopicFpSpeakerAssign).size(), 2u);
    // Fitting one of the topic's two forms is enough.
    EXPECT_TRUE(FpBodyMatchesTopic(mqnames::kTopicFpSpeakerAssign,
                                   R"({"SpeakerRoutes":[1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})"));
    // Unknown topics have no document.
    std::string why;
    // The body {} is a valid document of another topic, so the refusal comes from the topic alone.
    EXPECT_FALSE(FpBodyMatchesTopic("NoSuchTopic", "{}", &why));
    // Pins a fragment of the reason, so rewording that message means changing this line too.
    EXPECT_NE(why.find("no document"), std::string::npos);
}

} // namespace
