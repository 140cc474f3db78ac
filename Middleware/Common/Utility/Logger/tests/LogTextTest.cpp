#include "LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

struct Utf8Case
{
    const char* name;
    std::string in;
    std::string out;
};

// Expected results from the Unicode standard's recommended practice for
// U+FFFD substitution (one per maximal subpart), chapter 3.9.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "plain text", "plain text"},
    {"two, three and four bytes kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     "a" + kFFFD + kFFFD + kFFFD + "b" + kFFFD + "c" + kFFFD + kFFFD + "d"},
    {"FF FE", "\xFF\xFE", kFFFD + kFFFD},
    {"overlong C0 AF", "\xC0\xAF", kFFFD + kFFFD},
    {"overlong E0 80 80", "\xE0\x80\x80", kFFFD + kFFFD + kFFFD},
    {"surrogate ED A0 80", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
    {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
    {"truncated at the end", "ok\xE2\x82", "ok" + kFFFD},
    {"lone continuation", "\x80x", kFFFD + "x"},
    {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(LogTextTest, IllFormedUtf8IsReplacedPerMaximalSubpart)
{
    for (const Utf8Case& c : kUtf8Cases)
        EXPECT_EQ(LogValidUtf8(c.in), c.out) << c.name;
    EXPECT_EQ(LogValidUtf8(nullptr, 3), "");
}

TEST(LogTextTest, ControlCharactersAreShownNotSent)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"line\nfake line\r", "line\\x0Afake line\\x0D"},
        {"tab\tDEL\x7F", "tab\\x09DEL\\x7F"},
        {"C1 CSI \xC2\x9B and NEL \xC2\x85", "C1 CSI \\u009B and NEL \\u0085"},
        {"raw CSI byte \x9B", "raw CSI byte " + kFFFD},
        {"kept: \xC2\xA0 \xC3\xA9", "kept: \xC2\xA0 \xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogVisibleText(c.in), c.out) << c.in;
}

TEST(LogTextTest, ShownTextIsBoundedVisibleAndSaysWhatWasCut)
{
    const struct
    {
        const char* in;
        size_t limit;
        std::string out;
    } cases[] = {
        {nullptr, 8, ""},
        {"short", 8, "short"},
        {"exactly8", 8, "exactly8"},
        {"nine char", 8, "nine cha ... (9 bytes)"},
        // The limit counts what is shown: an escape is never split.
        {"\x1B[2Jclear", 4, "\\x1B ... (9 bytes)"},
        {"ab\x1B[2J", 5, "ab ... (6 bytes)"},
        {"C1:\xC2\x9B", 8, "C1: ... (5 bytes)"},
        {"C1:\xC2\x9B", 9, "C1:\\u009B"},
        // Nor a character: the euro sign takes three bytes.
        {"12\xE2\x82\xAC", 4, "12 ... (5 bytes)"},
        {"12\xE2\x82\xAC", 5, "12\xE2\x82\xAC"},
        // Ill-formed bytes show as U+FFFD, three bytes each.
        {"\xFF\xFE", 6, kFFFD + kFFFD},
        {"\xFF\xFE", 5, kFFFD + " ... (2 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogShownText(c.in, c.limit), c.out) << (c.in != nullptr ? c.in : "null") << " / " << c.limit;
    // A 10 MiB document shows its head and its size, at the default bound.
    const std::string big(10 << 20, '{');
    EXPECT_EQ(LogShownText(big), std::string(kLogShownBytes, '{') + " ... (10485760 bytes)");
    EXPECT_EQ(LogShownText(big.c_str(), 128), std::string(128, '{') + " ... (10485760 bytes)");
    // A frame's data need not end in a zero, and may hold one.
    EXPECT_EQ(LogShownText("a\0b\x1B[Xtail", 6, 64), "a\\x00b\\x1B[X");
}

} // namespace
