#pragma once
// Preset documents as the application server sends them, for the tests of
// the Dolby programs' application-server subscribers.

#include <string>

namespace dolbytest {

// A preset of two meters in one stereo cluster; `sourceType` is the meters'
// input type ("Dolby" makes a Dolby source); `extra` adds top-level members.
inline std::string Preset(const std::string& sourceType, const std::string& extra = "")
{
    std::string meters;
    for (int m = 1; m <= 2; ++m) {
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) +
                  "\":{\"VolumeDb\":0,\"DelayMs\":0,\"Speaker\":\"" + (m == 1 ? "Left" : "Right") +
                  "\",\"Source\":{\"Channel\":" + std::to_string(m) +
                  ",\"ConnectorType\":\"BNC\",\"Cage\":0,\"Slot\":0,\"InputNo\":1,\"Type\":\"" + sourceType + "\"}}";
    }
    std::string text = "{\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":2,\"MuteOnPresetRecall\":false,"
                       "\"Type\":\"Stereo\",\"Name\":\"Main\"}],\"MeterSet\":{" +
                       meters +
                       "},\"SystemClockSource\":{\"Type\":\"AES\",\"ConnectorType\":\"XLR\",\"Pair\":1,"
                       "\"InputNo\":2,\"Cage\":0,\"Slot\":0},"
                       "\"Name\":{\"Group\":\"News\",\"Program\":\"Evening\",\"Preset\":\"Studio A\"}";
    if (!extra.empty())
        text += "," + extra;
    return text + "}";
}

inline const std::string kDecoderConf =
    R"("DolbyDecoderConf":{"DecoderConfig":{"SpeakerConfig":"7.1","StereoDownMixMode":"LoRo",)"
    R"("VisualiserView":"Front View","AtmosDecode":true,"SurroundMix":false},)"
    R"("DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.5,"CompressionBoost":0.25},)"
    R"("ED2Config":{"AudioPresentation":3},"IsDecModulePresent":true,"DecModuleStatus":"Okay"})";

} // namespace dolbytest
