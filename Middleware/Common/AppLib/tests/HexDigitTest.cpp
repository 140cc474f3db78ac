// Hexadecimal digits and byte strings as key files, MAC addresses and
// register values write them.

#include "HexDigit.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HexDigitTest, DigitsOfBothCasesAndNothingElse)
{
    const struct {
        char c;
        // The refused characters include the direct neighbours of the digit ranges: '/' and ':'
        // around 0-9, '@' and 'G' around A-F, '`' and 'g' around a-f. A bound off by one fails
        // here.
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
                 {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigit(c.c), c.value) << "'" << c.c << "'";
}

TEST(HexDigitTest, BytesHighDigitFirst)
{
    uint8_t out[4] = {};
    ASSERT_TRUE(HexBytes("00Ff7a10", 4, out));
    const uint8_t want[4] = {0x00, 0xFF, 0x7A, 0x10};
    EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
}

TEST(HexDigitTest, BytesStopAtTheFirstOtherCharacter)
{
    // The 0xEE filler shows which bytes were left unwritten.
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(HexBytes("12x456", 3, out));
    EXPECT_EQ(out[0], 0x12) << "the byte before the bad digit is written";
    EXPECT_EQ(out[1], 0xEE);
    // Here the bad character is the first digit of the last pair.
    EXPECT_FALSE(HexBytes("1234 6", 3, out));
    EXPECT_TRUE(HexBytes("", 0, out)) << "no digits make no bytes";
}
