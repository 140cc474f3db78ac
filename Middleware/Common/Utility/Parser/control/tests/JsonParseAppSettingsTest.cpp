/*
 * Pins down the parsers of the application settings: which keys a document must hold to succeed,
 * which JSON types each member takes, and what a member holds afterwards. The tests first put
 * values other than the defaults into a parser where the reset matters, then parse and compare.
 * The return value and the members are checked apart, because a failed parse may still have stored
 * the keys it found. Null text is tested separately from malformed text, since the volume parser
 * treats the two differently.
 */
#include "JsonParseAppSettings.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::MalformedText;

namespace {

struct VolumeCase
{
    // Becomes the suffix of the generated test name, so googletest requires it to be unique in the
    // table and made of letters, digits and underscores.
    const char* name;
    const char* json;
    bool result;
    bool mute;
    uint32_t value;
    uint32_t percent;
};

// The defaults are 511, 4995 and false. Success needs the three keys to be present with any value,
// even null; a value of the wrong type leaves its default. 4294967295 is the largest number a
// uint32 holds and is taken, 4294967296 is not. 1e3 equals 1000 but JSON readers such as RapidJSON
// treat it as a floating point number, so 4995 stays. When a key is given twice the first value
// counts, here 7 and not 9.
const VolumeCase kVolumeCases[] = {
    {"AllKeys", R"({"Value": 600, "ValueInPrcnt": 5865, "Mute": true})", true, true, 600, 5865},
    {"MuteMissing", R"({"Value": 600, "ValueInPrcnt": 5865})", false, false, 600, 5865},
    {"ValueMissing", R"({"ValueInPrcnt": 5865, "Mute": false})", false, false, 511, 5865},
    {"NegativeValueKeepsDefault", R"({"Value": -5, "ValueInPrcnt": 5000, "Mute": true})", true, true,
     511, 5000},
    {"QuotedNumberIsText", R"({"Value": "600", "ValueInPrcnt": 5000, "Mute": false})", true, false,
     511, 5000},
    {"FractionNotTaken", R"({"Value": 600.5, "ValueInPrcnt": 1e3, "Mute": false})", true, false, 511,
     4995},
    {"MuteOneIsNotBool", R"({"Value": 1, "ValueInPrcnt": 2, "Mute": 1})", true, false, 1, 2},
    {"LargestUnsigned", R"({"Value": 4294967295, "ValueInPrcnt": 0, "Mute": false})", true, false,
     4294967295u, 0},
    {"BeyondUnsigned", R"({"Value": 4294967296, "ValueInPrcnt": 0, "Mute": false})", true, false,
     511, 0},
    {"NullValuesArePresent", R"({"Value": null, "ValueInPrcnt": null, "Mute": null})", true, false,
     511, 4995},
    {"FirstOfTwiceGivenKeyCounts", R"({"Value": 7, "Value": 9, "ValueInPrcnt": 1, "Mute": true})",
     true, true, 7, 1},
    {"KeysAreCaseSensitive", R"({"value": 7, "ValueInPrcnt": 1, "Mute": true})", false, true, 511, 1},
    {"OtherKeysIgnored", R"({"Value": 7, "ValueInPrcnt": 1, "Mute": true, "X": {"Value": 3}})", true,
     true, 7, 1},
};

class VolumeSettings : public testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeSettings, TakesOnlyUnsignedValuesAndNeedsAllThreeKeys)
{
    const VolumeCase& c = GetParam();
    cVolumeSettingsParser parser;
    parser.muValue = 1; // the parse must restore the defaults first
    parser.mbMute = true;
    // A false result does not stop the member checks below: the row without "Mute" still expects
    // 600 and 5865 to be stored.
    EXPECT_EQ(parser.ParseVolumeSettings(c.json), c.result);
    EXPECT_EQ(parser.mbMute, c.mute);
    EXPECT_EQ(parser.muValue, c.value);
    EXPECT_EQ(parser.muValueInPrcnt, c.percent);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeSettings, testing::ValuesIn(kVolumeCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A null text returns before the reset, so all three members keep what they had. This differs from
// malformed text, which brings back 511, and from a null text given to the application settings or
// meter scale parsers.
TEST(VolumeSettings, NullTextChangesNothing)
{
    cVolumeSettingsParser parser;
    parser.muValue = 77;
    parser.muValueInPrcnt = 1234;
    parser.mbMute = true;
    EXPECT_FALSE(parser.ParseVolumeSettings(nullptr));
    EXPECT_EQ(parser.muValue, 77u);
    EXPECT_EQ(parser.muValueInPrcnt, 1234u);
    EXPECT_TRUE(parser.mbMute);
}

struct BalanceCase
{
    const char* json;
    bool result;
    uint32_t value;
    uint32_t left;
};

// The defaults are 511 and 4995. A document with one of the two keys fails but still delivers that
// key's value: 300 comes with 4995, and 10000 comes with 511. With true and -1 both keys are
// present, so the parse succeeds although neither value is taken.
TEST(BalanceSettings, NeedsBothKeysAndTakesUnsignedValues)
{
    const BalanceCase cases[] = {
        {R"({"Value": 300, "ValueInPrcntForLeft": 2933})", true, 300, 2933},
        {R"({"Value": 300})", false, 300, 4995},
        {R"({"ValueInPrcntForLeft": 10000})", false, 511, 10000},
        {R"({"Value": true, "ValueInPrcntForLeft": -1})", true, 511, 4995},
        {R"({})", false, 511, 4995},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.json);
        cBalanceSettingsParser parser;
        // Neither the default 511 nor a value used in the table, so a member that was not reset
        // would show.
        parser.muValue = 1;
        EXPECT_EQ(parser.ParseBalanceSettings(c.json), c.result);
        EXPECT_EQ(parser.muValue, c.value);
        EXPECT_EQ(parser.muValueInPrcntForLeft, c.left);
    }
}

// The four keys inside "HDMISettings" land in members of the same object as the top-level ones.
// Every value here differs from the default that an empty document gives, so a key that is not
// read makes its check fail.
TEST(UnitSettings, FullDocumentFillsEveryMember)
{
    cUnitSettingsParser parser;
    EXPECT_TRUE(parser.ParseUnitSettings(R"({
        "Brightness": 40, "VideoLCDBrightness": 60, "RetainUserMutes": true,
        "AesTermination": true, "8MetersMode": true, "RotarySourceSelect": 2,
        "OriginFromFp": true, "OSDVideoInfo": 1,
        "HDMISettings": {"HdmiDisplay": true, "UseEdid": true,
                         "PixelFormat": "YCbCr422", "HDMIOutput": "RightLCD"}})"));
    EXPECT_EQ(parser.muBrightness, 40u);
    EXPECT_EQ(parser.muVideoLCDBrightness, 60u);
    EXPECT_TRUE(parser.mbRetainUserMutes);
    EXPECT_TRUE(parser.mbAesTermination);
    EXPECT_TRUE(parser.mb8MetersMode);
    EXPECT_EQ(parser.muRotarySourceSelect, 2u);
    EXPECT_TRUE(parser.mbOriginFromFp);
    EXPECT_EQ(parser.muOSDVideoInfo, 1u);
    EXPECT_TRUE(parser.mbHdmiDisplay);
    EXPECT_TRUE(parser.mbUseEdid);
    EXPECT_EQ(parser.msPixelFormat, "YCbCr422");
    EXPECT_EQ(parser.msHDMIOutput, "RightLCD");
}

TEST(UnitSettings, EmptyObjectGivesDefaultsAndEarlierValuesDoNotSurvive)
{
    cUnitSettingsParser parser;
    // A new object holds empty texts. "RGB" and "LeftLCD" appear once a parse has run, so a fresh
    // object and one that parsed {} are not equal.
    EXPECT_EQ(parser.msPixelFormat, "");
    EXPECT_EQ(parser.msHDMIOutput, "");
    ASSERT_TRUE(parser.ParseUnitSettings(R"({"Brightness": 5, "AesTermination": true,
        "HDMISettings": {"PixelFormat": "YCbCr444"}})"));
    // No key is required here: the empty object succeeds and wipes the brightness 5, the
    // termination flag and "YCbCr444" of the document before.
    EXPECT_TRUE(parser.ParseUnitSettings("{}"));
    EXPECT_EQ(parser.muBrightness, 100u);
    EXPECT_EQ(parser.muVideoLCDBrightness, 100u);
    EXPECT_FALSE(parser.mbAesTermination);
    EXPECT_EQ(parser.muRotarySourceSelect, 0u);
    EXPECT_EQ(parser.msPixelFormat, "RGB");
    EXPECT_EQ(parser.msHDMIOutput, "LeftLCD");
}

// Wrong types never fail this parser, they just leave the default. 2.0 counts as a floating point
// number and not as an integer, and 1 is no boolean. An array under "HDMISettings" is passed over
// as a whole, even though it contains the word of a real key.
TEST(UnitSettings, MistypedKeysAndNonObjectHdmiSettingsKeepDefaults)
{
    cUnitSettingsParser parser;
    EXPECT_TRUE(parser.ParseUnitSettings(R"({"Brightness": -1, "VideoLCDBrightness": "60",
        "RetainUserMutes": 1, "OSDVideoInfo": 2.0,
        "HDMISettings": ["HdmiDisplay", true]})"));
    EXPECT_EQ(parser.muBrightness, 100u);
    EXPECT_EQ(parser.muVideoLCDBrightness, 100u);
    EXPECT_FALSE(parser.mbRetainUserMutes);
    EXPECT_EQ(parser.muOSDVideoInfo, 0u);
    EXPECT_FALSE(parser.mbHdmiDisplay);
    // The same rule one level down: the nested object is accepted, but a number for a text and a
    // text for a flag are not.
    EXPECT_TRUE(parser.ParseUnitSettings(R"({"HDMISettings": {"PixelFormat": 3, "UseEdid": "yes"}})"));
    EXPECT_EQ(parser.msPixelFormat, "RGB");
    EXPECT_FALSE(parser.mbUseEdid);
}

// The text is built with a length argument of 1 << 20, which is 1048576, and must come back
// unshortened; a fixed buffer or a length limit in the parser would break this.
TEST(UnitSettings, LongTextsAreKeptWhole)
{
    const std::string output = parsertest::LongText(1 << 20);
    cUnitSettingsParser parser;
    EXPECT_TRUE(parser.ParseUnitSettings(
        (R"({"HDMISettings": {"HDMIOutput": ")" + output + "\"}}").c_str()));
    EXPECT_EQ(parser.msHDMIOutput, output);
}

