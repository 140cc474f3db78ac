/*
 * Turns a preset document into front-panel slot settings without building a preset model. The
 * document is checked first, its meters are indexed once by number, and then the clusters are
 * applied in order, each writing the slots of its meter range. Cluster values carry forward
 * between elements, and the first refused cluster stops further slot writes while later ones are
 * still checked and logged. Cluster number, phase mask and origin flag are kept in the parser
 * object between calls.
 */
#include "JsonParseMetersInfo.h"

#include "JsonHelpers.h"
#include "LogRate.h"
#include "MqPanelDocuments.h"
#include "MqPreset.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

using namespace jsonhelpers;

namespace {

constexpr const char* kZuz = "ZUZ ERROR : ";

// Cluster values carried from one "Clusters" element to the next when the
// later element leaves them out.
struct ClusterCarry
{
    int32_t first = 0;
    int32_t count = 0;
    bool mute = true;
    std::string name;
};

void TakeClusterKeys(const rapidjson::Value& cluster, ClusterCarry& carry)
{
    ReadInt(cluster, mqpreset::kFirstMeter, carry.first);
    ReadInt(cluster, mqpreset::kNumberOfMeters, carry.count);
    // A mute value that is present but not a bool counts as false; a missing one keeps the carried
    // value.
    if (const rapidjson::Value* mute = Member(cluster, mqpreset::kMuteOnPresetRecall))
        carry.mute = mute->IsBool() && mute->GetBool();
    ReadString(cluster, mqpreset::kClusterName, carry.name);
}

// Prints the refusal lines of a cluster outside meters 1 to 16; false when
// the cluster fits.
bool RefuseCluster(const ClusterCarry& carry)
{
    // Summed in 64 bits so that huge document values cannot overflow. First 15 with count 4 gives
    // last meter 18, which is refused.
    int64_t last = int64_t(carry.first) + carry.count - 1;
    // A first meter below 1 is accepted when the count is 0 or less, since such a cluster covers
    // no slot. This is also the state before any keys are read.
    bool badFirst = carry.first > cJsonParseMetersInfo::kSlots || (carry.first < 1 && carry.count > 0);
    if (badFirst)
        PRINTF_LIMITED("%sCluster object contained invalid first meter: %d\n", kZuz, carry.first);
    if (last > cJsonParseMetersInfo::kSlots)
        PRINTF_LIMITED("%sCluster object contained invalid number of meters.  Last meter is %lld.\n", kZuz,
               static_cast<long long>(last));
    return badFirst || last > cJsonParseMetersInfo::kSlots;
}

// What a slot takes from one "MeterSet" member, each only when present
// with its type.
struct MeterKeys
{
    bool named = false; // a member of this meter's name exists
    // Points into the document's own text, so it may be used only while that document lives.
    const char* route = nullptr;
    bool hasVolume = false;
    int32_t volume = 0;
    bool hasChannel = false;
    int32_t channel = 0;
};

MeterKeys KeysOf(const rapidjson::Value& m)
{
    MeterKeys keys;
    // Set even when none of the keys below can be read, so a later member with the same name
    // cannot take the place of the first.
    keys.named = true;
    const rapidjson::Value* speaker = Member(m, mqpreset::kSpeaker);
    if (speaker != nullptr && speaker->IsString())
        keys.route = speaker->GetString();
    keys.hasVolume = ReadInt(m, mqpreset::kVolumeDb, keys.volume);
    const rapidjson::Value* source = Member(m, mqpreset::kSource);
    keys.hasChannel = source != nullptr && ReadInt(*source, mqpreset::kChannel, keys.channel);
    return keys;
}

// The keys of the "MeterSet" members named "1" to "16" (first occurrence of
// each), read in one pass: a meter that many clusters cover, or one with
// many members, costs no repeated searches.
typedef std::array<MeterKeys, cJsonParseMetersInfo::kSlots + 1> MeterIndex_t;

MeterIndex_t IndexMeters(const rapidjson::Value& meters)
{
    // Entry 0 stays unused so that meter numbers index the array directly.
    MeterIndex_t index{};
    for (auto it = meters.MemberBegin(); it != meters.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        rapidjson::SizeType length = it->name.GetStringLength();
        // Names such as "0", "01" or "123" are not meter numbers here. The leading-zero test keeps
        // "01" from being taken as meter 1.
        if (length == 0 || length > 2 || name[0] == '0')
            continue;
        int number = 0;
        // Builds the decimal value, with -1 marking a non-digit and ending the loop: "12" goes 1,
        // 12, while "1x" goes 1, -1. A name like "17" converts but fails the range test below.
        for (rapidjson::SizeType i = 0; i < length && number >= 0; ++i)
            number = isdigit(static_cast<unsigned char>(name[i])) ? number * 10 + (name[i] - '0') : -1;
        if (number >= 1 && number <= cJsonParseMetersInfo::kSlots && !index[number].named)
            index[number] = KeysOf(it->value);
    }
    return index;
}

// A key that was not read leaves the slot's field as the caller had it, also for meters the
// document does not name.
void FillMeterKeys(const MeterKeys& keys, DisplaySlotConfig_t& slot)
{
    if (keys.route != nullptr)
        CopyText(slot.ChanRoute, keys.route);
    if (keys.hasVolume)
        slot.VolumeDb = static_cast<int16_t>(keys.volume);
    if (keys.hasChannel)
        slot.ChannelNumber = static_cast<uint8_t>(keys.channel);
}

} // namespace

