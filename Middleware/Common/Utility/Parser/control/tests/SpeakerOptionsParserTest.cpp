/*
 * Checks how cSpeakerOptionsParser turns a JSON text into its public fields and a bool result. One
 * table drives JSON objects through the clamping, type and key-name rules, a second suite feeds it
 * texts that are not one JSON object, and two plain tests cover a null pointer and the conversion
 * from mute text to mode. The fields live in the parser and outlast a call, so the tests that use
 * one change fields first and then check that the parse under test overwrote them.
 */
#include "SpeakerOptionsParser.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::MalformedText;

namespace {

// One row: the document, the returned bool and each field after the parse. The result and the
// fields are checked apart, because a document that lacks a required key still fills in what it
// does hold.
struct SpeakerCase
{
    const char* name;
    const char* json;
    bool result;
    uint32_t delay;
    int32_t treble;
    int32_t bass;
    int32_t volumeReference;
    bool speakerOn;
    bool lowCut;
    bool origin;
    int32_t mode;
    const char* muteText;
};

// The text the parser holds when no string was read. Its mode is 0, which unknown texts share, so
// the mode alone does not tell the two apart.
const char* const kDefaultMute = "Mute with Headphone Insertion";

// Delays of 0 to 169 are kept and other integers give 170, so 500, -1 and 170 itself all end
// there. Tone values are clamped to -12..12: treble 20 gives 12 and bass -30 gives -12. A volume
// reference beyond int32 is dropped for the default 0, not clamped. VolumeReference and SpeakerOn
// may be absent without failing the parse.
const SpeakerCase kSpeakerCases[] = {
    {"ClampsDelayAndTone",
     R"({"DelayMs":500,"TrebleDb":20,"BassDb":-30,"LowCutOn":true,"OriginFromFp":false,"SpeakerMute":"Never Mute"})",
     true, 170, 12, -12, 0, true, true, false, 1, "Never Mute"},
    {"WithoutLowCutFillsTheSameButFails",
     R"({"DelayMs":500,"TrebleDb":20,"BassDb":-30,"OriginFromFp":false,"SpeakerMute":"Never Mute"})",
     false, 170, 12, -12, 0, true, false, false, 1, "Never Mute"},
    {"LowerCaseMuteTextIsModeZeroKeptAsSent",
     R"({"DelayMs":1,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":true,"SpeakerMute":"never mute"})",
     true, 1, 0, 0, 0, true, false, true, 0, "never mute"},
    {"AlwaysMuteAndEveryKey",
     R"({"DelayMs":169,"TrebleDb":-12,"BassDb":12,"VolumeReference":-2000,"SpeakerOn":false,"LowCutOn":true,"OriginFromFp":true,"SpeakerMute":"Always Mute"})",
     true, 169, -12, 12, -2000, false, true, true, 2, "Always Mute"},
    {"NegativeDelayGives170",
     R"({"DelayMs":-1,"TrebleDb":3,"BassDb":-3,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":"Mute with Headphone Insertion"})",
     true, 170, 3, -3, 0, true, false, false, 0, kDefaultMute},
    {"HugeNumbersClampNotWrap",
     R"({"DelayMs":18446744073709551615,"TrebleDb":18446744073709551615,"BassDb":-9223372036854775808,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":""})",
     true, 170, 12, -12, 0, true, false, false, 0, ""},
    {"DelayOf170IsOutOfRange",
     R"({"DelayMs":170,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":"x"})",
     true, 170, 0, 0, 0, true, false, false, 0, "x"},
    {"WrongTypesKeepDefaultsButCountAsPresent",
     R"({"DelayMs":"5","TrebleDb":2.5,"BassDb":true,"VolumeReference":1.0,"SpeakerOn":1,"LowCutOn":"true","OriginFromFp":null,"SpeakerMute":2})",
     true, 0, 0, 0, 0, true, false, false, 0, kDefaultMute},
    {"VolumeReferenceOutsideInt32KeepsDefault",
     R"({"VolumeReference":2147483648,"DelayMs":0,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":"Never Mute"})",
     true, 0, 0, 0, 0, true, false, false, 1, "Never Mute"},
    {"KeysAreCaseSensitive",
     R"({"delayms":5,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":false,"SpeakerMute":"Never Mute"})",
     false, 0, 0, 0, 0, true, false, false, 1, "Never Mute"},
    {"EmptyObject", "{}", false, 0, 0, 0, 0, true, false, false, 0, kDefaultMute},
};

