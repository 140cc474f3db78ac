#pragma once
// Reader of the speaker options ("AppSpeakerOptions"): speaker delay, tone,
// volume reference, speaker on/off, low cut and the speaker mute mode. The
// object is its own result record; every parse first puts every member back
// to its default, so nothing of an earlier document survives. Nothing is
// logged or thrown.

#include <cstdint>
#include <string>

// Speaker mute mode of a mute text, compared exactly (case matters):
// "Mute with Headphone Insertion" 0, "Never Mute" 1, "Always Mute" 2; any
// other text, or null, 0.
int ConvertToSpeakerMuteModeFromString(const char* text);

class cSpeakerOptionsParser
{
public:
    static constexpr uint32_t kMaxDelayMs = 169; // larger or negative delays give 170
    static constexpr uint32_t kOutOfRangeDelayMs = 170;
    static constexpr int32_t kToneLimitDb = 12; // treble and bass are clamped to +-12 dB

    // True when "DelayMs", "TrebleDb", "BassDb", "LowCutOn", "OriginFromFp"
    // and "SpeakerMute" are all present (of any type); false for a null
    // text, a text that is not one JSON object, or a missing key. A member
    // of the wrong type keeps its default: numbers must be JSON integers,
    // flags booleans, the mute text a string.
    [[nodiscard]] bool ParseSpeakerOptions(const char* text);

    uint32_t muDelayMs = 0;
    int32_t miTrebleDb = 0;
    int32_t miBassDb = 0;
    int32_t miVolumeReference = 0; // taken unclamped (int32 range only)
    bool mbSpeakerOn = true;
    bool mbLowCutOn = false;
    bool mbOriginFromFp = false;
    int32_t miSpeakerMuteMode = 0;
    std::string msSpeakerMute = "Mute with Headphone Insertion";
};
