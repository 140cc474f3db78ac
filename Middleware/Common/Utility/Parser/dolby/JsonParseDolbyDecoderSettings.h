/*
 * Holds one set of decoder settings that can be filled from JSON or field by field through the
 * setters, and read back through the getters. Construction gives the defaults; the text form of
 * the parse starts from them again, while the object form changes only what the document supplies.
 * Setters store what they are given without any check, so limits on the values are up to the
 * caller.
 */
#pragma once
// The Dolby decoder's settings with their defaults, read from a preset's
// "DolbyDecoderConf" object or from the "AppDolbyDecoderSettings" message.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cDolbyDecoderSettingsParser
{
public:
    cDolbyDecoderSettingsParser();

    // The text getters return a pointer into the member string. It holds only until that string is
    // next changed by a setter, a reset or a parse, or the object is destroyed, so copy the text
    // to keep it longer.
    const char* GetSpeakerConfig() const { return msSpeakerConfig.c_str(); }
    const char* GetDownMixMode() const { return msDownMixMode.c_str(); }
    const char* GetVisualiserMode() const { return msVisualiserMode.c_str(); }
    const char* GetCompressionMode() const { return msCompressionMode.c_str(); }
    const char* GetRegulationConfig() const { return msRegulation.c_str(); }
    const char* GetDDecoderModStatus() const { return msDDModStatus.c_str(); }
    bool GetAtmosDecode() const { return mbAtmosDecode; }
    bool GetSurroundUpMix() const { return mbSurroundUpMix; }
    bool GetDialogueIntelligence() const { return mbDialogueIntelli; }
    bool GetDDecoderModPresent() const { return mbIsDDModulePresent; }
    bool IsOriginFromFp() const { return mbOriginFromFp; }
    float GetCompressionCut() const { return mfCompressionCut; }
    float GetCompressionBoost() const { return mfCompressionBoost; }
    int GetAudioPresentation() const { return miAudioPresentation; }
    int GetSpeechThreshold() const { return miSpeechThreshold; }

    void SetSpeakerConfigStr(const std::string& text) { msSpeakerConfig = text; }
    void SetDownMixModeStr(const std::string& text) { msDownMixMode = text; }
    void SetVisualiserModeStr(const std::string& text) { msVisualiserMode = text; }
    void SetCompressionModeStr(const std::string& text) { msCompressionMode = text; }
    void SetRegulationConfigStr(const std::string& text) { msRegulation = text; }
    void SetDDecoderModStatusStr(const std::string& text) { msDDModStatus = text; }
    void SetAtmosDecode(bool on) { mbAtmosDecode = on; }
    void SetSurroundMix(bool on) { mbSurroundUpMix = on; }
    void SetDialogueIntelli(bool on) { mbDialogueIntelli = on; }
    void SetDDecoderModPresent(bool present) { mbIsDDModulePresent = present; }
    void SetOriginFromFp(bool fromFp) { mbOriginFromFp = fromFp; }
    void SetCompressionCut(float cut) { mfCompressionCut = cut; }
    void SetCompressionBoost(float boost) { mfCompressionBoost = boost; }
    void SetAudioPresentation(int presentation) { miAudioPresentation = presentation; }
    void SetSpeechThreshold(int threshold) { miSpeechThreshold = threshold; }

    // Every field to its default.
    void ResetDecoderSettings();
    // Applies a settings object over the current values. False when value is
    // not an object or a required key is missing; what was applied stays.
    bool ParseDolbyDecoderSettingsObject(const rapidjson::Value& value);
    // The defaults, then the whole text as a settings document.
    bool ParseDolbyDecoderSettings(const char* text);

private:
    void ApplyDecoderConfig(const rapidjson::Value& config);
    // Returns a result because its keys are required; the keys of the decoder and loudness
    // sections may be absent.
    bool ApplyDDPlusConfig(const rapidjson::Value& config);
    void ApplyLoudnessConfig(const rapidjson::Value& config);

    std::string msSpeakerConfig;
    std::string msDownMixMode;
    std::string msVisualiserMode;
    // These members have no initialisers and get their first value from the reset in the
    // constructor. A new field has to be added to ResetDecoderSettings as well, or it would also
    // carry over from one message to the next.
    bool mbAtmosDecode;
    bool mbSurroundUpMix;
    std::string msCompressionMode;
    // Stored as sent once the number fits a float; a negative cut such as -1 is kept.
    float mfCompressionCut;
    float mfCompressionBoost;
    int32_t miAudioPresentation;
    std::string msRegulation;
    bool mbDialogueIntelli;
    int32_t miSpeechThreshold;
    bool mbIsDDModulePresent;
    std::string msDDModStatus;
    // Not read from the JSON. A reset clears it, so call SetOriginFromFp after
    // ParseDolbyDecoderSettings, not before.
    bool mbOriginFromFp;
};