class SpeakerOptions : public testing::TestWithParam<SpeakerCase> {};

// The first document moves each field off its default, so a key that the row leaves out or
// mistypes shows whether the second parse reset it. ASSERT ends the row if that seeding fails, as
// the later checks would then prove nothing.
TEST_P(SpeakerOptions, ReadsClampsAndReportsTheRequiredKeys)
{
    const SpeakerCase& c = GetParam();
    cSpeakerOptionsParser parser;
    // A parse must start from the defaults, never from an earlier document.
    ASSERT_TRUE(parser.ParseSpeakerOptions(
        R"({"DelayMs":9,"TrebleDb":9,"BassDb":9,"VolumeReference":9,"SpeakerOn":false,"LowCutOn":true,"OriginFromFp":true,"SpeakerMute":"Always Mute"})"));
    EXPECT_EQ(parser.ParseSpeakerOptions(c.json), c.result);
    EXPECT_EQ(parser.muDelayMs, c.delay);
    EXPECT_EQ(parser.miTrebleDb, c.treble);
    EXPECT_EQ(parser.miBassDb, c.bass);
    EXPECT_EQ(parser.miVolumeReference, c.volumeReference);
    EXPECT_EQ(parser.mbSpeakerOn, c.speakerOn);
    EXPECT_EQ(parser.mbLowCutOn, c.lowCut);
    EXPECT_EQ(parser.mbOriginFromFp, c.origin);
    EXPECT_EQ(parser.miSpeakerMuteMode, c.mode);
    EXPECT_EQ(parser.msSpeakerMute, c.muteText);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeakerOptions, testing::ValuesIn(kSpeakerCases),
                         [](const auto& row) { return std::string(row.param.name); });

class SpeakerOptionsMalformed : public testing::TestWithParam<MalformedText> {};

// The seeds 77, false and "Never Mute" differ from the defaults 0, true and kDefaultMute, so a
// parser that refused the text before resetting its fields would fail here.
TEST_P(SpeakerOptionsMalformed, FailsWithEveryFieldAtItsDefault)
{
    cSpeakerOptionsParser parser;
    parser.muDelayMs = 77;
    parser.mbSpeakerOn = false;
    parser.msSpeakerMute = "Never Mute";
    EXPECT_FALSE(parser.ParseSpeakerOptions(GetParam().text.c_str()));
    EXPECT_EQ(parser.muDelayMs, 0u);
    EXPECT_TRUE(parser.mbSpeakerOn);
    EXPECT_EQ(parser.msSpeakerMute, kDefaultMute);
    EXPECT_EQ(parser.miSpeakerMuteMode, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, SpeakerOptionsMalformed,
                         testing::ValuesIn(parsertest::NonObjectTexts()), parsertest::MalformedName);

// The reset has to come before the null text is refused: bass goes from 5 back to 0 although there
// is nothing to read.
TEST(SpeakerOptions, NullTextFailsWithDefaults)
{
    cSpeakerOptionsParser parser;
    parser.miBassDb = 5;
    EXPECT_FALSE(parser.ParseSpeakerOptions(nullptr));
    EXPECT_EQ(parser.miBassDb, 0);
}

// A trailing space, a prefix such as "Never" or another letter case is enough to miss a match, and
// each miss gives 0, as null does.
TEST(SpeakerMuteMode, ComparesWholeTextsExactly)
{
    const struct {
        const char* text;
        int mode;
    } rows[] = {
        {"Mute with Headphone Insertion", 0}, {"Never Mute", 1}, {"Always Mute", 2},
        {"Always Mute ", 0}, {"Never", 0}, {"ALWAYS MUTE", 0}, {"", 0}, {nullptr, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConvertToSpeakerMuteModeFromString(row.text), row.mode)
            << (row.text != nullptr ? row.text : "(null)");
}

} // namespace
