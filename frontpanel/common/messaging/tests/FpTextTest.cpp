/*
 * Checks that CopyUtf8Prefix shortens a text to fit a field, terminator included, and drops a
 * multi-byte character whole when it does not fit. A table of texts and sizes covers the cuts, and
 * two single tests cover size zero and a std::string with a NUL inside.
 */
#include "FpText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CutCase
{
    const char* name;
    const char* text;
    // Counts the terminator and must not exceed the 16 bytes of the test's field.
    size_t size;
    const char* expected;
};

class CopyUtf8 : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CopyUtf8, CutsWithoutSplittingACharacter)
{
    const CutCase& c = GetParam();
    char field[16];
    // Filling with 'Z' keeps leftover zero bytes from passing for a terminator.
    memset(field, 'Z', sizeof field);
    CopyUtf8Prefix(field, c.size, c.text);
    // With size 5 there is room for four bytes of text: "ab" and the two-byte é fit, while after
    // "abc" the é would need a fifth byte and is left out.
    EXPECT_STREQ(field, c.expected);
}

// "é" is C3 A9, "€" is E2 82 AC, "𝄞" is F0 9D 84 9E.
INSTANTIATE_TEST_SUITE_P(Cases, CopyUtf8,
                         ::testing::Values(CutCase{"Fits", "Title", 16, "Title"},
                                           CutCase{"AsciiCut", "Notification", 6, "Notif"},
                                           CutCase{"TwoByteWhole", "ab\xC3\xA9", 5, "ab\xC3\xA9"},
                                           CutCase{"TwoByteCut", "abc\xC3\xA9", 5, "abc"},
                                           CutCase{"ThreeByteCut", "a\xE2\x82\xAC", 4, "a"},
                                           CutCase{"FourByteCut",
                                                   "\xF0\x9D\x84\x9E"
                                                   "x",
                                                   4, ""},
                                           CutCase{"FourByteWhole",
                                                   "\xF0\x9D\x84\x9E"
                                                   "x",
                                                   5, "\xF0\x9D\x84\x9E"},
                                           CutCase{"Null", nullptr, 8, ""},
                                           CutCase{"SizeOne", "abc", 1, ""}),
                         [](const ::testing::TestParamInfo<CutCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(CopyUtf8Prefix, SizeZeroWritesNothing)
{
    char field[2] = {'a', 'b'};
    CopyUtf8Prefix(field, 0, "x");
    // Size zero has no room even for a terminator, so the field must stay as it was.
    EXPECT_EQ(field[0], 'a');
    EXPECT_EQ(field[1], 'b');
}

TEST(CopyUtf8Prefix, StringWithNulEndsThere)
{
    char field[8];
    // The explicit length 5 keeps the NUL and "cd" inside the string.
    CopyUtf8Prefix(field, std::string("ab\0cd", 5));
    EXPECT_STREQ(field, "ab");
}

} // namespace
