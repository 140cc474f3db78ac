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
using namespace mqappsettings;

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
        ReadUint(doc, kBrightness, muBrightness);
        ReadUint(doc, kVideoLcdBrightness, muVideoLCDBrightness);
        ReadBool(doc, kRetainUserMutes, mbRetainUserMutes);
        ReadBool(doc, kAesTermination, mbAesTermination);
        ReadBool(doc, kEightMetersMode, mb8MetersMode);
        ReadUint(doc, kRotarySourceSelect, muRotarySourceSelect);
        ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        ReadUint(doc, kOsdVideoInfo, muOSDVideoInfo);
        if (const rapidjson::Value* hdmi = jsonhelpers::ObjectMember(doc, kHdmiSettings)) {
            ReadBool(*hdmi, kHdmiDisplay, mbHdmiDisplay);
            ReadBool(*hdmi, kUseEdid, mbUseEdid);
            ReadString(*hdmi, kPixelFormat, msPixelFormat);
            ReadString(*hdmi, kHdmiOutput, msHDMIOutput);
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
    ReadUint(doc, kBalanceValue, muValue);
    ReadUint(doc, kValueInPrcntForLeft, muValueInPrcntForLeft);
    return Has(doc, kBalanceValue) && Has(doc, kValueInPrcntForLeft);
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
    const rapidjson::Value* type = jsonhelpers::Member(doc, kScaleType);
    if (type != nullptr && type->IsString())
        SetVolumeControlTypeByStr(type->GetString());
    ReadBool(doc, kApplyDimOnVolumePress, mbApplyDimOnVolumePress);
    ReadUint(doc, kDimValue, muDimValue);
    ReadUint(doc, kVBassValue, muVBassValue);
    return type != nullptr;
}

bool cAppSettingsParser::ParseAppSettings(const char* json)
{
    *this = cAppSettingsParser();
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, json))
        return false;
    ReadBool(doc, kEnableLogUsb, mbEnableLogUSB);
    ReadBool(doc, kMenuOnVideo, mbMenuOnVideo);
    ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
    return Has(doc, kEnableLogUsb) && Has(doc, kMenuOnVideo) && Has(doc, mqpanel::kOriginFromFp);
}

bool cMeterScalesParser::ParseMeterScales(const char* json)
{
    try {
        *this = cMeterScalesParser();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, json))
            return false;
        ReadString(doc, kScale, msScale);
        bool ballisticsComplete = true;
        if (const rapidjson::Value* ballistics = jsonhelpers::ObjectMember(doc, kBallistics)) {
            ReadString(*ballistics, kFloat, msFloat);
            ReadString(*ballistics, kBar, msBar);
            ballisticsComplete = Has(*ballistics, kFloat) && Has(*ballistics, kBar);
        }
        ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        ReadInt(doc, kRedBouandry, miRedBouandry);
        ReadInt(doc, kYellowBouandry, miYellowBouandry);
        return Has(doc, kScale) && Has(doc, kBallistics) && Has(doc, mqpanel::kOriginFromFp) &&
               ballisticsComplete;
    } catch (const std::exception&) {
        return false;
    }
}
