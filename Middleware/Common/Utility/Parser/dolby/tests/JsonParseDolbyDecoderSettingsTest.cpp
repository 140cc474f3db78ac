// Dolby decoder settings: defaults, required keys and wrong types.

#include "JsonParseDolbyDecoderSettings.h"

#include "SettingsTestSupport.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <string>

using settingstest::NonObjectTexts;
using settingstest::Stdout;

namespace {

// Every value differs from its default, so a field the parser passed over would show. The line
// breaks and indentation belong to the string, and a pattern given to With that spans lines has to
// repeat them exactly.
const std::string kComplete = R"({"DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo",
    "VisualiserView":"Front View","AtmosDecode":true,"SurroundMix":true},
    "DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.25,"CompressionBoost":3},
    "ED2Config":{"AudioPresentation":2},
    "LoudnessConfig":{"Preset":"EBU","SpeechThreshold":15,"DialogueIntelligence":false},
    "IsDecModulePresent":true,"DecModuleStatus":"Running"})";

// The document with one key (written as "\"Key\":value") replaced.
std::string With(const std::string& from, const std::string& to)
{
    // Works on a copy, so each call changes just one place in the complete document. To remove a
    // key, pass an empty replacement and include one neighbouring comma in the pattern, or the
    // result is no longer valid JSON.
    std::string text = kComplete;
    size_t at = text.find(from);
    // EXPECT reports a pattern that was not found but does not stop; the replace after it then
    // throws std::out_of_range, so an outdated pattern cannot pass unnoticed.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Goes through each getter, so a new setting needs a line here to have its default and its reset
// checked. The texts use STREQ because the getters return char pointers, and EXPECT_EQ would
// compare addresses.
void ExpectDefaults(const cDolbyDecoderSettingsParser& d)
{
    EXPECT_STREQ(d.GetSpeakerConfig(), "2.0");
    EXPECT_STREQ(d.GetDownMixMode(), "Auto");
    EXPECT_STREQ(d.GetVisualiserMode(), "Top View");
    EXPECT_FALSE(d.GetAtmosDecode());
    EXPECT_FALSE(d.GetSurroundUpMix());
    EXPECT_STREQ(d.GetCompressionMode(), "Line");
    EXPECT_EQ(d.GetCompressionCut(), 0.0f);
    EXPECT_EQ(d.GetCompressionBoost(), 0.0f);
    EXPECT_EQ(d.GetAudioPresentation(), 0);
    EXPECT_STREQ(d.GetRegulationConfig(), "ATSC");
    EXPECT_TRUE(d.GetDialogueIntelligence());
    EXPECT_EQ(d.GetSpeechThreshold(), 20);
    EXPECT_FALSE(d.GetDDecoderModPresent());
    EXPECT_STREQ(d.GetDDecoderModStatus(), "Timeout");
    EXPECT_FALSE(d.IsOriginFromFp());
}

// Runs the parse inside Stdout so that the printed refusal is captured. The lambda hands the
// result back through ok, and the printed text is copied only when the caller passes out.
bool Parse(cDolbyDecoderSettingsParser& d, const std::string& text, std::string* out = nullptr)
{
    bool ok = false;
    std::string printed = Stdout([&] { ok = d.ParseDolbyDecoderSettings(text.c_str()); });
    if (out)
        *out = printed;
    return ok;
}

TEST(DolbyDecoderSettings, DefaultsAtConstruction)
{
    cDolbyDecoderSettingsParser d;
    ExpectDefaults(d);
}

TEST(DolbyDecoderSettings, CompleteDocumentSetsEverything)
{
    cDolbyDecoderSettingsParser d;
    ASSERT_TRUE(Parse(d, kComplete));
    EXPECT_STREQ(d.GetSpeakerConfig(), "5.1");
    EXPECT_STREQ(d.GetDownMixMode(), "LoRo");
    EXPECT_STREQ(d.GetVisualiserMode(), "Front View");
    EXPECT_TRUE(d.GetAtmosDecode());
    EXPECT_TRUE(d.GetSurroundUpMix());
    EXPECT_STREQ(d.GetCompressionMode(), "RF");
    // Exact comparison is fine here, since 0.25 and 3 have exact binary forms.
    EXPECT_EQ(d.GetCompressionCut(), 0.25f);
    EXPECT_EQ(d.GetCompressionBoost(), 3.0f);
    EXPECT_EQ(d.GetAudioPresentation(), 2);
    EXPECT_STREQ(d.GetRegulationConfig(), "EBU");
    EXPECT_EQ(d.GetSpeechThreshold(), 15);
    EXPECT_FALSE(d.GetDialogueIntelligence());
    EXPECT_TRUE(d.GetDDecoderModPresent());
    EXPECT_STREQ(d.GetDDecoderModStatus(), "Running");
    // The next message starts from the defaults again.
    ASSERT_FALSE(Parse(d, "{}"));
    ExpectDefaults(d);
}

// For the sections and their keys, presence alone decides: DecoderConfig as a string or
// CompressionCut as text still passes. For the two module keys the type counts too, so
// IsDecModulePresent as 1 fails. LoudnessConfig is the one section that may be missing.
TEST(DolbyDecoderSettings, RequiredAndOptionalKeys)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"no LoudnessConfig",
         With(R"("LoudnessConfig":{"Preset":"EBU","SpeechThreshold":15,"DialogueIntelligence":false},)", ""),
         true},
        {"no DecModuleStatus", With(R"(,"DecModuleStatus":"Running")", ""), false},
        {"no IsDecModulePresent", With(R"("IsDecModulePresent":true,)", ""), false},
        {"IsDecModulePresent as 1", With(R"("IsDecModulePresent":true)", R"("IsDecModulePresent":1)"), false},
        {"DecModuleStatus as number", With(R"("DecModuleStatus":"Running")", R"("DecModuleStatus":1)"), false},
        {"no DecoderConfig", With(R"("DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo",
    "VisualiserView":"Front View","AtmosDecode":true,"SurroundMix":true},)", ""), false},
        {"DecoderConfig empty", With(R"("DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo",
    "VisualiserView":"Front View","AtmosDecode":true,"SurroundMix":true})", R"("DecoderConfig":{})"), true},
        {"DecoderConfig a string", With(R"("DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo",
    "VisualiserView":"Front View","AtmosDecode":true,"SurroundMix":true})", R"("DecoderConfig":"x")"), true},
        {"no DDPlusConfig", With(R"("DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.25,"CompressionBoost":3},)", ""), false},
        {"DDPlusConfig a string", With(R"({"CompressionMode":"RF","CompressionCut":0.25,"CompressionBoost":3})", R"("RF")"), true},
        {"no CompressionBoost", With(R"(,"CompressionBoost":3)", ""), false},
        {"no CompressionMode", With(R"("CompressionMode":"RF",)", ""), false},
        {"CompressionCut as text", With(R"("CompressionCut":0.25)", R"("CompressionCut":"0.25")"), true},
        {"no ED2Config", With(R"("ED2Config":{"AudioPresentation":2},)", ""), false},
        {"no AudioPresentation", With(R"({"AudioPresentation":2})", "{}"), false},
        {"AudioPresentation as 1.0", With(R"("AudioPresentation":2)", R"("AudioPresentation":1.0)"), true},
    };
    for (const auto& c : cases) {
        // A new parser for each row keeps values from one document out of the next.
        cDolbyDecoderSettingsParser d;
        EXPECT_EQ(Parse(d, c.text), c.ok) << c.name;
    }
}

