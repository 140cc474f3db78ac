/*
 * Walks the routing section from slot to connector, output kind, pair and channel, and stores one
 * record per complete channel in a map. The levels share a single work record, mAcor: each level
 * writes its part of the key or values into it, and the channel level copies it into the map. The
 * work record is reset per slot only, so values that a pair or channel leaves unset carry over
 * from the one before. A false result reports an incomplete section but does not undo channels
 * already stored.
 */
#include "AudOutputRouting.h"

#include "JsonHelpers.h"
#include "Meter.h"
#include "MqPreset.h"
#include "WordTable.h"

#include <rapidjson/document.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace jsonhelpers;

cAudOutputRouting::cAudOutputRouting()
{
    mAcor.ResetAudChannelOutputRouting();
}

cAudOutputRouting::~cAudOutputRouting()
{
    mAcorMap.clear();
    mAcor.ClearMeterSources();
}

SysOutputType_e cAudOutputRouting::ConvertToSysOutputTypeFromString(const char* text)
{
    // Table order decides when a name contains several words: "Analog AES" gives SOT_ANALOG
    // because that entry comes before AES. "Speakers" matches nothing, since it does not contain
    // the whole of "SpeakerHeadphone", and falls back to SOT_NONE.
    static constexpr WordValue_t<SysOutputType_e> kWords[] = {
        {"None", SOT_NONE},
        {"Analog", SOT_ANALOG},
        {"AES", SOT_AES},
        {"MADI", SOT_MADI},
        {"AoIP", SOT_AOIP},
        {"SDI", SOT_SDI},
        {"SpeakerHeadphone", SOT_SPEAKERS},
        {"HDMI", SOT_HDMI},
    };
    return FindFirstWord(text, kWords, SOT_NONE);
}

bool cAudOutputRouting::ParseAudOutputRouting(const rapidjson::Value& section, bool allSlots,
                                              int slot)
{
    if (!section.IsObject())
        return false;
    if (!allSlots) {
        const rapidjson::Value* slotObject = ObjectMember(section, std::to_string(slot).c_str());
        if (slotObject == nullptr)
            return false;
        // The reset must come before SetSlot because it also sets the slot to -1. It also stops
        // pair, flags and trim of an earlier parse from carrying into this slot.
        mAcor.ResetAudChannelOutputRouting();
        mAcor.SetSlot(slot);
        return WalkSlot(*slotObject);
    }
    bool result = true;
    for (auto it = section.MemberBegin(); it != section.MemberEnd(); ++it) {
        if (!it->value.IsObject())
            continue;
        mAcor.ResetAudChannelOutputRouting();
        // The member's name is not used. Two members that hold the same connector, output kind and
        // channel therefore share a key, and the later one replaces the earlier.
        mAcor.SetSlot(slot);
        // The call stands left of && so that a failure in one slot does not skip the walk of the
        // next ones.
        result = WalkSlot(it->value) && result;
    }
    return result;
}

bool cAudOutputRouting::WalkSlot(const rapidjson::Value& slotObject)
{
    bool result = true;
    for (auto conn = slotObject.MemberBegin(); conn != slotObject.MemberEnd(); ++conn) {
        mAcor.SetConnectorType(cMeter::ConvertToConnectorTypeFromString(conn->name.GetString()));
        if (!conn->value.IsObject())
            continue;
        for (auto out = conn->value.MemberBegin(); out != conn->value.MemberEnd(); ++out) {
            mAcor.SetOutputType(ConvertToSysOutputTypeFromString(out->name.GetString()));
            // An output entry that is no object or has no pairs is passed over without making the
            // result false.
            const rapidjson::Value* pairs = out->value.IsObject() ? Member(out->value, mqpreset::kPairs)
                                                                 : nullptr;
            if (pairs != nullptr)
                result = ParseAORPairs(*pairs) && result;
        }
    }
    return result;
}

bool cAudOutputRouting::ParseAORPairs(const rapidjson::Value& pairs)
{
    if (!pairs.IsArray())
        return false;
    bool result = true;
    for (const rapidjson::Value& pair : pairs.GetArray())
        result = ParseAORPair(pair) && result;
    return result;
}

bool cAudOutputRouting::ParseAORPair(const rapidjson::Value& pair)
{
    if (!pair.IsObject())
        return false;
    bool result = true;
    // A missing pair number fails the pair, while one of the wrong type leaves the result alone.
    // In both cases mAcor keeps the number it had, which is -1 after a slot reset.
    const rapidjson::Value* v = Member(pair, mqpreset::kPair);
    if (v == nullptr)
        result = false;
    else if (v->IsInt())
        mAcor.SetPair(v->GetInt());
    // Pairs each document key with the setter it feeds, so the loop below treats these flags
    // alike: a missing flag fails the pair but parsing goes on, and a non-bool keeps the carried
    // value.
    static constexpr struct
    {
        const char* key;
        void (cAudChannelOutputRouting::*set)(bool);
    } kFlags[] = {
        {mqpreset::kSpeakerMix, &cAudChannelOutputRouting::SetSpeakerMix},
        {mqpreset::kSoloMute, &cAudChannelOutputRouting::SetSoloMute},
        {mqpreset::kHeadphoneMute, &cAudChannelOutputRouting::SetHeadphoneMute},
        {mqpreset::kVolumeControl, &cAudChannelOutputRouting::SetVolumeControl},
    };
    for (const auto& flag : kFlags) {
        v = Member(pair, flag.key);
        if (v == nullptr)
            result = false;
        else if (v->IsBool())
            (mAcor.*flag.set)(v->GetBool());
    }
    // Unlike the flags above, this one is optional: when absent it becomes false instead of
    // carrying over, and the pair does not fail.
    v = Member(pair, mqpreset::kBalanceControl);
    if (v == nullptr)
        mAcor.SetBalanceControl(false);
    else if (v->IsBool())
        mAcor.SetBalanceControl(v->GetBool());
    v = Member(pair, mqpreset::kOutputChannels);
    if (v == nullptr)
        return false;
    // The channels' own result does not change the pair's.
    ParseAOROutputChannels(*v);
    return result;
}

