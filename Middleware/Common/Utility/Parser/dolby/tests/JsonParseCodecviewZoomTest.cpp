/*
 * Checks cJsonParseCodecviewZoom through its return values, its public members and the captured
 * log text. The fixture gives each test a new parser, and within a test that one parser takes
 * several messages in a row, so values left over from an earlier message would show. The expected
 * pairs follow from the channel count, which stays at its initial 16 unless a row sets it.
 */
#include "JsonParseCodecviewZoom.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

// The largest unsigned long. It is above half of any int32 channel count, so as a default it comes
// out of the pair rule as -1.
constexpr unsigned long kNoPair = static_cast<unsigned long>(-1);

class CodecviewZoom : public testing::Test
{
protected:
    // The logger is a static member of the parser class, not part of the object, so it is set
    // before the test body makes its first call that may log.
    void SetUp() override { cJsonParseCodecviewZoom::mpLogger = Logger::GetInstance(); }
    cJsonParseCodecviewZoom parser;
};

struct PairCase
{
    const char* json;
    int32_t channels;
    int result;
    int32_t pair;
};

// The rows sit on both sides of the limit: 16 channels keep pair 8 and refuse 9, and 9 channels
// refuse 5 because 9 / 2 is 4. Pair 0 fits a count of 0 but not one of -2. With 2147483647
// channels the largest pair that can be kept is 1073741823. Negative, text and fractional pairs
// return 0, while a pair that is merely too large returns 1.
TEST_F(CodecviewZoom, PairRuleAgainstTheChannelCount)
{
    const PairCase cases[] = {
        {R"({"Pair": 0})", 16, 1, 0},
        {R"({"Pair": 8})", 16, 1, 8},
        {R"({"Pair": 9})", 16, 1, -1},
        {R"({"Pair": 4})", 8, 1, 4},
        {R"({"Pair": 5})", 9, 1, -1},
        {R"({"Pair": 0})", 0, 1, 0},
        {R"({"Pair": 0})", -2, 1, -1},
        {R"({"Pair": 2147483648})", 16, 1, -1},
        {R"({"Pair": 18446744073709551615})", 2147483647, 1, -1},
        {R"({"Pair": 1073741823})", 2147483647, 1, 1073741823},
        {R"({"Pair": -2})", 16, 0, -1},
        {R"({"Pair": "2"})", 16, 0, -1},
        {R"({"Pair": 2.0})", 16, 0, -1},
        {R"({})", 16, 0, -1},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.json);
        parser.miChannelCount = c.channels;
        LogCapture log;
        EXPECT_EQ(parser.ParseDolbyZoom(c.json, kNoPair), c.result);
        // Each text here is a valid object, so even the rows that return 0 must not log the line
        // about the default.
        EXPECT_EQ(log.Take().find("Failed"), std::string::npos);
        EXPECT_EQ(parser.miPair, c.pair);
    }
}

// Integers that name no accepted type give NONE, and so do wrong JSON types. 4294967297 is 2^32 +
// 1 and would pass as connector 1 if it were cut to 32 bits; 18446744073709551615 becomes -1 in
// the signed view.
TEST_F(CodecviewZoom, SourceKeysReducedToAcceptedValues)
{
    struct Case
    {
        const char* json;
        SysIOConnectorType_e connector;
        SysInputType_e input;
    } cases[] = {
        {R"({"Pair": 2, "ConnectorType": 4, "InputType": 5})", SIOCT_NONE, SIT_AES},
        {R"({"ConnectorType": 1, "InputType": 2})", SIOCT_BNC, SIT_SDI},
        {R"({"ConnectorType": 2, "InputType": 9})", SIOCT_SFP, SIT_TOSLINK},
        {R"({"ConnectorType": 3, "InputType": 1})", SIOCT_OPTICAL, SIT_NONE},
        {R"({"ConnectorType": 6, "InputType": 4})", SIOCT_HD15, SIT_NONE},
        {R"({"ConnectorType": 10, "InputType": 11})", SIOCT_NONE, SIT_NONE},
        {R"({"ConnectorType": -1, "InputType": -7})", SIOCT_NONE, SIT_NONE},
        {R"({"ConnectorType": 4294967297, "InputType": 18446744073709551615})", SIOCT_NONE, SIT_NONE},
        {R"({"ConnectorType": "1", "InputType": 2.0})", SIOCT_NONE, SIT_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The result is not checked, because the rows after the first have no "Pair" and return 0,
        // yet their source keys must still be read.
        parser.ParseDolbyZoom(c.json, kNoPair);
        EXPECT_EQ(parser.mConnectorType, c.connector);
        EXPECT_EQ(parser.mInputType, c.input);
    }
}

TEST_F(CodecviewZoom, PerMessageMembersStartAfreshEachMessage)
{
    EXPECT_EQ(parser.ParseDolbyZoom(R"({"Pair": 3, "InputSrcIndex": 2, "SourcePair": 5,
        "PreambleStats": 7, "ConnectorType": 1, "InputType": 2, "IsClckSrcLocked": true})", kNoPair), 1);
    EXPECT_EQ(parser.miPair, 3);
    EXPECT_EQ(parser.miInputSrcIndex, 2);
    EXPECT_EQ(parser.miSourcePair, 5);
    EXPECT_EQ(parser.miPreambleStats, 7);
    EXPECT_TRUE(parser.mbIsClckSrcLocked);
    // The second message leaves some keys out and sends others with an unusable value: a negative
    // number, a text, a 1 for a bool. Both kinds must end at the reset value and not at what the
    // first message stored.
    EXPECT_EQ(parser.ParseDolbyZoom(R"({"Pair": -2, "SourcePair": -1, "PreambleStats": "7",
        "IsClckSrcLocked": 1})", kNoPair), 0);
    EXPECT_EQ(parser.miPair, -1);
    EXPECT_EQ(parser.miInputSrcIndex, -1);
    EXPECT_EQ(parser.miSourcePair, -1);
    EXPECT_EQ(parser.miPreambleStats, -1);
    EXPECT_EQ(parser.mConnectorType, SIOCT_NONE);
    EXPECT_EQ(parser.mInputType, SIT_NONE);
    EXPECT_FALSE(parser.mbIsClckSrcLocked);
}

// With 16 channels the default 3 is kept, while 9 is above 8 and becomes -1. The log shows the
// default as passed in, before the rule. miProgramme is set to 4 to show that a refused zoom
// message leaves the control members alone.
TEST_F(CodecviewZoom, FailureAppliesTheDefaultPairByTheSameRule)
{
    parser.miProgramme = 4;
    // Each refusal in a capture of its own: one site refuses all three, and
    // its later lines within the log's interval are held back (LogRate.h).
    auto refused = [&](const char* text, unsigned long defaultPair) {
        LogCapture log;
        EXPECT_EQ(parser.ParseDolbyZoom(text, defaultPair), 0);
        return log.Take();
    };
    std::string out = refused("{\"Pair\": 3", 3);
    EXPECT_EQ(parser.miPair, 3);
    out += refused("[3]", 9);
    EXPECT_EQ(parser.miPair, -1);
    out += refused(nullptr, kNoPair);
    EXPECT_EQ(parser.miPair, -1);
    // Only the cut-off object is a syntax error; "[3]" is valid JSON of the wrong kind and null
    // has no text, so this line appears once.
    EXPECT_EQ(CountOf(out, "\"Not a valid json string {\"Pair\": 3.\""), 1u) << out;
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 3\""), 1u) << out;
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 9\""), 1u) << out;
    // This number is how kNoPair prints where unsigned long has 64 bits.
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 18446744073709551615\""), 1u)
        << out;
    // Three lines about the default plus one syntax error make four.
    EXPECT_EQ(CountOf(out, "JsonParseCodecviewZoom.cpp|"), 4u) << out;
    EXPECT_EQ(parser.miProgramme, 4);
    EXPECT_TRUE(parser.mbLoudnessReset);
}

