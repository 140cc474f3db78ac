// Text converters of the settings model: the words the preset documents use
// and the order in which the substring converters try them.

#include "AudOutputRouting.h"
#include "Cluster.h"
#include "Meter.h"
#include "SystemClockSource.h"

#include <gtest/gtest.h>

namespace {

// One row of a converter table. The template parameter ties each table to the enum of its
// converter, and text may be null because several converters are tested with a null pointer.
template <typename E>
struct ConverterCase
{
    const char* text;
    E expected;
};

// This converter compares the whole word, unlike the substring converters further down.
// "LeftSurround" is therefore not mistaken for "Left", and a trailing space or the unlisted
// "LeftTopRear" gives AST_NONE.
TEST(SettingsConverters, SpeakerWordsAreWholeAndCaseSensitive)
{
    const ConverterCase<AudioSpeakerType_e> cases[] = {
        {nullptr, AST_NONE},
        {"Left", AST_SPEAKER_LEFT},
        {"Right", AST_SPEAKER_RIGHT},
        {"Center", AST_SPEAKER_CENTER},
        {"LowFrequencyEffects", AST_SPEAKER_LFE},
        {"LeftSurround", AST_SPEAKER_LS},
        {"RightSurround", AST_SPEAKER_RS},
        {"BackSurroundLeft", AST_SPEAKER_BSL},
        {"BackSurroundRight", AST_SPEAKER_BSR},
        {"MonoSurround", AST_SPEAKER_MS},
        {"center", AST_NONE},
        {"Left ", AST_NONE},
        {"", AST_NONE},
        {"LeftTopRear", AST_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cMeter::ConvertToSpeakerTypeFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
}

// Positions without a side of their own, such as the center, go to both outputs. An unknown word
// gives OPA_NONE rather than a default side.
TEST(SettingsConverters, OutputSideFromSpeakerWord)
{
    const ConverterCase<OutputAssignments_e> cases[] = {
        {nullptr, OPA_NONE},
        {"Left", OPA_LEFT},
        {"LeftSurround", OPA_LEFT},
        {"BackSurroundLeft", OPA_LEFT},
        {"Right", OPA_RIGHT},
        {"RightSurround", OPA_RIGHT},
        {"BackSurroundRight", OPA_RIGHT},
        {"Center", OPA_BOTH},
        {"LowFrequencyEffects", OPA_BOTH},
        {"MonoSurround", OPA_BOTH},
        {"center", OPA_NONE},
        {"Dolby", OPA_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cMeter::ConvertToOutputAssignmentsFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
    // The sides are bits, right 1 and left 2, so both is 3 and a side can be tested with a mask.
    // Renumbering the enum would break that.
    EXPECT_EQ(OPA_BOTH, OPA_LEFT | OPA_RIGHT);
    EXPECT_EQ(OPA_RIGHT, 1);
    EXPECT_EQ(OPA_LEFT, 2);
}

// Walks the numeric values, including some that name no position: -1, 0 and 20 to 22 must all give
// OPA_NONE. The literal numbers also pin the enum, so inserting an enumerator in the middle makes
// this test fail.
TEST(SettingsConverters, OutputSideFromSpeakerPosition)
{
    for (int t = -1; t <= 22; ++t) {
        auto type = static_cast<AudioSpeakerType_e>(t);
        OutputAssignments_e expected = OPA_NONE;
        if (t == 1 || t == 5 || t == 7 || t == 10 || t == 12 || t == 14 || t == 16 || t == 18)
            expected = OPA_LEFT;
        else if (t == 2 || t == 6 || t == 8 || t == 11 || t == 13 || t == 15 || t == 17 || t == 19)
            expected = OPA_RIGHT;
        else if (t == 3 || t == 4 || t == 9)
            expected = OPA_BOTH;
        EXPECT_EQ(cMeter::ConvertToOutputAssignmentsFromSpeakerType(type), expected) << t;
    }
    // Named enumerators check the same converter independently of the numbers used in the loop.
    EXPECT_EQ(cMeter::ConvertToOutputAssignmentsFromSpeakerType(AST_SPEAKER_LTF), OPA_LEFT);
    EXPECT_EQ(cMeter::ConvertToOutputAssignmentsFromSpeakerType(AST_SPEAKER_RTM), OPA_RIGHT);
    EXPECT_EQ(cMeter::ConvertToOutputAssignmentsFromSpeakerType(AST_SPEAKER_MAX), OPA_NONE);
}

// When a text holds several words, the converter's own order decides, not their position in the
// text. "SDI None" gives SIT_NONE although SDI stands first, and "Dolby over SDI" gives SIT_DOLBY
// because Dolby is tried before SDI.
TEST(SettingsConverters, AudioInputTypeFirstWordFoundDecides)
{
    const ConverterCase<SysInputType_e> cases[] = {
        {nullptr, SIT_NONE},
        {"None", SIT_NONE},
        {"SDI None", SIT_NONE},
        {"Internal", SIT_NONE},
        {"Analog", SIT_ANALOG},
        {"AES", SIT_AES},
        {"Dolby", SIT_DOLBY},
        {"VoIP.MPEG", SIT_TS_OVER_IP},
        {"MADI", SIT_MADI},
        {"AoIP", SIT_AOIP},
        {"ASI", SIT_ASI},
        {"SDI", SIT_SDI},
        {"ST-2022-6", SIT_SDI},
        {"ST-2110-30", SIT_SDI},
        {"TOSLINK", SIT_TOSLINK},
        {"Dolby over SDI", SIT_DOLBY},
        {"AES67 AoIP", SIT_AES},
        {"Analog AES", SIT_ANALOG},
        {"sdi", SIT_NONE},
        {"", SIT_NONE},
    };
    // The false flag selects the audio word list; the next test passes true for the video list.
    for (const auto& c : cases)
        EXPECT_EQ(cMeter::ConvertToSysInputTypeFromString(c.text, false), c.expected)
            << (c.text ? c.text : "(null)");
}

// Words that name only audio inputs, such as AES, Dolby and MADI, give SIT_NONE here. "None SDI"
// shows that None is still tried before SDI in this mode.
TEST(SettingsConverters, VideoInputTypeKnowsOnlyVideoWords)
{
    const ConverterCase<SysInputType_e> cases[] = {
        {"VoIP.MPEG", SIT_TS_OVER_IP}, {"ASI", SIT_ASI},  {"SDI", SIT_SDI},
        {"ST-2110", SIT_SDI},          {"TOSLINK", SIT_TOSLINK}, {"AES", SIT_NONE},
        {"Dolby", SIT_NONE},           {"MADI", SIT_NONE}, {"None SDI", SIT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cMeter::ConvertToSysInputTypeFromString(c.text, true), c.expected) << c.text;
}

// "SFP BNC" yields SIOCT_BNC, so BNC is tried before SFP. "RJ-45" needs its hyphen: "RJ45" matches
// no word and gives SIOCT_NONE.
TEST(SettingsConverters, ConnectorWords)
{
    const ConverterCase<SysIOConnectorType_e> cases[] = {
        {nullptr, SIOCT_NONE},       {"None", SIOCT_NONE},      {"BNC", SIOCT_BNC},
        {"SFP", SIOCT_SFP},          {"Optical", SIOCT_OPTICAL}, {"XLR", SIOCT_XLR},
        {"DB25", SIOCT_DB25},        {"HD15", SIOCT_HD15},      {"RJ-45", SIOCT_RJ45},
        {"RJ45", SIOCT_NONE},        {"DolbyDecoder", SIOCT_DOLBY_DECODER},
        {"6.35mm", SIOCT_6_35mm},    {"HDMI", SIOCT_HDMI},      {"SFP BNC", SIOCT_BNC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cMeter::ConvertToConnectorTypeFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
}

// The table word is looked for inside the text, not the other way round. "Surround 5.1 LFE"
// contains "5.1" and matches, while "7.1" alone is too short to contain "7.1Surround" and gives
// ACCT_NONE.
TEST(SettingsConverters, ClusterTypeWords)
{
    const ConverterCase<AudioChannelsClusterType_e> cases[] = {
        {nullptr, ACCT_NONE},     {"None", ACCT_NONE},        {"Mono", ACCT_MONO},
        {"Stereo", ACCT_STEREO},  {"5.1", ACCT_5_1},          {"Surround 5.1 LFE", ACCT_5_1},
        {"7.1", ACCT_NONE},       {"7.1Surround", ACCT_7_1},  {"Custom", ACCT_CUSTOM},
        {"stereo", ACCT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cCluster::ConvertToClusterTypeFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
}

// The fallback here is SCT_INTERNAL, not the none value: null, empty and unknown texts all end
// there, and only "None" gives SCT_NONE. "Dolby on SDI" also selects the internal clock, because
// Dolby is tried before SDI.
TEST(SettingsConverters, ClockTypeSelectsInternalForSourcesWithoutClock)
{
    const ConverterCase<SystemClockType_e> cases[] = {
        {nullptr, SCT_INTERNAL},  {"", SCT_INTERNAL},        {"None", SCT_NONE},
        {"Internal", SCT_INTERNAL}, {"Analog", SCT_INTERNAL}, {"AES", SCT_AES},
        {"Dolby", SCT_INTERNAL},  {"TOSLINK", SCT_TOSLINK},  {"VEXA350", SCT_INTERNAL},
        {"VoIP.MPEG", SCT_INTERNAL}, {"MADI", SCT_MADI},     {"AoIP", SCT_AOIP},
        {"ASI", SCT_INTERNAL},    {"SDI", SCT_SDI},          {"ST-2022", SCT_SDI},
        {"ST-2110", SCT_SDI},     {"Dolby on SDI", SCT_INTERNAL}, {"Unknown", SCT_INTERNAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cSystemClockSource::ConvertToSysClockTypeFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
}

// "SpeakerHeadphone" is matched as a unit, so neither "Speakers" nor "Headphone" is enough. "AES3"
// matches through the "AES" it contains, and "Analog AES" goes to the word tried first.
TEST(SettingsConverters, OutputTypeWords)
{
    const ConverterCase<SysOutputType_e> cases[] = {
        {nullptr, SOT_NONE},  {"None", SOT_NONE},      {"Analog", SOT_ANALOG},
        {"AES", SOT_AES},     {"AES3", SOT_AES},       {"Analog AES", SOT_ANALOG},
        {"MADI", SOT_MADI},   {"AoIP", SOT_AOIP},      {"SDI", SOT_SDI},
        {"SpeakerHeadphone", SOT_SPEAKERS}, {"Speakers", SOT_NONE}, {"HDMI", SOT_HDMI},
        {"Headphone", SOT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cAudOutputRouting::ConvertToSysOutputTypeFromString(c.text), c.expected)
            << (c.text ? c.text : "(null)");
}

} // namespace
