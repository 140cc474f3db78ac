#pragma once
// The application settings documents: one JSON object per message. The
// application server sends them ("AppUnitSettings", "AppBalance",
// "AppVolumeScaleType", "AppSettings", "AppMeterScalesSelect", the menu
// information); the menu asks for a change with the same keys (its "Fp"
// requests); Rackd reports the balance back ("HwmBalance",
// "HwmBalanceNoShow"). Readers: the control/ parsers of JsonParseAppSettings.h
// and the menu's cMenuInfoParser. The volume document is MqVolume.h.

namespace mqappsettings {

// Unit settings.
constexpr const char* kBrightness = "Brightness";                 // LCD backlight, percent
constexpr const char* kVideoLcdBrightness = "VideoLCDBrightness"; // percent
constexpr const char* kRetainUserMutes = "RetainUserMutes";
constexpr const char* kAesTermination = "AesTermination";
constexpr const char* kEightMetersMode = "8MetersMode";
constexpr const char* kRotarySourceSelect = "RotarySourceSelect";
constexpr const char* kOsdVideoInfo = "OSDVideoInfo";
constexpr const char* kHdmiSettings = "HDMISettings"; // an object of the four below
constexpr const char* kHdmiDisplay = "HdmiDisplay";
constexpr const char* kUseEdid = "UseEdid";
constexpr const char* kPixelFormat = "PixelFormat";
constexpr const char* kHdmiOutput = "HDMIOutput";
constexpr const char* kSave = "Save"; // the menu's request: keep the change

// Balance.
constexpr const char* kBalanceValue = "Value";
constexpr const char* kValueInPrcntForLeft = "ValueInPrcntForLeft"; // hundredths of a per cent

// Volume control.
constexpr const char* kScaleType = "ScaleType";
constexpr const char* kApplyDimOnVolumePress = "ApplyDimOnVolumePress";
constexpr const char* kDimValue = "DimValue";
constexpr const char* kVBassValue = "VBassValue";

// System settings.
constexpr const char* kEnableLogUsb = "EnableLogUSB";
constexpr const char* kMenuOnVideo = "MenuOnVideo";

// Meter scales (the boundaries' spelling is the server's).
constexpr const char* kScale = "Scale";
constexpr const char* kBallistics = "Ballistics"; // an object of the two below
constexpr const char* kFloat = "Float";
constexpr const char* kBar = "Bar";
constexpr const char* kRedBouandry = "RedBouandry";
constexpr const char* kYellowBouandry = "YellowBouandry";

// Menu information: the lock settings the menu replaces in the last
// document it received. The server's document also carries its count and
// time stamp, which the menu's request leaves out; the menu's
// "FpDefaultMenuInfo" asks for the defaults with kMenuInfo, an object
// holding kDefault true.
constexpr const char* kFpLocked = "FpLocked";
constexpr const char* kFpDisabled = "FpDisabled";
constexpr const char* kAlwaysAsk = "AlwaysAsk";
constexpr const char* kPasscode = "Passcode";
constexpr const char* kCount = "Count";
constexpr const char* kPubTS = "PubTS";
constexpr const char* kMenuInfo = "MenuInfo";
constexpr const char* kDefault = "Default";

// The menu's unit command ("FpCommandRequest"): kAction, one of the words
// below.
constexpr const char* kAction = "Action";
constexpr const char* kActionReboot = "Reboot";
constexpr const char* kActionFactoryReset = "FactoryReset";

// Non-audio muting ("AppNAInputSignal", read by Rackd): whether inputs that
// carry no audio are muted as encoded ones are.
constexpr const char* kMuteNa = "MuteNA"; // boolean

// The menu's pages (the menu information's kMain): nested arrays of pages.
constexpr const char* kMain = "Main";
constexpr const char* kPages = "Pages";
constexpr const char* kPageName = "Name";
constexpr const char* kIsLocked = "isLocked";

// The preset groups the application server offers ("AppAvailableGroups").
constexpr const char* kGroups = "Groups";
constexpr const char* kPresets = "Presets";
constexpr const char* kId = "Id";
constexpr const char* kName = "Name"; // a group's or a preset's
constexpr const char* kFavorite = "Favorite";

} // namespace mqappsettings
