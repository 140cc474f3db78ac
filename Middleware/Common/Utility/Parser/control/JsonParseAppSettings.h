#pragma once
// Parsers of the application settings documents ("AppUnitSettings",
// "AppVolume", "GPIVolumeSettings", "HwmVolume", "AppBalance", "HwmBalance",
// "HwmBalanceNoShow", "AppVolumeScaleType", "AppSettings",
// "AppMeterScalesSelect"). Each object is its own result record: a parse
// writes the defaults, takes every key whose JSON type is the accepted one
// and returns true only when the document carried the keys the caller needs.
// Callers act on the members only after a true result. Nothing is logged and
// nothing is thrown.
//
// Integer members read "non-negative" take a JSON integer from 0 to
// 4294967295; a key of another type leaves the default in place but still
// counts as present.

#include <cstdint>
#include <string>

class cUnitSettingsParser
{
public:
    // True for any JSON object; every key is optional.
    bool ParseUnitSettings(const char* json);

    uint32_t muBrightness = 100;        // LCD backlight, percent
    uint32_t muVideoLCDBrightness = 100; // video LCD, percent
    bool mbRetainUserMutes = false;
    bool mbAesTermination = false;
    bool mb8MetersMode = false;
    uint32_t muRotarySourceSelect = 0;
    bool mbOriginFromFp = false;
    uint32_t muOSDVideoInfo = 0;
    // Inside "HDMISettings".
    bool mbHdmiDisplay = false;
    bool mbUseEdid = false;
    std::string msPixelFormat;  // "RGB" after every parse unless the document names one
    std::string msHDMIOutput;   // "LeftLCD" after every parse unless the document names one

private:
    void SetDefaults();
};

class cVolumeSettingsParser
{
public:
    // True only when "Value", "ValueInPrcnt" and "Mute" are all present.
    bool ParseVolumeSettings(const char* json);

    bool mbMute = false;
    uint32_t muValue = 511;         // raw volume-register position, 511 = middle
    uint32_t muValueInPrcnt = 4995; // hundredths of a percent
};

class cBalanceSettingsParser
{
public:
    // True only when "Value" and "ValueInPrcntForLeft" are both present.
    bool ParseBalanceSettings(const char* json);

    uint32_t muValue = 511;
    uint32_t muValueInPrcntForLeft = 4995; // hundredths of a percent
};

class cVolumeScaleConfParser
{
public:
    // True only when "ScaleType" is present.
    bool ParseVolumeScaleConf(const char* json);
    // 1 when the text begins with "Scale-2", else 0 (also for null).
    void SetVolumeControlTypeByStr(const char* text);

    int32_t miVolumeControlType = 0;
    bool mbApplyDimOnVolumePress = false;
    uint32_t muDimValue = 50;  // percent
    uint32_t muVBassValue = 0; // percent
};

class cAppSettingsParser
{
public:
    // Resets the flags even for a null text; true only when all three keys
    // are present.
    bool ParseAppSettings(const char* json);

    bool mbEnableLogUSB = false;
    bool mbMenuOnVideo = false;
    bool mbOriginFromFp = false;
};

class cMeterScalesParser
{
public:
    // Resets the members even for a null text; true only when "Scale",
    // "Ballistics" and "OriginFromFp" are present and a "Ballistics" object
    // holds both "Float" and "Bar". A "Ballistics" of another type keeps the
    // ballistics defaults without failing the parse.
    bool ParseMeterScales(const char* json);

    std::string msScale = "AES";
    std::string msFloat = "IEC_TYPE_I";
    std::string msBar = "VU";
    bool mbOriginFromFp = false;
    int32_t miRedBouandry = -20;    // dB
    int32_t miYellowBouandry = -30; // dB
};
