#pragma once
// The unit settings and the speaker tone settings as the menu program keeps
// them: filled from the application server's "AppUnitSettings" and
// "AppSpeakerOptions", changed by the settings pages, merged and sent by the
// peer state handler. Texts are always terminated.

#include <cstdint>

constexpr int kSpeakerMuteTextSize = 31;
constexpr int kPixelFormatSize = 12;

struct ToneControl_s
{
    int32_t TrebleDb;
    int32_t BassDb;
    int32_t DelayMs;
    int32_t AlwaysOn; // speaker always on
    int32_t VolumeReference;
    uint8_t LowCutOn;
    uint8_t OriginFromFp; // the record came from the front panel
    uint8_t Save;         // store the settings permanently (1) or preview (0)
    // "Never Mute", "Mute with Headphone Insertion" or "Always Mute".
    char SpeakerMute[kSpeakerMuteTextSize];
};

struct UnitSettings_s
{
    int32_t Brightness; // LCD brightness
    uint8_t RetainUserMutes;
    uint8_t Save;
    uint8_t OriginFromFp; // copied between records, never published
    uint8_t AesTermination;
    uint8_t EightMetersMode; // "8MetersMode"
    int32_t OSDVideoInfo;
    int32_t RotarySourceSelect; // knob mode: 0 source, 1 all presets, 2 favourites, 3 none
    uint8_t HdmiDisplay;
    uint8_t UseEdid;
    char PixelFormat[kPixelFormatSize]; // "RGB", "YCbCr444", "YCbCr422"
};

// Page index the application server's unit settings travel with.
constexpr unsigned kUnitSettingsFromServer = 999;

// The peer state handler's starting records: tone all zero with the mute
// text "Mute with Headphone Insertion"; unit settings all zero but
// Brightness 1, the origin byte 1 and PixelFormat "RGB".
ToneControl_s InitialToneControl();
UnitSettings_s InitialUnitSettings();
