/*
 * Fills the decoder settings from JSON and reports whether the required keys were there.
 * ParseDolbyDecoderSettings restores the defaults and parses the text, then
 * ParseDolbyDecoderSettingsObject lays the nested sections over whatever the fields hold. A
 * missing required key clears the result but does not stop the remaining sections from being
 * applied. Only the two module keys at the end depend on everything before them being complete.
 */
#include "JsonParseDolbyDecoderSettings.h"

#include "JsonHelpers.h"
#include "LogRate.h"
#include "MqPreset.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace jsonhelpers;

namespace {

// A number for a single-precision field: an int32 or a fraction/exponent
// number that single precision can hold. Integers beyond int32 and numbers
// beyond the float range are skipped.
bool ReadFloat(const rapidjson::Value& obj, const char* key, float& out)
{
    const rapidjson::Value* v = Member(obj, key);
    if (v == nullptr || !(v->IsInt() || v->IsDouble()))
        return false;
    double d = v->GetDouble();
    // Tested before the cast, because converting a double outside the float range is undefined:
    // 1e300 is skipped and out keeps its value.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

} // namespace

cDolbyDecoderSettingsParser::cDolbyDecoderSettingsParser()
{
    ResetDecoderSettings();
}

void cDolbyDecoderSettingsParser::ResetDecoderSettings()
{
    msSpeakerConfig = "2.0";
    msDownMixMode = "Auto";
    msVisualiserMode = "Top View";
    mbAtmosDecode = false;
    mbSurroundUpMix = false;
    msCompressionMode = "Line";
    mfCompressionCut = 0.0f;
    mfCompressionBoost = 0.0f;
    miAudioPresentation = 0;
    msRegulation = "ATSC";
    mbDialogueIntelli = true;
    miSpeechThreshold = 20;
    mbIsDDModulePresent = false;
    msDDModStatus = mqpreset::kDecModuleTimeout;
    mbOriginFromFp = false;
}

// The read results are ignored, so an empty section is accepted and each absent key keeps its
// current value.
void cDolbyDecoderSettingsParser::ApplyDecoderConfig(const rapidjson::Value& config)
{
    ReadString(config, mqpreset::kSpeakerConfig, msSpeakerConfig);
    ReadString(config, mqpreset::kStereoDownMixMode, msDownMixMode);
    ReadString(config, mqpreset::kVisualiserView, msVisualiserMode);
    ReadBool(config, mqpreset::kAtmosDecode, mbAtmosDecode);
    ReadBool(config, mqpreset::kSurroundMix, mbSurroundUpMix);
}

// False when one of the three keys is missing.
bool cDolbyDecoderSettingsParser::ApplyDDPlusConfig(const rapidjson::Value& config)
{
    // Presence and type are handled apart: a cut sent as the text "0.25" counts as present, leaves
    // the old number in place and does not clear ok.
    bool ok = true;
    if (Member(config, mqpreset::kCompressionMode) == nullptr)
        ok = false;
    ReadString(config, mqpreset::kCompressionMode, msCompressionMode);
    if (Member(config, mqpreset::kCompressionCut) == nullptr)
        ok = false;
    ReadFloat(config, mqpreset::kCompressionCut, mfCompressionCut);
    if (Member(config, mqpreset::kCompressionBoost) == nullptr)
        ok = false;
    ReadFloat(config, mqpreset::kCompressionBoost, mfCompressionBoost);
    return ok;
}

void cDolbyDecoderSettingsParser::ApplyLoudnessConfig(const rapidjson::Value& config)
{
    ReadString(config, mqpreset::kRegulation, msRegulation);
    ReadInt(config, mqpreset::kSpeechThreshold, miSpeechThreshold);
    ReadBool(config, mqpreset::kDialogueIntelligence, mbDialogueIntelli);
}

bool cDolbyDecoderSettingsParser::ParseDolbyDecoderSettingsObject(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    // The section has to exist, but one of the wrong type, such as a string, is passed over
    // without failing the parse.
    const rapidjson::Value* member = Member(value, mqpreset::kDecoderConfig);
    bool ok = member != nullptr;
    if (member != nullptr && member->IsObject())
        ApplyDecoderConfig(*member);

    member = Member(value, mqpreset::kDdPlusConfig);
    if (member == nullptr)
        ok = false;
    else if (member->IsObject() && !ApplyDDPlusConfig(*member))
        ok = false;

    member = Member(value, mqpreset::kEd2Config);
    if (member == nullptr)
        ok = false;
    else if (member->IsObject()) {
        if (Member(*member, mqpreset::kAudioPresentation) == nullptr)
            ok = false;
        ReadInt(*member, mqpreset::kAudioPresentation, miAudioPresentation);
    }

    if (const rapidjson::Value* loudness = ObjectMember(value, mqpreset::kLoudnessConfig))
        ApplyLoudnessConfig(*loudness);

    // An incomplete section ends the parse here, so the module flag and status keep their earlier
    // values even if the document carries them.
    if (!ok)
        return false;
    // Unlike the section keys, these two must also have the right type: 1 in place of true fails.
    // A flag that was read stays applied when the status after it fails.
    if (!ReadBool(value, mqpreset::kIsDecModulePresent, mbIsDDModulePresent))
        return false;
    return ReadString(value, mqpreset::kDecModuleStatus, msDDModStatus);
}

bool cDolbyDecoderSettingsParser::ParseDolbyDecoderSettings(const char* text)
{
    // Resetting before the parse makes a null or broken text end in the defaults, not in the
    // previous message's values.
    ResetDecoderSettings();
    rapidjson::Document doc;
    if (ParseObject(doc, text))
        return ParseDolbyDecoderSettingsObject(doc);
    // The tests compare this line character by character, spelling and double space included.
    PRINTF_LIMITED("Retrning  False \n");
    fflush(stdout);
    return false;
}
