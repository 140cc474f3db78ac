#pragma once
// The Dolby decoder settings of the last recalled preset, as the front-panel
// programs hand them to their pages. Filled from the settings model's decoder
// settings; texts are cut to their fields (12 bytes, the module status 8)
// without splitting a UTF-8 character and always terminated.

#include <cstdint>

class cDolbyDecoderSettingsParser;

struct DolbyDecoderSettings_s
{
    char SpeakerConfig[13];
    char DownMixMode[13];    // stereo down-mix mode
    char VisualiserMode[13]; // "Top View" or "Front View"
    bool AtmosDecode;
    bool SurroundUpMix;
    char CompressionMode[13];
    float CompressionCut;
    float CompressionBoost;
    int32_t AudioPresentation;
    char Regulation[13];
    bool DialogueIntelli; // dialogue intelligence
    int32_t SpeechThreshold;
    bool IsDDModulePresent; // the decoder module is fitted
    char DDModStatus[9];    // "Waiting", "Timeout" or "Okay"
};

// The record of the parser's current settings (every field written).
DolbyDecoderSettings_s MakeDolbyDecoderSettings(const cDolbyDecoderSettingsParser& settings);
