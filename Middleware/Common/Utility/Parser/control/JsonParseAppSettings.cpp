#include "JsonParseAppSettings.h"

#include "ControlJson.h"
#include "JsonHelpers.h"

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
    msPixelFormat = "RGB";
    msHDMIOutput = "LeftLCD";
}

bool cUnitSettingsParser::ParseUnitSettings(const char* json)
{
    if (json == nullptr)
        return false;
    try {
        SetDefaults();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, json))
            return false;
        ReadUint(doc, "Brightness", muBrightness);
        ReadUint(doc, "VideoLCDBrightness", muVideoLCDBrightness);
        ReadBool(doc, "RetainUserMutes", mbRetainUserMutes);
        ReadBool(doc, "AesTermination", mbAesTermination);
        ReadBool(doc, "8MetersMode", mb8MetersMode);
        ReadUint(doc, "RotarySourceSelect", muRotarySourceSelect);
        ReadBool(doc, "OriginFromFp", mbOriginFromFp);
        ReadUint(doc, "OSDVideoInfo", muOSDVideoInfo);
        if (const rapidjson::Value* hdmi = jsonhelpers::ObjectMember(doc, "HDMISettings")) {
            ReadBool(*hdmi, "HdmiDisplay", mbHdmiDisplay);
            ReadBool(*hdmi, "UseEdid", mbUseEdid);
            ReadString(*hdmi, "PixelFormat", msPixelFormat);
            ReadString(*hdmi, "HDMIOutput", msHDMIOutput);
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
    ReadBool(doc, "Mute", mbMute);
    ReadUint(doc, "Value", muValue);
    ReadUint(doc, "ValueInPrcnt", muValueInPrcnt);
    return Has(doc, "Value") && Has(doc, "ValueInPrcnt") && Has(doc, "Mute");
}

bool cBalanceSettingsParser::ParseBalanceSettings(const char* json)
{
    if (json == nullptr)
        return false;
    *this = cBalanceSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    ReadUint(doc, "Value", muValue);
    ReadUint(doc, "ValueInPrcntForLeft", muValueInPrcntForLeft);
    return Has(doc, "Value") && Has(doc, "ValueInPrcntForLeft");
}

void cVolumeScaleConfParser::SetVolumeControlTypeByStr(const char* text)
{
    static const char kScale2[] = "Scale-2";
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
    const rapidjson::Value* type = jsonhelpers::Member(doc, "ScaleType");
    if (type != nullptr && type->IsString())
        SetVolumeControlTypeByStr(type->GetString());
    ReadBool(doc, "ApplyDimOnVolumePress", mbApplyDimOnVolumePress);
    ReadUint(doc, "DimValue", muDimValue);
    ReadUint(doc, "VBassValue", muVBassValue);
    return type != nullptr;
}

bool cAppSettingsParser::ParseAppSettings(const char* json)
{
    *this = cAppSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    ReadBool(doc, "EnableLogUSB", mbEnableLogUSB);
    ReadBool(doc, "MenuOnVideo", mbMenuOnVideo);
    ReadBool(doc, "OriginFromFp", mbOriginFromFp);
    return Has(doc, "EnableLogUSB") && Has(doc, "MenuOnVideo") && Has(doc, "OriginFromFp");
}

bool cMeterScalesParser::ParseMeterScales(const char* json)
{
    try {
        *this = cMeterScalesParser();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, json))
            return false;
        ReadString(doc, "Scale", msScale);
        bool ballisticsComplete = true;
        if (const rapidjson::Value* ballistics = jsonhelpers::ObjectMember(doc, "Ballistics")) {
            ReadString(*ballistics, "Float", msFloat);
            ReadString(*ballistics, "Bar", msBar);
            ballisticsComplete = Has(*ballistics, "Float") && Has(*ballistics, "Bar");
        }
        ReadBool(doc, "OriginFromFp", mbOriginFromFp);
        ReadInt(doc, "RedBouandry", miRedBouandry);
        ReadInt(doc, "YellowBouandry", miYellowBouandry);
        return Has(doc, "Scale") && Has(doc, "Ballistics") && Has(doc, "OriginFromFp") &&
               ballisticsComplete;
    } catch (const std::exception&) {
        return false;
    }
}