// The function-level try turns standard exceptions into -1. Slots written before the exception
// keep their new values.
int cJsonParseMetersInfo::ParseWebCluster(const char* text, DisplaySlotConfig_t* slots)
try {
    rapidjson::Document doc;
    if (!ParseObject(doc, text)) {
        PRINTF_LIMITED("%sPreset json string did not contain a valid Meter set.\n", kZuz);
        return -1;
    }
    if (slots == nullptr)
        return -1;
    bool repub = false;
    // A republished document is turned away before any member or slot is changed.
    if (ReadBool(doc, mqpreset::kRepub, repub) && repub)
        return -1;
    const rapidjson::Value* clusters = ArrayMember(doc, mqpreset::kClusters);
    if (clusters == nullptr) {
        PRINTF_LIMITED("%sThere is no Cluster Information in Presets. \n", kZuz);
        return -1;
    }
    if (clusters->Empty()) {
        PRINTF_LIMITED("%sPreset cluster array is empty. \n", kZuz);
        return -1;
    }
    // From here on the object's state changes: a document refused below for lack of meters has
    // already set the origin flag and restarted the cluster number.
    ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
    ThisClusterId = 1;
    const rapidjson::Value* meters = ObjectMember(doc, mqpreset::kMeterSet);
    if (meters == nullptr) {
        PRINTF_LIMITED("%sThere is no Meter Information in Presets. \n", kZuz);
        return -1;
    }
    // The slots use this local mask, which is 0 when the document has none, whereas iPhase then
    // keeps its earlier value.
    int32_t phase = 0;
    if (ReadInt(doc, mqpreset::kPhasePairs, phase))
        iPhase = phase;

    const MeterIndex_t meterIndex = IndexMeters(*meters);
    // Lives outside the loop because a cluster that omits keys takes them from the element before
    // it.
    ClusterCarry carry;
    bool failed = false;
    for (const rapidjson::Value& cluster : clusters->GetArray()) {
        // An element that is not an object is refused like a cluster
        // outside the 16 meters.
        if (!cluster.IsObject()) {
            failed = true;
            continue;
        }
        TakeClusterKeys(cluster, carry);
        if (RefuseCluster(carry)) {
            failed = true;
            continue;
        }
        // Tested after the range check, so later bad clusters are still logged although no more
        // slots are written.
        if (failed)
            continue;
        // Phase belongs to meter pairs 1-2, 3-4 and so on, so it is shown only for clusters made
        // of whole pairs. First 3 with count 4 qualifies; first 2 with count 4 does not.
        bool pairs = carry.first % 2 == 1 && carry.count % 2 == 0;
        int64_t last = int64_t(carry.first) + carry.count - 1;
        for (int m = carry.first; m <= last; ++m) {
            DisplaySlotConfig_t& slot = slots[m - 1];
            CopyText(slot.ClusterName, carry.name.c_str());
            slot.ClusterId = ThisClusterId;
            slot.DisplayNumber = static_cast<uint8_t>(m);
            slot.MuteOnRecall = carry.mute;
            // Meters 5 and 6 both map to bit 2, so a mask of 4 shows phase on these two alone.
            slot.PhaseShow = pairs && ((static_cast<uint32_t>(phase) >> ((m - 1) / 2)) & 1u) != 0;
            FillMeterKeys(meterIndex[m], slot);
        }
        // Advances for applied clusters, including one that covers no meters.
        ++ThisClusterId;
    }
    // Refused clusters do not change the result: 0 is returned even if the very first one stopped
    // the filling.
    return 0;
} catch (const std::exception&) {
    return -1;
}
