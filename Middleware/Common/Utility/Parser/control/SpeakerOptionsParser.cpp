/*
 * Fills the parser object from one JSON text in three steps: reset, read key by key, then judge. A
 * member is overwritten when its key holds a usable value, and the result comes last from the
 * presence of six keys, so true can go with members still at their defaults, and false with some
 * members already filled. An exception on the way puts the defaults back.
 */
#include "SpeakerOptionsParser.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "MqSpeakerOptions.h"
#include "WordTable.h"

#include <exception>

namespace {

const WordValue_t<int> kSpeakerMuteModes[] = {
    {"Mute with Headphone Insertion", 0},
    {"Never Mute", 1},
    {"Always Mute", 2},
};

// Any JSON integer, signed or unsigned, widened without loss; false for
// every other value.
bool IntegerMember(const rapidjson::Value& doc, const char* key, int64_t& value, bool& huge)
{
    const rapidjson::Value* member = jsonhelpers::Member(doc, key);
    if (member == nullptr || !controljson::IsInteger(*member))
        return false;
    huge = !member->IsInt64(); // above the int64 range
    value = huge ? 0 : member->GetInt64();
    return true;
}

// An integer above the int64 range arrives as huge with value 0, so the flag has to count as too
// large by itself. 15 gives 12, -40 gives -12, -3 stays -3.
int32_t ClampTone(int64_t value, bool huge)
{
    constexpr int64_t limit = cSpeakerOptionsParser::kToneLimitDb;
    if (huge || value > limit)
        return static_cast<int32_t>(limit);
    return static_cast<int32_t>(value < -limit ? -limit : value);
}

} // namespace

int ConvertToSpeakerMuteModeFromString(const char* text)
{
    return FindWholeWord(text, kSpeakerMuteModes, 0);
}

bool cSpeakerOptionsParser::ParseSpeakerOptions(const char* text)
{
    *this = cSpeakerOptionsParser();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        int64_t value = 0;
        bool huge = false;
        // Without the huge test an oversized delay would pass as its placeholder 0. 169 stays 169;
        // 170, -1 and 2^63 all give 170.
        if (IntegerMember(doc, mqspeaker::kDelayMs, value, huge))
            muDelayMs = !huge && value >= 0 && value <= kMaxDelayMs ? static_cast<uint32_t>(value)
                                                                   : kOutOfRangeDelayMs;
        if (IntegerMember(doc, mqspeaker::kTrebleDb, value, huge))
            miTrebleDb = ClampTone(value, huge);
        if (IntegerMember(doc, mqspeaker::kBassDb, value, huge))
            miBassDb = ClampTone(value, huge);
        jsonhelpers::ReadInt(doc, mqspeaker::kVolumeReference, miVolumeReference);
        jsonhelpers::ReadBool(doc, mqspeaker::kSpeakerOn, mbSpeakerOn);
        jsonhelpers::ReadBool(doc, mqspeaker::kLowCutOn, mbLowCutOn);
        jsonhelpers::ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        // A mute text that matches no table word is kept as it came, while the mode becomes 0.
        if (jsonhelpers::ReadString(doc, mqspeaker::kSpeakerMute, msSpeakerMute))
            miSpeakerMuteMode = ConvertToSpeakerMuteModeFromString(msSpeakerMute.c_str());
        using controljson::Has;
        // The volume reference and the speaker-on flag are optional: they are read above but do
        // not count here.
        return Has(doc, mqspeaker::kDelayMs) && Has(doc, mqspeaker::kTrebleDb) && Has(doc, mqspeaker::kBassDb) &&
               Has(doc, mqspeaker::kLowCutOn) && Has(doc, mqpanel::kOriginFromFp) && Has(doc, mqspeaker::kSpeakerMute);
    } catch (const std::exception&) {
        *this = cSpeakerOptionsParser();
        return false;
    }
}
