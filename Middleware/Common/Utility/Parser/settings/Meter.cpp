/*
 * Fills one audio meter from its JSON object and translates the words found there into enumeration
 * values. ParseMeter reads the meter's own keys and hands the nested source object to
 * ParseMeterSource. Both keep the raw text beside the converted value and change a field only when
 * its key could be read. The word tables drive the static converters, which other classes of the
 * settings model also use.
 */
#include "Meter.h"

#include "JsonHelpers.h"
#include "MqPreset.h"
#include "WordTable.h"

#include <string>

using namespace jsonhelpers;

namespace {

constexpr WordValue_t<AudioSpeakerType_e> kSpeakers[] = {
    {"Left", AST_SPEAKER_LEFT},
    {"Right", AST_SPEAKER_RIGHT},
    {"Center", AST_SPEAKER_CENTER},
    {"LowFrequencyEffects", AST_SPEAKER_LFE},
    {"LeftSurround", AST_SPEAKER_LS},
    {"RightSurround", AST_SPEAKER_RS},
    {"BackSurroundLeft", AST_SPEAKER_BSL},
    {"BackSurroundRight", AST_SPEAKER_BSR},
    {"MonoSurround", AST_SPEAKER_MS},
};

// Holds the same words as kSpeakers, because both tables are searched with the same speaker text.
// A word added to only one of them would give a speaker without a side, or a side without a
// speaker.
constexpr WordValue_t<OutputAssignments_e> kSides[] = {
    {"Left", OPA_LEFT},
    {"LeftSurround", OPA_LEFT},
    {"BackSurroundLeft", OPA_LEFT},
    {"Right", OPA_RIGHT},
    {"RightSurround", OPA_RIGHT},
    {"BackSurroundRight", OPA_RIGHT},
    {"Center", OPA_BOTH},
    {"LowFrequencyEffects", OPA_BOTH},
    {"MonoSurround", OPA_BOTH},
};

// Order matters, since the first entry found inside the text decides: a text holding both "AES"
// and "Dolby" gives SIT_AES.
constexpr WordValue_t<SysInputType_e> kAudioInputs[] = {
    {"None", SIT_NONE},
    {"Internal", SIT_NONE},
    {"Analog", SIT_ANALOG},
    {"AES", SIT_AES},
    {"Dolby", SIT_DOLBY},
    {"VoIP.MPEG", SIT_TS_OVER_IP},
    {"MADI", SIT_MADI},
    {"AoIP", SIT_AOIP},
    {"ASI", SIT_ASI},
    {"SDI", SIT_SDI},
    {"ST-2022", SIT_SDI},
    {"ST-2110", SIT_SDI},
    {"TOSLINK", SIT_TOSLINK},
};

// Leaves out the audio-only words, so "MADI" gives SIT_MADI as an audio input but SIT_NONE as a
// video input.
constexpr WordValue_t<SysInputType_e> kVideoInputs[] = {
    {"None", SIT_NONE},
    {"VoIP.MPEG", SIT_TS_OVER_IP},
    {"ASI", SIT_ASI},
    {"SDI", SIT_SDI},
    {"ST-2022", SIT_SDI},
    {"ST-2110", SIT_SDI},
    {"TOSLINK", SIT_TOSLINK},
};

// A text such as "Optical SFP" gives SIOCT_SFP, because "SFP" is tried before "Optical".
constexpr WordValue_t<SysIOConnectorType_e> kConnectors[] = {
    {"None", SIOCT_NONE},
    {"BNC", SIOCT_BNC},
    {"SFP", SIOCT_SFP},
    {"Optical", SIOCT_OPTICAL},
    {"XLR", SIOCT_XLR},
    {"DB25", SIOCT_DB25},
    {"HD15", SIOCT_HD15},
    {"RJ-45", SIOCT_RJ45},
    {"DolbyDecoder", SIOCT_DOLBY_DECODER},
    {"6.35mm", SIOCT_6_35mm},
    {"HDMI", SIOCT_HDMI},
};

} // namespace

cMeter::cMeter(int meterNo) : miMeterNo(meterNo)
{
    // Gives the remaining plain members their first values; a new one must be set in ResetMeter or
    // it starts out indeterminate.
    ResetMeter();
}