// The status is the last key read, so when it is missing everything ahead of it has been applied,
// the module flag included, and only the status stays at its default.
TEST(DolbyDecoderSettings, FalseResultKeepsWhatWasApplied)
{
    cDolbyDecoderSettingsParser d;
    EXPECT_FALSE(Parse(d, With(R"(,"DecModuleStatus":"Running")", "")));
    EXPECT_STREQ(d.GetSpeakerConfig(), "5.1");
    EXPECT_EQ(d.GetCompressionCut(), 0.25f);
    EXPECT_TRUE(d.GetDDecoderModPresent());
    EXPECT_STREQ(d.GetDDecoderModStatus(), "Timeout");
}

TEST(DolbyDecoderSettings, CompressionNumbers)
{
    // Numbers within int32 and fraction or exponent numbers within the float range are taken.
    // 4294967296 is an integer beyond int32 and 1e300 is beyond float, so both leave the earlier
    // value, as a text or a bool does.
    struct Case
    {
        const char* value;
        float expected; // -1: the previous value 0.5 stays
    } cases[] = {
        {"3", 3.0f},        {"0.25", 0.25f},        {"-1", -1.0f},    {"1e-1", 0.1f},
        {"\"0.25\"", 0.5f}, {"4294967296", 0.5f},   {"true", 0.5f},   {"1e300", 0.5f},
        {"0.1", 0.1f},
    };
    for (const auto& c : cases) {
        cDolbyDecoderSettingsParser d;
        // 0.5 is none of the accepted numbers in the table, so a value that was skipped can be
        // told from one that was read.
        d.SetCompressionCut(0.5f);
        // The value is spliced in without added quotes, so each row chooses its own JSON type.
        std::string text = std::string(R"({"DDPlusConfig":{"CompressionMode":"RF","CompressionCut":)") +
                           c.value + R"(,"CompressionBoost":0}})";
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        ASSERT_FALSE(doc.HasParseError()) << text;
        // The object form is used because the text form would reset the seeded 0.5. Its result is
        // ignored: the document has no DecoderConfig and so returns false, but the cut has been
        // applied by then.
        d.ParseDolbyDecoderSettingsObject(doc);
        EXPECT_EQ(d.GetCompressionCut(), c.expected) << c.value;
    }
}

