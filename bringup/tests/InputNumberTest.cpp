// Strict parsing of the register tool's answers: the whole line is the
// number, or it is refused.

#include "InputNumber.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct DecimalCase {
    const char* text;
    int64_t min, max;
    bool ok;
    int64_t value;
};

const DecimalCase kDecimalCases[] = {
    {"16", 0, INT32_MAX, true, 16},
    {"  16  ", 0, INT32_MAX, true, 16},
    {"16\r", 0, INT32_MAX, true, 16},     // a line typed on a terminal set to CRLF
    {"0", 0, INT32_MAX, true, 0},
    {"-0", 0, INT32_MAX, true, 0},
    {"+7", INT32_MIN, INT32_MAX, true, 7},
    {"-1", INT32_MIN, INT32_MAX, true, -1},
    {"2147483647", 0, INT32_MAX, true, INT32_MAX},
    {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
    {"2147483648", 0, INT32_MAX, false, 0},  // one past the register number's range
    {"-2147483649", INT32_MIN, INT32_MAX, false, 0},
    {"99999999999999999999999", 0, INT32_MAX, false, 0}, // no overflow wrap-around
    {"-1", 0, INT32_MAX, false, 0},
    {"1025", 1, 1024, false, 0},
    {"0", 1, 1024, false, 0},
    {"", 0, 10, false, 0},
    {"   ", 0, 10, false, 0},
    {"-", INT32_MIN, INT32_MAX, false, 0},
    {"12abc", 0, INT32_MAX, false, 0},
    {"1 2", 0, INT32_MAX, false, 0},
    {"0x10", 0, INT32_MAX, false, 0},        // decimal answers take no hexadecimal
    {"1.5", 0, INT32_MAX, false, 0},
    {"abc", 0, INT32_MAX, false, 0},
};

TEST(InputNumberTest, DecimalAnswersAreWholeNumbersInRange)
{
    for (const DecimalCase& c : kDecimalCases) {
        int64_t value = 12345;
        EXPECT_EQ(ParseDecimal(c.text, c.min, c.max, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345) << '"' << c.text << "\": a refused answer leaves the value";
    }
}

struct HexCase {
    const char* text;
    bool ok;
    uint32_t value;
};

const HexCase kHexCases[] = {
    {"ffff8000", true, 0xFFFF8000u},
    {"0xFFFF8000", true, 0xFFFF8000u},
    {"0X1f", true, 0x1Fu},
    {" 80000010 ", true, 0x80000010u},
    {"0", true, 0},
    {"00000000", true, 0},
    {"123456789", false, 0}, // nine digits do not fit the register
    {"0x", false, 0},
    {"", false, 0},
    {"g1", false, 0},
    {"12 34", false, 0},
    {"-1", false, 0},
};

TEST(InputNumberTest, HexAnswersAreOneToEightDigits)
{
    for (const HexCase& c : kHexCases) {
        uint32_t value = 0xA5A5A5A5u;
        EXPECT_EQ(ParseHex32(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 0xA5A5A5A5u) << '"' << c.text << '"';
    }
}

} // namespace