void cMeter::ResetMeter()
{
    miVolumeDb = 0;
    miDelayMs = 0;
    mInputType = SIT_NONE;
    mConnectorType = SIOCT_NONE;
    mSpeakerType = AST_NONE;
    mOutputAssignments = OPA_NONE;
    miSlot = 0;
    miCage = 0;
    miInputNo = 0;
    miChannel = 0;
    // -1 means no cluster, as 0 is a real cluster id.
    miClusterId = -1;
    mbIsDolbySource = false;
    msInputType.clear();
    msSpeakerType.clear();
    msConnectorType.clear();
}

bool cMeter::ParseMeter(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadInt(value, mqpreset::kVolumeDb, miVolumeDb);
    ReadInt(value, mqpreset::kDelayMs, miDelayMs);
    // One text sets both speaker and side, so the two stay in step here; SetSpeakerType alone does
    // not touch the side.
    if (ReadString(value, mqpreset::kSpeaker, msSpeakerType)) {
        mSpeakerType = ConvertToSpeakerTypeFromString(msSpeakerType.c_str());
        mOutputAssignments = ConvertToOutputAssignmentsFromString(msSpeakerType.c_str());
    }
    // A meter without a source is still valid. If the source fails, the volume, delay and speaker
    // read above stay applied.
    const rapidjson::Value* source = Member(value, mqpreset::kSource);
    if (source == nullptr)
        return true;
    return ParseMeterSource(*source);
}

bool cMeter::ParseMeterSource(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadInt(value, mqpreset::kChannel, miChannel);
    if (ReadString(value, mqpreset::kConnectorType, msConnectorType))
        mConnectorType = ConvertToConnectorTypeFromString(msConnectorType.c_str());
    ReadInt(value, mqpreset::kCage, miCage);
    ReadInt(value, mqpreset::kSlot, miSlot);
    ReadInt(value, mqpreset::kInputNo, miInputNo);
    if (ReadString(value, mqpreset::kType, msInputType)) {
        mInputType = ConvertToSysInputTypeFromString(msInputType.c_str(), false);
        // Follows the type text in both directions: a later non-Dolby type clears the flag, while
        // a source without a type leaves it alone.
        mbIsDolbySource = mInputType == SIT_DOLBY;
    }
    return true;
}

AudioSpeakerType_e cMeter::ConvertToSpeakerTypeFromString(const char* text)
{
    return FindWholeWord(text, kSpeakers, AST_NONE);
}

OutputAssignments_e cMeter::ConvertToOutputAssignmentsFromString(const char* text)
{
    return FindWholeWord(text, kSides, OPA_NONE);
}

// Also covers positions that kSpeakers has no word for, such as AST_SPEAKER_LTF, which can only
// arrive as enumeration values.
OutputAssignments_e cMeter::ConvertToOutputAssignmentsFromSpeakerType(AudioSpeakerType_e type)
{
    switch (type) {
    case AST_SPEAKER_LEFT:
    case AST_SPEAKER_LS:
    case AST_SPEAKER_BSL:
    case AST_SPEAKER_LRS:
    case AST_SPEAKER_LTR:
    case AST_SPEAKER_LHP:
    case AST_SPEAKER_LTF:
    case AST_SPEAKER_LTM:
        return OPA_LEFT;
    case AST_SPEAKER_RIGHT:
    case AST_SPEAKER_RS:
    case AST_SPEAKER_BSR:
    case AST_SPEAKER_RRS:
    case AST_SPEAKER_RTR:
    case AST_SPEAKER_RHP:
    case AST_SPEAKER_RTF:
    case AST_SPEAKER_RTM:
        return OPA_RIGHT;
    case AST_SPEAKER_CENTER:
    case AST_SPEAKER_LFE:
    case AST_SPEAKER_MS:
        return OPA_BOTH;
    default:
        return OPA_NONE;
    }
}

SysInputType_e cMeter::ConvertToSysInputTypeFromString(const char* text, bool isVideo)
{
    return isVideo ? FindFirstWord(text, kVideoInputs, SIT_NONE)
                   : FindFirstWord(text, kAudioInputs, SIT_NONE);
}

SysIOConnectorType_e cMeter::ConvertToConnectorTypeFromString(const char* text)
{
    return FindFirstWord(text, kConnectors, SIOCT_NONE);
}