// A text that begins with "Scale-2" gives type 1, whatever follows it; the other values give 0,
// including a different case and the number 2. The key itself must be present for success, so {}
// returns false while null under the key returns true.
TEST(VolumeScaleConf, ScaleTypeDecidesTheControlType)
{
    struct Case
    {
        const char* json;
        bool result;
        int32_t type;
    } cases[] = {
        {R"({"ScaleType": "Scale-2"})", true, 1},
        {R"({"ScaleType": "Scale-2 logarithmic"})", true, 1},
        {R"({"ScaleType": "Scale-1"})", true, 0},
        {R"({"ScaleType": "Scale-"})", true, 0},
        {R"({"ScaleType": "scale-2"})", true, 0},
        {R"({"ScaleType": 2})", true, 0},
        {R"({"ScaleType": null})", true, 0},
        {R"({})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        cVolumeScaleConfParser parser;
        // Starting from 1 makes the rows that expect 0 prove that the parse wrote the member.
        parser.miVolumeControlType = 1;
        EXPECT_EQ(parser.ParseVolumeScaleConf(c.json), c.result);
        EXPECT_EQ(parser.miVolumeControlType, c.type);
    }
}

TEST(VolumeScaleConf, OptionalKeysAndTheirTypes)
{
    cVolumeScaleConfParser parser;
    EXPECT_TRUE(parser.ParseVolumeScaleConf(
        R"({"ScaleType": "Scale-1", "ApplyDimOnVolumePress": true, "DimValue": 20, "VBassValue": 35})"));
    EXPECT_TRUE(parser.mbApplyDimOnVolumePress);
    EXPECT_EQ(parser.muDimValue, 20u);
    EXPECT_EQ(parser.muVBassValue, 35u);
    // The same object is used again. The dim value ends at its default 50 and not at the earlier
    // 20, so a key of the wrong type falls back to the default and not to the last document.
    EXPECT_TRUE(parser.ParseVolumeScaleConf(
        R"({"ScaleType": "Scale-1", "ApplyDimOnVolumePress": 1, "DimValue": -20, "VBassValue": "35"})"));
    EXPECT_FALSE(parser.mbApplyDimOnVolumePress);
    EXPECT_EQ(parser.muDimValue, 50u);
    EXPECT_EQ(parser.muVBassValue, 0u);
}

// The setter can be called without a document. It writes the type on each call: null after
// "Scale-2" brings it back to 0 and does not leave the 1, and the shorter "Scale" is no match
// either.
TEST(VolumeScaleConf, SetVolumeControlTypeByStr)
{
    cVolumeScaleConfParser parser;
    parser.SetVolumeControlTypeByStr("Scale-2");
    EXPECT_EQ(parser.miVolumeControlType, 1);
    parser.SetVolumeControlTypeByStr(nullptr);
    EXPECT_EQ(parser.miVolumeControlType, 0);
    parser.SetVolumeControlTypeByStr("Scale");
    EXPECT_EQ(parser.miVolumeControlType, 0);
}

// Presence decides the result and type decides the value. The second document lacks "OriginFromFp"
// and fails, yet its two flags are stored and the missing one drops back to false. The third has
// all three keys with wrong types, so it succeeds with the flags off.
TEST(AppSettings, NeedsAllThreeFlags)
{
    cAppSettingsParser parser;
    EXPECT_TRUE(parser.ParseAppSettings(
        R"({"EnableLogUSB": true, "MenuOnVideo": false, "OriginFromFp": true})"));
    EXPECT_TRUE(parser.mbEnableLogUSB);
    EXPECT_FALSE(parser.mbMenuOnVideo);
    EXPECT_TRUE(parser.mbOriginFromFp);
    EXPECT_FALSE(parser.ParseAppSettings(R"({"EnableLogUSB": true, "MenuOnVideo": true})"));
    EXPECT_TRUE(parser.mbEnableLogUSB);
    EXPECT_TRUE(parser.mbMenuOnVideo);
    EXPECT_FALSE(parser.mbOriginFromFp);
    EXPECT_TRUE(parser.ParseAppSettings(
        R"({"EnableLogUSB": "true", "MenuOnVideo": 1, "OriginFromFp": null})"));
    EXPECT_FALSE(parser.mbEnableLogUSB);
    EXPECT_FALSE(parser.mbMenuOnVideo);
}

// The flags are cleared even without a text, so a caller cannot go on with the flags of an earlier
// message after a failed parse.
TEST(AppSettings, NullTextStillResetsTheFlags)
{
    cAppSettingsParser parser;
    parser.mbEnableLogUSB = parser.mbMenuOnVideo = parser.mbOriginFromFp = true;
    EXPECT_FALSE(parser.ParseAppSettings(nullptr));
    EXPECT_FALSE(parser.mbEnableLogUSB);
    EXPECT_FALSE(parser.mbMenuOnVideo);
    EXPECT_FALSE(parser.mbOriginFromFp);
}

// Expected members after one parse. Both boundaries are signed, as the table uses negative levels.
struct MeterScaleCase
{
    const char* name;
    const char* json;
    bool result;
    const char* scale;
    const char* floatName;
    const char* bar;
    int32_t red;
    int32_t yellow;
};

// The defaults are AES, IEC_TYPE_I, VU, -20 and -30. "Scale", "Ballistics" and "OriginFromFp" must
// be present, the two boundaries may be missing. A "Ballistics" that is an object must also bring
// its inner keys, while a text or a number in its place succeeds with the defaults. The row with
// 3.5 therefore fails because of its empty object; the unusable boundary alone would not fail it,
// as the row with -2147483649 shows.
const MeterScaleCase kMeterScaleCases[] = {
    {"Complete",
     R"({"Scale": "EBU", "Ballistics": {"Float": "IEC Type II", "Bar": "OFF"},
         "OriginFromFp": true, "RedBouandry": -12, "YellowBouandry": -18})",
     true, "EBU", "IEC Type II", "OFF", -12, -18},
    {"BallisticsTextKeepsDefaults", R"({"Scale": "DIN", "Ballistics": "VU", "OriginFromFp": false})",
     true, "DIN", "IEC_TYPE_I", "VU", -20, -30},
    {"BallisticsWithoutBar", R"({"Scale": "DIN", "Ballistics": {"Float": "OFF"}, "OriginFromFp": false})",
     false, "DIN", "OFF", "VU", -20, -30},
    {"FractionalBoundaryNotTaken",
     R"({"Scale": "VU", "Ballistics": {}, "OriginFromFp": false, "RedBouandry": 3.5})", false, "VU",
     "IEC_TYPE_I", "VU", -20, -30},
    {"BoundaryBeyondInt32",
     R"({"Scale": "VU", "Ballistics": 0, "OriginFromFp": false, "YellowBouandry": -2147483649})",
     true, "VU", "IEC_TYPE_I", "VU", -20, -30},
    {"ScaleNotText", R"({"Scale": 3, "Ballistics": 0, "OriginFromFp": false})", true, "AES",
     "IEC_TYPE_I", "VU", -20, -30},
    {"OriginMissing", R"({"Scale": "BBC", "Ballistics": 0})", false, "BBC", "IEC_TYPE_I", "VU", -20,
     -30},
    {"EmptyObject", "{}", false, "AES", "IEC_TYPE_I", "VU", -20, -30},
};