bool cAudOutputRouting::ParseAOROutputChannels(const rapidjson::Value& channels)
{
    if (!channels.IsArray())
        return false;
    bool result = true;
    // Position in the array, counted for failed channels too, so a bad first element of pair 1
    // still leaves the second one as channel 2.
    int64_t k = 0;
    for (const rapidjson::Value& channel : channels.GetArray()) {
        // Meter numbers are added to a set, so without this the channel would also list the meters
        // of the previous one.
        mAcor.ClearMeterSources();
        bool ok = ParseAOROutputChannel(channel);
        // Pair p holds channels 2p-1 and 2p; computed in 64 bits, and a
        // channel number beyond the int range is not stored.
        int64_t number = 2 * int64_t(mAcor.GetPair()) - 1 + k;
        // Without the -1 test an unread pair would yield channel -3 for the first element. Pair
        // 2147483647 gives 4294967293, which the range test keeps out of the cast.
        if (ok && mAcor.GetPair() != -1 && number >= INT_MIN && number <= INT_MAX) {
            mAcor.SetChannel(static_cast<int>(number));
            InsertAudChannelOutputRouting(mAcor);
        }
        // Printed for channels that were not stored as well, showing the work record as it stands.
        mAcor.PrintAudChannelOutputRouting();
        result = ok && result;
        ++k;
    }
    return result;
}

// Completeness depends on the three members being present, not on their types. A trim given as
// text keeps the previous channel's trim and the channel is still stored.
bool cAudOutputRouting::ParseAOROutputChannel(const rapidjson::Value& channel)
{
    if (!channel.IsObject())
        return false;
    bool complete = true;
    const rapidjson::Value* v = Member(channel, mqpreset::kOutputTrimDb);
    if (v == nullptr)
        complete = false;
    else if (v->IsInt())
        mAcor.SetOutputTrim(v->GetInt());
    v = Member(channel, mqpreset::kSpeaker);
    if (v == nullptr)
        complete = false;
    else if (v->IsString())
        mAcor.SetSpeakerType(cMeter::ConvertToSpeakerTypeFromString(v->GetString()));
    v = Member(channel, mqpreset::kMeterSources);
    if (v == nullptr)
        complete = false;
    else if (v->IsArray())
        for (const rapidjson::Value& meter : v->GetArray())
            if (meter.IsInt())
                mAcor.SetMeterSources(meter.GetInt());
    return complete;
}

void cAudOutputRouting::InsertAudChannelOutputRouting(const cAudChannelOutputRouting& record)
{
    // The lookup uses the record's key base class. The map holds its own copy of that key, so
    // later changes to the stored record cannot disturb the map's order.
    auto it = mAcorMap.find(record);
    if (it == mAcorMap.end()) {
        mAcorMap.emplace(record, std::make_shared<cAudChannelOutputRouting>(record));
        return;
    }
    it->second->PrintAudChOutputRoutingKey();
    // The existing object is overwritten rather than replaced, so callers that hold its shared
    // pointer see the new values.
    it->second->CleanupAudChannelOutputRouting();
    *it->second = record;
}

void cAudOutputRouting::ResetAudOutputRouting()
{
    // The map's own keys are untouched, so a record is still found under its old key although its
    // own slot and channel now read -1.
    for (auto& entry : mAcorMap)
        entry.second->ResetAudChannelOutputRouting();
}

void cAudOutputRouting::ClearAudOutputRouting()
{
    // Records that callers still hold are set to defaults here too, but keep their key fields;
    // emptying the map alone would leave their values unchanged.
    for (auto& entry : mAcorMap)
        entry.second->CleanupAudChannelOutputRouting();
    mAcorMap.clear();
}

std::shared_ptr<cAudChannelOutputRouting> cAudOutputRouting::GetAudChannelRouting(
    int slot, SysIOConnectorType_e connector, SysOutputType_e output, int channel) const
{
    cAudChannelOutputRoutingKey key;
    key.SetSlot(slot);
    key.SetConnectorType(connector);
    key.SetOutputType(output);
    key.SetChannel(channel);
    // Hands out shared ownership of the stored record itself, not a copy, so changes through the
    // pointer show in the map.
    auto it = mAcorMap.find(key);
    return it == mAcorMap.end() ? nullptr : it->second;
}

void cAudOutputRouting::PrintAudOutputRouting() const
{
    printf("Audio routing itr map");
    for (const auto& entry : mAcorMap)
        entry.second->PrintAudChannelOutputRouting();
    printf("\n");
}
