/*
 * Checks the reader that turns an SDI status message into public fields. Each call first puts the
 * fields back to their start values and then takes each key that has the right type, so a reused
 * parser carries nothing over from an earlier message. The result tells whether the required keys
 * were present, not whether their values were usable. Fields may therefore be filled when the call
 * returns false, and may hold start values when it returns true.
 */
#include "JsonParserSDIStatus.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StatusCase
{
    const char* name;
    const char* json;
    // True when EncodedStatus, Slot, Status, Type, IsVideoEnabled and ClkSrcLockStatus are all
    // present, whatever their types. HdrStatus and SignalStatusStr are optional.
    bool result;
    // Signed, although the message may carry an unsigned word: 2147484166 is 0x80000206 and is
    // expected with the same bits, as a negative number. A value of 2^32 doesn't fit and leaves
    // -1.
    int32_t encoded;
    int32_t slot;
    int32_t status;
    int32_t type;
    int32_t clock;
    int32_t hdr;
    bool video;
    const char* text;
};

// The start values seen in these rows are -1 for the integers, 0 for the HDR status, false for
// video and "Signal Unlocked" for the text. A key of the wrong type leaves its start value: 2.0 is
// not an integer, and 1 is not a bool. A missing Slot makes the result false but doesn't stop the
// later keys from being read.
const StatusCase kStatusCases[] = {
    {"Complete",
     R"({"EncodedStatus": 518, "Slot": 0, "Status": 1, "Type": 2, "IsVideoEnabled": true,
         "ClkSrcLockStatus": 1, "HdrStatus": 2, "SignalStatusStr": "HD/1080i/59.94Hz"})",
     true, 518, 0, 1, 2, 1, 2, true, "HD/1080i/59.94Hz"},
    {"EncodedStatusAsText",
     R"({"EncodedStatus": "518", "Slot": 0, "Status": 1, "Type": 2, "IsVideoEnabled": true,
         "ClkSrcLockStatus": 1})",
     true, -1, 0, 1, 2, 1, 0, true, "Signal Unlocked"},
    {"SlotMissingStillReadsTheRest",
     R"({"EncodedStatus": 518, "Status": 1, "Type": 2, "IsVideoEnabled": true,
         "ClkSrcLockStatus": 0, "HdrStatus": 4})",
     false, 518, -1, 1, 2, 0, 4, true, "Signal Unlocked"},
    {"VideoEnabledOneIsNotBool",
     R"({"EncodedStatus": 0, "Slot": 1, "Status": 0, "Type": 0, "IsVideoEnabled": 1,
         "ClkSrcLockStatus": 0})",
     true, 0, 1, 0, 0, 0, 0, false, "Signal Unlocked"},
    {"WordWithBit31", R"({"EncodedStatus": 2147484166})", false, static_cast<int32_t>(0x80000206u),
     -1, -1, -1, -1, 0, false, "Signal Unlocked"},
    {"NegativeWord", R"({"EncodedStatus": -2})", false, -2, -1, -1, -1, -1, 0, false,
     "Signal Unlocked"},
    {"BeyondThirtyTwoBits", R"({"EncodedStatus": 4294967296, "Slot": 2.0, "SignalStatusStr": 5})", false,
     -1, -1, -1, -1, -1, 0, false, "Signal Unlocked"},
    {"NullsArePresent",
     R"({"EncodedStatus": null, "Slot": null, "Status": null, "Type": null, "IsVideoEnabled": null,
         "ClkSrcLockStatus": null})",
     true, -1, -1, -1, -1, -1, 0, false, "Signal Unlocked"},
};

class SdiStatusMessage : public testing::TestWithParam<StatusCase> {};

TEST_P(SdiStatusMessage, StartsFromTheStartValuesEveryTime)
{
    const StatusCase& c = GetParam();
    // One parser takes both messages, because a fresh one would hide values left over from the
    // first.
    cJsonParserSDIStatus parser;
    // An earlier complete message must leave no trace.
    ASSERT_TRUE(parser.ParseSDIStatus(R"({"EncodedStatus": 7, "Slot": 7, "Status": 7, "Type": 7,
        "IsVideoEnabled": true, "ClkSrcLockStatus": 7, "HdrStatus": 7, "SignalStatusStr": "old"})"));
    EXPECT_EQ(parser.ParseSDIStatus(c.json), c.result);
    EXPECT_EQ(parser.miEncodedStatus, c.encoded);
    EXPECT_EQ(parser.miSlot, c.slot);
    EXPECT_EQ(parser.miStatus, c.status);
    EXPECT_EQ(parser.miType, c.type);
    EXPECT_EQ(parser.miClkSrcLockStatus, c.clock);
    EXPECT_EQ(parser.miHdrStatus, c.hdr);
    EXPECT_EQ(parser.mbIsVideoEnabled, c.video);
    EXPECT_EQ(parser.msSignalStatusStr, c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, SdiStatusMessage, testing::ValuesIn(kStatusCases),
                         [](const auto& row) { return std::string(row.param.name); });

class SdiStatusMalformed : public testing::TestWithParam<parsertest::MalformedText> {};

TEST_P(SdiStatusMalformed, RefusedWithStartValues)
{
    cJsonParserSDIStatus parser;
    // Set by hand to values other than the start values, so the checks below prove that a refused
    // text still resets the fields.
    parser.miSlot = 3;
    parser.msSignalStatusStr = "old";
    EXPECT_FALSE(parser.ParseSDIStatus(GetParam().text.c_str()));
    EXPECT_EQ(parser.miSlot, -1);
    EXPECT_EQ(parser.msSignalStatusStr, "Signal Unlocked");
}

INSTANTIATE_TEST_SUITE_P(Inputs, SdiStatusMalformed, testing::ValuesIn(parsertest::NonObjectTexts()),
                         parsertest::MalformedName);

TEST(SdiStatusMessageNull, NullTextRefusedWithStartValues)
{
    cJsonParserSDIStatus parser;
    // HdrStatus starts at 0 rather than -1, so 3 is used here to make the reset visible.
    parser.miHdrStatus = 3;
    EXPECT_FALSE(parser.ParseSDIStatus(nullptr));
    EXPECT_EQ(parser.miHdrStatus, 0);
}

TEST(SdiStatusMessageLong, LongStatusTextKeptWhole)
{
    const std::string text = parsertest::LongText(1 << 20);
    cJsonParserSDIStatus parser;
    // The required keys are missing, so the result is false, but the text of 1 << 20 = 1048576
    // characters must still arrive uncut.
    EXPECT_FALSE(parser.ParseSDIStatus((R"({"SignalStatusStr": ")" + text + "\"}").c_str()));
    EXPECT_EQ(parser.msSignalStatusStr, text);
}

} // namespace
