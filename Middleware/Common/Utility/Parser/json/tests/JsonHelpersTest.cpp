/*
 * Checks the JSON helpers for syntax handling, nesting depth, strict types and bounded copying.
 * Each test builds its own document or buffer, so they can run in any order.
 */
#include "JsonHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace jsonhelpers;

// The refusals cover null, empty, unclosed, doubled and trailing-comma texts. An array passes
// Parse but fails ParseObject, which is the one difference between the two.
TEST(JsonHelpers, ParseRefusesNullBrokenAndTrailingTexts)
{
    rapidjson::Document doc;
    EXPECT_FALSE(Parse(doc, nullptr));
    EXPECT_FALSE(Parse(doc, ""));
    EXPECT_FALSE(Parse(doc, "{\"a\":1"));
    EXPECT_FALSE(Parse(doc, "{} {}"));
    EXPECT_FALSE(Parse(doc, "{\"a\":1,}"));
    EXPECT_TRUE(Parse(doc, " \n{\"a\":1}\t "));
    EXPECT_TRUE(Parse(doc, "[1,2]"));
    EXPECT_FALSE(ParseObject(doc, "[1,2]"));
    EXPECT_TRUE(ParseObject(doc, "{}"));
}

TEST(JsonHelpers, DeepNestingParsesWithoutRecursion)
{
    // A parser that recursed once per bracket would risk running out of stack at this depth.
    const size_t depth = 200000;
    std::string text(depth, '[');
    text.append(depth, ']');
    rapidjson::Document doc;
    EXPECT_TRUE(Parse(doc, text.c_str()));
    EXPECT_FALSE(ParseObject(doc, text.c_str()));
}

TEST(JsonHelpers, ReadersTakeOnlyTheirType)
{
    rapidjson::Document doc;
    // The number u exceeds int32 but fits uint32, big is the largest uint64, and s holds a zero
    // character in its middle.
    ASSERT_TRUE(ParseObject(doc, R"({"i":-5,"u":4000000000,"big":18446744073709551615,
        "f":1.5,"b":true,"s":"te\u0000xt","o":{},"a":[]})"));
    int32_t i = 7;
    EXPECT_TRUE(ReadInt(doc, "i", i));
    EXPECT_EQ(i, -5);
    EXPECT_FALSE(ReadInt(doc, "u", i));
    EXPECT_FALSE(ReadInt(doc, "f", i));
    EXPECT_FALSE(ReadInt(doc, "missing", i));
    // Still the -5 of the successful read, which shows that the three refusals left the target
    // alone.
    EXPECT_EQ(i, -5);
    uint32_t u = 1;
    EXPECT_FALSE(ReadUint(doc, "i", u));
    EXPECT_TRUE(ReadUint(doc, "u", u));
    EXPECT_EQ(u, 4000000000u);
    uint64_t ll = 0;
    EXPECT_FALSE(ReadUint64(doc, "i", ll));
    EXPECT_TRUE(ReadUint64(doc, "big", ll));
    EXPECT_EQ(ll, UINT64_MAX);
    bool b = false;
    EXPECT_FALSE(ReadBool(doc, "i", b));
    EXPECT_TRUE(ReadBool(doc, "b", b));
    EXPECT_TRUE(b);
    double d = 0;
    EXPECT_TRUE(ReadNumber(doc, "f", d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_FALSE(ReadNumber(doc, "s", d));
    std::string s;
    EXPECT_FALSE(ReadString(doc, "b", s));
    EXPECT_TRUE(ReadString(doc, "s", s));
    // Five characters, t, e, zero, x and t, so the string was not cut at the zero.
    EXPECT_EQ(s.size(), 5u);
    EXPECT_NE(ObjectMember(doc, "o"), nullptr);
    EXPECT_EQ(ObjectMember(doc, "a"), nullptr);
    EXPECT_NE(ArrayMember(doc, "a"), nullptr);
    EXPECT_EQ(ArrayMember(doc, "o"), nullptr);
    // Lookups on a value that is not an object find nothing instead of throwing.
    EXPECT_EQ(Member(doc["a"], "x"), nullptr);
    // The value of i is a number, so the lookup inside it has to fail quietly.
    EXPECT_FALSE(ReadInt(doc["i"], "x", i));
}

TEST(JsonHelpers, CopyTextBoundsAndTerminates)
{
    char field[8];
    // Filled with x so that a missing terminator would show up as extra characters in the
    // comparison.
    memset(field, 'x', sizeof(field));
    CopyText(field, "0123456789");
    // Seven characters and the zero fill the eight bytes exactly.
    EXPECT_STREQ(field, "0123456");
    CopyText(field, "ab");
    EXPECT_STREQ(field, "ab");
    CopyText(field, nullptr);
    EXPECT_STREQ(field, "");
}