TEST_F(CodecviewZoom, DolbyControlMessages)
{
    EXPECT_EQ(parser.ParseDolbyEProgramNum(R"({"DeProgramSelect": 3})", 0), 1);
    EXPECT_EQ(parser.miProgramme, 3);
    // Control integers may be negative, unlike a zoom pair.
    EXPECT_EQ(parser.ParseDolbyED2Presentation(R"({"ED2PresentationSelect": -2})", 0), 1);
    EXPECT_EQ(parser.miPresentation, -2);
    parser.mbLoudnessReset = false;
    EXPECT_EQ(parser.ParseDolbyLoudnessRstMsg(R"({"LoudnessReset": false})"), 1);
    EXPECT_TRUE(parser.mbLoudnessReset);

    // Each refusal in a capture of its own: the three defaults share one site,
    // whose later lines within the log's interval are held back (LogRate.h).
    auto refused = [&](const std::function<void()>& call) {
        LogCapture log;
        call();
        return log.Take();
    };
    std::string out = refused([&] { EXPECT_EQ(parser.ParseDolbyEProgramNum(R"({"DeProgramSelect": "3"})", 7), 0); });
    EXPECT_EQ(parser.miProgramme, 7);
    out += refused([&] { EXPECT_EQ(parser.ParseDolbyED2Presentation(R"({})", 5), 0); });
    EXPECT_EQ(parser.miPresentation, 5);
    out += refused([&] { EXPECT_EQ(parser.ParseDolbyED2Presentation("{,}", 6), 0); });
    EXPECT_EQ(parser.miPresentation, 6);
    // Cleared first so that the refused message can show it leaves the flag alone; 0 is a number,
    // not a bool.
    parser.mbLoudnessReset = false;
    out += refused([&] { EXPECT_EQ(parser.ParseDolbyLoudnessRstMsg(R"({"LoudnessReset": 0})"), 0); });
    EXPECT_FALSE(parser.mbLoudnessReset);
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 7\""), 1u) << out;
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 5\""), 1u) << out;
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 6\""), 1u) << out;
    // The control messages ask for the upper-case form of the syntax error line, while the zoom
    // message uses the default form.
    EXPECT_EQ(CountOf(out, "\"NOT A VALID JSON STRING {,}.\""), 1u) << out;
    // The closing quote right after the space keeps this from matching the lines that end in 5, 6
    // or 7.
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to \""), 1u) << out;
}

// Default 1 is within 16 / 2 and differs from the reset value -1, so a miPair of 1 shows that the
// default was applied.
TEST_F(CodecviewZoom, MalformedTextsNeverThrowAndGiveTheDefaultPair)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        LogCapture log;
        EXPECT_EQ(parser.ParseDolbyZoom(text.text.c_str(), 1), 0);
        EXPECT_EQ(parser.miPair, 1);
        EXPECT_EQ(parser.ParseDolbyEProgramNum(text.text.c_str(), 2), 0);
        EXPECT_EQ(parser.miProgramme, 2);
        EXPECT_EQ(parser.ParseDolbyLoudnessRstMsg(text.text.c_str()), 0);
    }
}

} // namespace
