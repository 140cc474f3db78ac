/*
 * Checks how cOutputConfigParser reads the mute modes of two outputs and an origin flag, and how
 * mode texts map to numbers. ParseOutputConfig starts again from its defaults on each call, so
 * nothing from an earlier message survives. Its result tells whether the expected keys were
 * present, not whether their values were usable, and the members are filled even when it is false.
 */
#include "OutputConfigParser.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::MalformedText;

namespace {

struct OutputCase
{
    const char* name;
    const char* json;
    // False when OriginFromFp is absent although both modes were read; true when the three keys
    // exist with wrong types and the defaults stay.
    bool result;
    bool origin;
    // The text is kept as received even when it names no known mode: "postfade" is stored
    // unchanged with mode 0.
    const char* db25;
    const char* xlr;
    int32_t db25Mode;
    int32_t xlrMode;
};

const OutputCase kOutputCases[] = {
    {"WithoutOriginFillsButFails", R"({"DB25":"AlwaysMute","XLR":"Prefade"})", false, false,
     "AlwaysMute", "Prefade", 2, 0},
    {"AllKeys", R"({"DB25":"Postfade","XLR":"AlwaysMute","OriginFromFp":true})", true, true,
     "Postfade", "AlwaysMute", 1, 2},
    {"UnknownTextIsModeZero", R"({"DB25":"postfade","XLR":"Post","OriginFromFp":false})", true, false,
     "postfade", "Post", 0, 0},
    {"WrongTypesKeepDefaults", R"({"DB25":1,"XLR":null,"OriginFromFp":"yes"})", true, false,
     "Prefade", "Postfade", 0, 1},
    {"EmptyObject", "{}", false, false, "Prefade", "Postfade", 0, 1},
};

class OutputConfig : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputConfig, ReadsModesAndReportsTheRequiredKeys)
{
    const OutputCase& c = GetParam();
    cOutputConfigParser parser;
    // Loads values that differ from the defaults, so a row expecting "Prefade" with 0 and
    // "Postfade" with 1 proves the reset. ASSERT ends the test if this setup fails.
    ASSERT_TRUE(parser.ParseOutputConfig(
        R"({"DB25":"AlwaysMute","XLR":"AlwaysMute","OriginFromFp":true})"));
    EXPECT_EQ(parser.ParseOutputConfig(c.json), c.result);
    EXPECT_EQ(parser.mbOriginFromFp, c.origin);
    EXPECT_EQ(parser.msDB25, c.db25);
    EXPECT_EQ(parser.msXLR, c.xlr);
    EXPECT_EQ(parser.miDB25Mode, c.db25Mode);
    EXPECT_EQ(parser.miXLRMode, c.xlrMode);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputConfig, testing::ValuesIn(kOutputCases),
                         [](const auto& row) { return std::string(row.param.name); });

class OutputConfigMalformed : public testing::TestWithParam<MalformedText> {};

TEST_P(OutputConfigMalformed, FailsWithDefaults)
{
    cOutputConfigParser parser;
    // Text and mode are both moved off their defaults, "Postfade" and 1, to show that a rejected
    // text restores the pair together.
    parser.msXLR = "AlwaysMute";
    parser.miXLRMode = 2;
    EXPECT_FALSE(parser.ParseOutputConfig(GetParam().text.c_str()));
    EXPECT_EQ(parser.msXLR, "Postfade");
    EXPECT_EQ(parser.miXLRMode, 1);
    EXPECT_EQ(parser.msDB25, "Prefade");
}

INSTANTIATE_TEST_SUITE_P(Texts, OutputConfigMalformed,
                         testing::ValuesIn(parsertest::NonObjectTexts()), parsertest::MalformedName);

// The match is case-sensitive and covers the whole text, so "AlwaysMuteX" gives 0. Unknown, empty
// and null texts share that 0 with "Prefade", so a caller cannot tell them apart by the number.
TEST(OutputMuteMode, ComparesWholeTextsExactly)
{
    const struct {
        const char* text;
        int mode;
    } rows[] = {{"Prefade", 0}, {"Postfade", 1}, {"AlwaysMute", 2}, {"Always Mute", 0},
                {"AlwaysMuteX", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(ConvertToOutputMuteModeFromString(row.text), row.mode)
            << (row.text != nullptr ? row.text : "(null)");
}

} // namespace
