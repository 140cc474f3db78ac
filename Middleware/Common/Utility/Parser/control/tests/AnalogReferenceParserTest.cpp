/*
 * Checks how the analog reference parser reads two levels nested under "ReferenceLevel" and a flag
 * beside them. A table runs each document through a parser that already holds other values, so
 * reading, the return value and the reset are tested together. Malformed and null texts have their
 * own tests, where failure must leave the defaults 4, -16 and false.
 */
#include "AnalogReferenceParser.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::MalformedText;

namespace {

struct ReferenceCase
{
    const char* name;
    const char* json;
    bool result;
    bool origin;
    int32_t analog;
    int32_t digital;
};

// The result follows the presence of keys, not their use: "Analog":"10" succeeds with the default
// 4, while a missing "Analog" fails although the digital -20 is still taken. 2147483648 is one
// above the int32 range and 1.5 is no integer, so both leave the defaults.
const ReferenceCase kCases[] = {
    {"BothLevels", R"({"ReferenceLevel":{"Analog":10,"Digital":-20},"OriginFromFp":true})", true, true,
     10, -20},
    {"WithoutAnalogFails", R"({"ReferenceLevel":{"Digital":-20}})", false, false, 4, -20},
    {"NotAnObjectIsTrueWithDefaults", R"({"ReferenceLevel":5})", true, false, 4, -16},
    {"NoReferenceLevelFails", R"({"OriginFromFp":true})", false, true, 4, -16},
    {"AnalogOfWrongTypeIsPresent", R"({"ReferenceLevel":{"Analog":"10","Digital":1.5}})", true, false,
     4, -16},
    {"AnalogOnly", R"({"ReferenceLevel":{"Analog":-3}})", true, false, -3, -16},
    {"LevelsBeyondInt32KeepDefaults",
     R"({"ReferenceLevel":{"Analog":2147483648,"Digital":-2147483649}})", true, false, 4, -16},
    {"OriginOneIsNotBoolean", R"({"ReferenceLevel":{"Analog":0},"OriginFromFp":1})", true, false, 0,
     -16},
    {"NestedKeysAreCaseSensitive", R"({"ReferenceLevel":{"analog":7,"Digital":-7}})", false, false, 4,
     -7},
};

class AnalogReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(AnalogReference, ReadsNestedLevels)
{
    const ReferenceCase& c = GetParam();
    cAnalogReferenceParser parser;
    // This first document leaves 99, 99 and true behind, so a row that expects 4, -16 or false
    // also proves that the second parse resets the object.
    ASSERT_TRUE(parser.ParseAnalogReference(
        R"({"ReferenceLevel":{"Analog":99,"Digital":99},"OriginFromFp":true})"));
    EXPECT_EQ(parser.ParseAnalogReference(c.json), c.result);
    EXPECT_EQ(parser.mbOriginFromFp, c.origin);
    EXPECT_EQ(parser.miAnalog, c.analog);
    EXPECT_EQ(parser.miDigital, c.digital);
}

INSTANTIATE_TEST_SUITE_P(Table, AnalogReference, testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

class AnalogReferenceMalformed : public testing::TestWithParam<MalformedText> {};

TEST_P(AnalogReferenceMalformed, FailsWithDefaults)
{
    cAnalogReferenceParser parser;
    // Values that differ from the defaults, so that the checks below can tell a reset from a parse
    // that touched nothing.
    parser.miAnalog = 1;
    parser.mbOriginFromFp = true;
    EXPECT_FALSE(parser.ParseAnalogReference(GetParam().text.c_str()));
    EXPECT_EQ(parser.miAnalog, 4);
    EXPECT_EQ(parser.miDigital, -16);
    EXPECT_FALSE(parser.mbOriginFromFp);
}

INSTANTIATE_TEST_SUITE_P(Texts, AnalogReferenceMalformed,
                         testing::ValuesIn(parsertest::NonObjectTexts()), parsertest::MalformedName);

TEST(AnalogReference, NullTextFails)
{
    cAnalogReferenceParser parser;
    EXPECT_FALSE(parser.ParseAnalogReference(nullptr));
    EXPECT_EQ(parser.miAnalog, 4);
}

} // namespace