// With most sections missing the result is false, yet AtmosDecode takes effect, and "7.1" and the
// origin flag survive because the object form runs no reset.
TEST(DolbyDecoderSettings, ObjectFormAppliesOverCurrentValues)
{
    cDolbyDecoderSettingsParser d;
    d.SetSpeakerConfigStr("7.1");
    d.SetOriginFromFp(true);
    rapidjson::Document doc;
    doc.Parse(R"({"DecoderConfig":{"AtmosDecode":true}})");
    EXPECT_FALSE(d.ParseDolbyDecoderSettingsObject(doc));
    EXPECT_STREQ(d.GetSpeakerConfig(), "7.1");
    EXPECT_TRUE(d.GetAtmosDecode());
    EXPECT_TRUE(d.IsOriginFromFp());
    // An array is refused before any field is touched.
    rapidjson::Document arr;
    arr.Parse("[]");
    EXPECT_FALSE(d.ParseDolbyDecoderSettingsObject(arr));
    // Only this call brings back the defaults, for the speaker text and the origin flag as well.
    d.ResetDecoderSettings();
    ExpectDefaults(d);
}

TEST(DolbyDecoderSettings, TextsThatAreNotOneObjectGiveDefaultsAndTheLine)
{
    for (const auto& t : NonObjectTexts()) {
        cDolbyDecoderSettingsParser d;
        // Moves one field off its default, so ExpectDefaults shows that the reset also happens
        // when the text is refused.
        d.SetSpeakerConfigStr("7.1");
        std::string out;
        EXPECT_FALSE(Parse(d, t.text, &out)) << t.name;
        // Equality, not a search, so the line must be printed once with nothing around it.
        EXPECT_EQ(out, "Retrning  False \n") << t.name;
        ExpectDefaults(d);
    }
    cDolbyDecoderSettingsParser d;
    // Called directly because Parse takes a std::string, which cannot be built from a null
    // pointer.
    std::string out = Stdout([&] { EXPECT_FALSE(d.ParseDolbyDecoderSettings(nullptr)); });
    EXPECT_EQ(out, "Retrning  False \n");
}

} // namespace
