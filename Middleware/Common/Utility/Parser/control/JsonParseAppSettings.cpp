/*
 * Fills settings records from JSON texts, one parser class per document kind. The parsers share
 * one course: put the defaults back, require a JSON object, read the keys into the members, then
 * work out the result. In most of them that result rests on which keys are present, not on whether
 * their values could be used. A false result can therefore leave a partly filled record.
 */
#include "JsonParseAppSettings.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqAppSettings.h"
#include "MqPanelDocuments.h"
#include "MqVolume.h"

#include <cstring>
#include <exception>

using controljson::Has;
using jsonhelpers::ReadBool;
using jsonhelpers::ReadInt;
using jsonhelpers::ReadString;
using jsonhelpers::ReadUint;
void cUnitSettingsParser::SetDefaults()
{
    *this = cUnitSettingsParser();
    // These two strings have no initialiser in the class, so a fresh object holds them empty. They
    // must be set after the assignment above, which would wipe them.
    msPixelFormat = "RGB";
    msHDMIOutput = "LeftLCD";
}

bool cUnitSettingsParser::ParseUnitSettings(const char* json)
{
    // A null text returns before the reset and leaves the earlier settings in place, whereas a
    // text that is not a JSON object has already put the defaults back.
    if (json == nullptr)
        return false;
    try {
        SetDefaults();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, json))
            return false;
        ReadUint(doc, mqappsettings::kBrightness, muBrightness);
        ReadUint(doc, mqappsettings::kVideoLcdBrightness, muVideoLCDBrightness);
        ReadBool(doc, mqappsettings::kRetainUserMutes, mbRetainUserMutes);
        ReadBool(doc, mqappsettings::kAesTermination, mbAesTermination);
        ReadBool(doc, mqappsettings::kEightMetersMode, mb8MetersMode);
        ReadUint(doc, mqappsettings::kRotarySourceSelect, muRotarySourceSelect);
        ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        ReadUint(doc, mqappsettings::kOsdVideoInfo, muOSDVideoInfo);
        // Without an "HDMISettings" object the four members keep false, false, "RGB" and
        // "LeftLCD", and the parse still returns true.
        if (const rapidjson::Value* hdmi = jsonhelpers::ObjectMember(doc, mqappsettings::kHdmiSettings)) {
            ReadBool(*hdmi, mqappsettings::kHdmiDisplay, mbHdmiDisplay);
            ReadBool(*hdmi, mqappsettings::kUseEdid, mbUseEdid);
            ReadString(*hdmi, mqappsettings::kPixelFormat, msPixelFormat);
            ReadString(*hdmi, mqappsettings::kHdmiOutput, msHDMIOutput);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool cVolumeSettingsParser::ParseVolumeSettings(const char* json)
{
    if (json == nullptr)
        return false;
    *this = cVolumeSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    using namespace mqvolume;
    ReadBool(doc, kMute, mbMute);
    ReadUint(doc, kValue, muValue);
    ReadUint(doc, kValueInPrcnt, muValueInPrcnt);
    // Presence is tested apart from reading: with "Value" given as a string, "ValueInPrcnt" as
    // 5000 and "Mute" as true, the result is true while muValue is still 511.
    return Has(doc, kValue) && Has(doc, kValueInPrcnt) && Has(doc, kMute);
}

bool cBalanceSettingsParser::ParseBalanceSettings(const char* json)
{
    if (json == nullptr)
        return false;
    *this = cBalanceSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    ReadUint(doc, mqappsettings::kBalanceValue, muValue);
    ReadUint(doc, mqappsettings::kValueInPrcntForLeft, muValueInPrcntForLeft);
    // With "Value" alone in the document, muValue is already overwritten when this returns false.
    return Has(doc, mqappsettings::kBalanceValue) && Has(doc, mqappsettings::kValueInPrcntForLeft);
}

void cVolumeScaleConfParser::SetVolumeControlTypeByStr(const char* text)
{
    static const char kScale2[] = "Scale-2";
    // The size less its terminating zero is 7, so only the first seven characters count: "Scale-2"
    // and "Scale-25" give 1, "Scale-1" and "Scale" give 0.
    miVolumeControlType =
        text != nullptr && strncmp(text, kScale2, sizeof(kScale2) - 1) == 0 ? 1 : 0;
}

bool cVolumeScaleConfParser::ParseVolumeScaleConf(const char* json)
{
    if (json == nullptr)
        return false;
    *this = cVolumeScaleConfParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    const rapidjson::Value* type = jsonhelpers::Member(doc, mqappsettings::kScaleType);
    // GetString may only be called on a string value. A "ScaleType" of another type leaves the
    // control type at 0 but still counts as present for the result.
    if (type != nullptr && type->IsString())
        SetVolumeControlTypeByStr(type->GetString());
    ReadBool(doc, mqappsettings::kApplyDimOnVolumePress, mbApplyDimOnVolumePress);
    ReadUint(doc, mqappsettings::kDimValue, muDimValue);
    ReadUint(doc, mqappsettings::kVBassValue, muVBassValue);
    return type != nullptr;
}

bool cAppSettingsParser::ParseAppSettings(const char* json)
{
    *this = cAppSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    ReadBool(doc, mqappsettings::kEnableLogUsb, mbEnableLogUSB);
    ReadBool(doc, mqappsettings::kMenuOnVideo, mbMenuOnVideo);
    ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
    return Has(doc, mqappsettings::kEnableLogUsb) && Has(doc, mqappsettings::kMenuOnVideo) &&
           Has(doc, mqpanel::kOriginFromFp);
}

bool cMeterScalesParser::ParseMeterScales(const char* json)
{
    try {
        *this = cMeterScalesParser();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, json))
            return false;
        ReadString(doc, mqappsettings::kScale, msScale);
        // Starts true so that only a "Ballistics" object lacking a key can clear it. An object
        // with "Float" alone stores msFloat, leaves msBar at "VU" and makes the parse return
        // false.
        bool ballisticsComplete = true;
        if (const rapidjson::Value* ballistics = jsonhelpers::ObjectMember(doc, mqappsettings::kBallistics)) {
            ReadString(*ballistics, mqappsettings::kFloat, msFloat);
            ReadString(*ballistics, mqappsettings::kBar, msBar);
            ballisticsComplete = Has(*ballistics, mqappsettings::kFloat) && Has(*ballistics, mqappsettings::kBar);
        }
        ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        ReadInt(doc, mqappsettings::kRedBouandry, miRedBouandry);
        ReadInt(doc, mqappsettings::kYellowBouandry, miYellowBouandry);
        // The two boundaries take no part in the result: a document without them can return true
        // with -20 and -30 in place.
        return Has(doc, mqappsettings::kScale) && Has(doc, mqappsettings::kBallistics) &&
               Has(doc, mqpanel::kOriginFromFp) && ballisticsComplete;
    } catch (const std::exception&) {
        return false;
    }
}