class MeterScales : public testing::TestWithParam<MeterScaleCase> {};

TEST_P(MeterScales, Table)
{
    const MeterScaleCase& c = GetParam();
    cMeterScalesParser parser;
    // Neither value occurs in the table, so each row also checks the reset of these two members.
    parser.msScale = "earlier";
    parser.miRedBouandry = 99;
    EXPECT_EQ(parser.ParseMeterScales(c.json), c.result);
    EXPECT_EQ(parser.msScale, c.scale);
    EXPECT_EQ(parser.msFloat, c.floatName);
    EXPECT_EQ(parser.msBar, c.bar);
    EXPECT_EQ(parser.miRedBouandry, c.red);
    EXPECT_EQ(parser.miYellowBouandry, c.yellow);
}

INSTANTIATE_TEST_SUITE_P(Table, MeterScales, testing::ValuesIn(kMeterScaleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// As with the application settings, a null text returns false but still resets, so "NORDIC" must
// give way to "AES".
TEST(MeterScales, NullTextStillResetsTheMembers)
{
    cMeterScalesParser parser;
    parser.msScale = "NORDIC";
    parser.mbOriginFromFp = true;
    EXPECT_FALSE(parser.ParseMeterScales(nullptr));
    EXPECT_EQ(parser.msScale, "AES");
    EXPECT_FALSE(parser.mbOriginFromFp);
}

class AppSettingsMalformed : public testing::TestWithParam<MalformedText> {};

// One text goes through six parsers. Each gets one member changed beforehand, and that member must
// be back at its default after the refusal. For the volume parser this is the opposite of its null
// case, where the changed value stays.
TEST_P(AppSettingsMalformed, EveryParserRefusesAndHoldsDefaults)
{
    const char* text = GetParam().text.c_str();
    cUnitSettingsParser unit;
    unit.muBrightness = 1;
    EXPECT_FALSE(unit.ParseUnitSettings(text));
    EXPECT_EQ(unit.muBrightness, 100u);
    EXPECT_EQ(unit.msPixelFormat, "RGB");
    cVolumeSettingsParser volume;
    volume.muValue = 1;
    EXPECT_FALSE(volume.ParseVolumeSettings(text));
    EXPECT_EQ(volume.muValue, 511u);
    cBalanceSettingsParser balance;
    balance.muValueInPrcntForLeft = 1;
    EXPECT_FALSE(balance.ParseBalanceSettings(text));
    EXPECT_EQ(balance.muValueInPrcntForLeft, 4995u);
    cVolumeScaleConfParser scale;
    scale.muDimValue = 1;
    EXPECT_FALSE(scale.ParseVolumeScaleConf(text));
    EXPECT_EQ(scale.muDimValue, 50u);
    cAppSettingsParser app;
    app.mbMenuOnVideo = true;
    EXPECT_FALSE(app.ParseAppSettings(text));
    EXPECT_FALSE(app.mbMenuOnVideo);
    cMeterScalesParser meters;
    meters.msBar = "OFF";
    EXPECT_FALSE(meters.ParseMeterScales(text));
    EXPECT_EQ(meters.msBar, "VU");
}

INSTANTIATE_TEST_SUITE_P(Inputs, AppSettingsMalformed,
                         testing::ValuesIn(parsertest::NonObjectTexts()), parsertest::MalformedName);

// Nesting 100000 levels deep must neither break the parse nor reach a member: the value under the
// key is not an unsigned number, so 511 stays, and the deep "Ballistics" leaves the float text at
// its default. Both calls return false.
TEST(AppSettingsMalformed, DeepNestingInsideAKeyIsReadAsAWrongType)
{
    const std::string text = parsertest::DeepValueObject("Value", 100000);
    cVolumeSettingsParser volume;
    EXPECT_FALSE(volume.ParseVolumeSettings(text.c_str()));
    EXPECT_EQ(volume.muValue, 511u);
    cMeterScalesParser meters;
    const std::string ballistics = parsertest::DeepValueObject("Ballistics", 100000);
    EXPECT_FALSE(meters.ParseMeterScales(ballistics.c_str()));
    EXPECT_EQ(meters.msFloat, "IEC_TYPE_I");
}

} // namespace
