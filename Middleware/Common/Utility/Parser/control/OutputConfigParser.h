#pragma once
// Reader of the configuration of the analogue outputs
// ("AppAudioOutputConfiguration"): the mute mode of the DB25 and of the XLR
// outputs. The object is its own result record; every parse first puts
// every member back to its default. Nothing is logged or thrown.

#include "MqSpeakerOptions.h"

#include <cstdint>
#include <string>

// Output mute mode of a mode text, compared exactly (case matters):
// kMutePrefade 0, kMutePostfade 1, kMuteAlways 2; any other text, or null, 0.
int ConvertToOutputMuteModeFromString(const char* text);

class cOutputConfigParser
{
public:
    // "DB25" and "XLR" (strings) are stored and converted to their modes;
    // "OriginFromFp" (boolean). True when "DB25", "XLR" and "OriginFromFp"
    // are all present (of any type); false for a null text, a text that is
    // not one JSON object, or a missing key.
    [[nodiscard]] bool ParseOutputConfig(const char* text);

    bool mbOriginFromFp = false;
    std::string msDB25 = mqspeaker::kMutePrefade;
    std::string msXLR = mqspeaker::kMutePostfade;
    int32_t miDB25Mode = 0;
    int32_t miXLRMode = 1;
};
