/*
 * Checks two readers of JSON text: one fills a caller's rotary encoder event, the other keeps
 * headphone and speaker state in its own fields. Table rows drive the encoder through well-formed
 * objects, and one shared list of texts that are not a single JSON object drives both readers.
 * Their failure results differ: the encoder returns -1 and prints one line, while the headphone
 * reader returns 0 and prints nothing. In both cases the values held before the call must survive.
 */
#include "JsonParseHwmMessages.h"

#include "ParserTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kEncoderFailure[] =
    "ZUZ ERROR : Rotary Encoder json string did not contain a valid Json Object.\n";

struct EncoderCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* json;
    // Initialised by position with the absolute count first, so CountChange 3 with CountAbsolute
    // 120 is written {120, 3, 0, 0}.
    RotaryEncEvent_t event; // CountAbsolute, CountChange, SwitchChange, SwitchAbsolute
};

// Counts keep their low 16 bits as a signed number: 70000 - 65536 = 4464, and -70000 + 65536 =
// -4464. A value that is not a 32-bit integer reads as 0, like a missing key. A SwitchChange of 1
// without a turn clears the switch fields too, but 2 is reported without any turn.
const EncoderCase kEncoderCases[] = {
    {"TurnWithoutSwitch", R"({"CountChange": 3, "CountAbsolute": 120})", {120, 3, 0, 0}},
    {"SwitchOnlyGivesNoEvent", R"({"SwitchChange": 1, "SwitchAbsolute": 1, "CountChange": 0})",
     {0, 0, 0, 0}},
    {"SwitchWithTurn", R"({"SwitchChange": 1, "SwitchAbsolute": 1, "CountChange": -1})", {0, -1, 1, 1}},
    {"PressedSwitch", R"({"SwitchChange": 2, "SwitchAbsolute": 1})", {0, 0, 2, 1}},
    {"EmptyObject", "{}", {0, 0, 0, 0}},
    {"LowSixteenBits", R"({"CountChange": 70000, "CountAbsolute": -70000})", {-4464, 4464, 0, 0}},
    {"NonIntegersCountAsAbsent",
     R"({"CountChange": 2.5, "CountAbsolute": "7", "SwitchChange": true, "SwitchAbsolute": 4294967296})",
     {0, 0, 0, 0}},
    {"MistypedSwitchCountsAsZero", R"({"SwitchChange": "1", "CountAbsolute": 9})", {9, 0, 0, 0}},
};

class RotaryEncoder : public testing::TestWithParam<EncoderCase> {};

TEST_P(RotaryEncoder, Event)
{
    const EncoderCase& c = GetParam();
    cJsonParseRotaryEncoder parser(nullptr);
    RotaryEncEvent_t event = {};
    // The result is 1 for any valid object, even when the event comes out all zero, so callers
    // can't use it to tell whether something happened.
    EXPECT_EQ(parser.ParseRotaryEncodeData(c.json, &event), 1);
    EXPECT_EQ(event.CountAbsolute, c.event.CountAbsolute);
    EXPECT_EQ(event.CountChange, c.event.CountChange);
    EXPECT_EQ(event.SwitchChange, c.event.SwitchChange);
    EXPECT_EQ(event.SwitchAbsolute, c.event.SwitchAbsolute);
}

INSTANTIATE_TEST_SUITE_P(Table, RotaryEncoder, testing::ValuesIn(kEncoderCases),
                         [](const auto& row) { return std::string(row.param.name); });

class HwmMalformed : public testing::TestWithParam<parsertest::MalformedText> {};

TEST_P(HwmMalformed, EncoderPrintsOneLineAndLeavesTheEvent)
{
    cJsonParseRotaryEncoder parser;
    // Four different non-zero values, so that clearing, overwriting or swapping any field on the
    // failure path would show.
    RotaryEncEvent_t event = {1, 2, 3, 4};
    const std::string printed = testsupport::StdoutOf(
        [&] { EXPECT_EQ(parser.ParseRotaryEncodeData(GetParam().text.c_str(), &event), -1); });
    EXPECT_EQ(printed, kEncoderFailure);
    EXPECT_EQ(event.CountAbsolute, 1);
    EXPECT_EQ(event.CountChange, 2);
    EXPECT_EQ(event.SwitchChange, 3);
    EXPECT_EQ(event.SwitchAbsolute, 4);
}

TEST_P(HwmMalformed, HeadPhoneStatusReturnsZeroSilently)
{
    cHeadPhoneDetectionStatus status;
    // Both fields are moved off their start values, false and 3, so a reader that reset itself on
    // bad input would fail here as well as one that stored something.
    status.mbIsHeadPhonePlugged = true;
    status.miSpeakerMute = 1;
    const std::string printed =
        testsupport::StdoutOf([&] { EXPECT_EQ(status.ParseStatus(GetParam().text.c_str()), 0); });
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(status.mbIsHeadPhonePlugged);
    EXPECT_EQ(status.miSpeakerMute, 1);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HwmMalformed, testing::ValuesIn(parsertest::NonObjectTexts()),
                         parsertest::MalformedName);

TEST(RotaryEncoderNull, NullTextOrEventNeverCrashes)
{
    cJsonParseRotaryEncoder parser;
    RotaryEncEvent_t event = {};
    const std::string printed =
        testsupport::StdoutOf([&] { EXPECT_EQ(parser.ParseRotaryEncodeData(nullptr, &event), -1); });
    EXPECT_EQ(printed, kEncoderFailure);
    // A null event doesn't count as a parse failure: the text is valid, so the result is still 1.
    EXPECT_EQ(parser.ParseRotaryEncodeData(R"({"CountChange": 1})", nullptr), 1);
}

TEST(HeadPhoneStatus, KeysTakenOnlyWithTheirTypes)
{
    cHeadPhoneDetectionStatus status;
    EXPECT_FALSE(status.mbIsHeadPhonePlugged);
    // 3 is the start value of the mute state. It differs from the 0 and 1 used elsewhere in these
    // tests, so an untouched field can be told from one that was read.
    EXPECT_EQ(status.miSpeakerMute, 3);
    EXPECT_EQ(status.ParseStatus(R"({"IsHeadPhonePlugged": true})"), 1);
    EXPECT_TRUE(status.mbIsHeadPhonePlugged);
    EXPECT_EQ(status.miSpeakerMute, 3);
    // The number 0 is not taken as false, nor the text "0" as a number. Both fields keep their
    // earlier values, yet the call returns 1 because the object itself is valid.
    EXPECT_EQ(status.ParseStatus(R"({"IsHeadPhonePlugged": 0, "SpeakerMute": "0"})"), 1);
    EXPECT_TRUE(status.mbIsHeadPhonePlugged);
    EXPECT_EQ(status.miSpeakerMute, 3);
    EXPECT_EQ(status.ParseStatus(R"({"IsHeadPhonePlugged": false, "SpeakerMute": 0})"), 1);
    EXPECT_FALSE(status.mbIsHeadPhonePlugged);
    EXPECT_EQ(status.miSpeakerMute, 0);
    EXPECT_EQ(status.ParseStatus(nullptr), 0);
}

} // namespace
