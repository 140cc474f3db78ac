/*
 * Checks how cJsonParseMute turns JSON text into a channel mute mask, a pair of indices and a
 * hide-video flag. The fixture sets the static logger before a test body runs, and table rows hand
 * in the channel count and the old mask through public members before ParseMutes is called. A
 * parse returns 1 on success; on failure it returns 0 and stores the caller's default. A
 * LogCapture has to exist before the call whose message is counted.
 */
#include "JsonParseMute.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

// All bits set. With a 64-bit unsigned long it is logged as 18446744073709551615, while the 32-bit
// mask ends as 0xFFFFFFFF.
constexpr unsigned long kAllMuted = static_cast<unsigned long>(-1);

class Mute : public testing::Test
{
protected:
    void SetUp() override { cJsonParseMute::mpLogger = Logger::GetInstance(); }
    cJsonParseMute parser;
};

struct MuteCase
{
    const char* name;
    const char* json;
    // Counts above 32 act as 32: with 1000 and the array [0], bit 0 is cleared and bits 1 to 31
    // are set, giving 0xFFFFFFFE.
    uint32_t count;
    // The old mask matters because a non-integer element leaves its bit alone: 0x7 with [0, "x",
    // 0] loses bits 0 and 2 and becomes 0x2. Bits at or above the count also survive.
    uint32_t maskBefore;
    uint32_t maskAfter;
};

// Bit i of the mask is channel i; channels not in the array count as muted.
const MuteCase kMuteCases[] = {
    {"MissingChannelsMuted", R"({"MuteSettings": [0, 1]})", 16, 0, 0x0000FFFEu},
    {"NonIntegerLeavesBit", R"({"MuteSettings": [0, "x", 0]})", 3, 0x7u, 0x2u},
    {"NonIntegerLeavesClearBit", R"({"MuteSettings": [1, 1.0, true, null, [], {}]})", 6, 0x0u, 0x1u},
    {"NonZeroIntegersMute", R"({"MuteSettings": [-1, 2, 4294967296, 0]})", 4, 0x0u, 0x7u},
    {"OnlyBelowTheCount", R"({"MuteSettings": [0, 0, 0, 0, 1, 1]})", 4, 0xFFFFFFFFu, 0xFFFFFFF0u},
    {"EmptyArrayMutesCountedChannels", R"({"MuteSettings": []})", 16, 0xFFFF0000u, 0xFFFFFFFFu},
    {"CountZeroChangesNothing", R"({"MuteSettings": [1]})", 0, 0x5u, 0x5u},
    {"FullMask", R"({"MuteSettings": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})",
     32, 0xFFFFFFFFu, 0x0u},
    {"CountAbove32Clamped", R"({"MuteSettings": [0]})", 1000, 0x1u, 0xFFFFFFFEu},
};

class MuteTable : public Mute, public testing::WithParamInterface<MuteCase> {};

TEST_P(MuteTable, MaskFromTheArray)
{
    const MuteCase& c = GetParam();
    parser.muMuteCount = c.count;
    parser.muMuteMask = c.maskBefore;
    EXPECT_EQ(parser.ParseMutes(c.json, kAllMuted), 1);
    EXPECT_EQ(parser.muMuteMask, c.maskAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, MuteTable, testing::ValuesIn(kMuteCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Mute, IndicesTakenFromAnyObject)
{
    EXPECT_EQ(parser.ParseMutes(R"({"StartIndex": 2, "EndIndex": 9, "MuteSettings": []})", kAllMuted), 1);
    EXPECT_EQ(parser.miStartIndex, 2);
    EXPECT_EQ(parser.miEndIndex, 9);
    parser.muMuteMask = 0;
    LogCapture log;
    // The call fails for want of MuteSettings, yet the indices are still stored: 4 is taken, while
    // the string "5" is ignored and 9 stays from the parse before. The default 0x1234 appears in
    // the log as decimal 4660.
    EXPECT_EQ(parser.ParseMutes(R"({"StartIndex": 4, "EndIndex": "5"})", 0x1234), 0);
    const std::string out = log.Take();
    EXPECT_EQ(parser.miStartIndex, 4);
    EXPECT_EQ(parser.miEndIndex, 9);
    EXPECT_EQ(parser.muMuteMask, 0x1234u);
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 4660\""), 1u) << out;
}

TEST_F(Mute, MalformedTextsGiveTheDefaultMask)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        parser.muMuteMask = 0;
        LogCapture log;
        EXPECT_EQ(parser.ParseMutes(text.text.c_str(), kAllMuted), 0);
        EXPECT_EQ(parser.muMuteMask, 0xFFFFFFFFu);
        EXPECT_EQ(CountOf(log.Take(),
                          "\"Failed to parse message setting default to 18446744073709551615\""),
                  1u);
    }
    parser.muMuteMask = 0;
    // Valid JSON whose MuteSettings is an object instead of an array fails too, and the default
    // 0xFF replaces the mask.
    EXPECT_EQ(parser.ParseMutes(R"({"MuteSettings": {"0": 1}})", 0xFF), 0);
    EXPECT_EQ(parser.muMuteMask, 0xFFu);
    EXPECT_EQ(parser.ParseMutes(nullptr, 0), 0);
    EXPECT_EQ(parser.muMuteMask, 0u);
}

TEST_F(Mute, SwitchVideo)
{
    struct Case
    {
        const char* json;
        // Becomes the hide flag itself when ShowVideo is not a JSON boolean; it is not inverted as
        // a parsed value is.
        bool defaultFlag;
        int result;
        bool hide;
    } cases[] = {
        {R"({"ShowVideo": true})", true, 1, false},
        {R"({"ShowVideo": false})", false, 1, true},
        {R"({"ShowVideo": "true"})", false, 0, false},
        {R"({"ShowVideo": 1})", true, 0, true},
        {R"({})", false, 0, false},
        {"[true]", true, 0, true},
        {"{", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Starting from the opposite of the expected value proves that the parser writes the flag
        // in failing rows as well.
        parser.mbHideVideo = !c.hide;
        LogCapture log;
        EXPECT_EQ(parser.ParseSwitchVideo(c.json, c.defaultFlag), c.result);
        EXPECT_EQ(parser.mbHideVideo, c.hide);
        EXPECT_EQ(CountOf(log.Take(), "\"Failed to parse message ShowVideo\""), c.result == 0 ? 1u : 0u);
    }
}

} // namespace
