/*
 * Parses the preset collection into groups held in order of first appearance, with a map from
 * identifier to position for lookup. Decode empties the old collection, then reads each group and
 * its presets and stores them through AddGroup, while favourites from all groups gather in one
 * list. The getters return copies, so their results outlast the next Decode; Favorites() gives a
 * reference, which does not. Exceptions are caught and logged here, and the caller gets false or
 * an empty list.
 */
#include "AvailablePresetGroups.h"

#include "JsonHelpers.h"
#include "MqAppSettings.h"

#include <exception>
#include <utility>

namespace {

// A JSON integer of the int64 range.
bool ReadId(const rapidjson::Value& obj, int64_t& id)
{
    // IsInt64 refuses 5.0, "5" and 9223372036854775808, which is one above the int64 range. The
    // identifier is left untouched on failure.
    const rapidjson::Value* value = jsonhelpers::Member(obj, mqappsettings::kId);
    if (value == nullptr || !value->IsInt64())
        return false;
    id = value->GetInt64();
    return true;
}

bool IsFavorite(const rapidjson::Value& preset)
{
    // Only the integer 1 counts; true, "1", 1.0 and 2 do not mark a favourite, nor does a missing
    // member.
    const rapidjson::Value* value = jsonhelpers::Member(preset, mqappsettings::kFavorite);
    return value != nullptr && value->IsInt64() && value->GetInt64() == 1;
}

// The group's presets in order, later ones of the same identifier replacing
// earlier ones in place.
std::vector<cAvailablePresetGroups::Preset_t> ReadPresets(const rapidjson::Value& group,
                                                          std::vector<cAvailablePresetGroups::Preset_t>& favorites)
{
    std::vector<cAvailablePresetGroups::Preset_t> presets;
    // Maps an identifier to its position in presets. Entries are appended or replaced but not
    // removed, so a stored position stays right.
    std::unordered_map<int64_t, size_t> index;
    const rapidjson::Value* array = jsonhelpers::ArrayMember(group, mqappsettings::kPresets);
    if (array == nullptr)
        return presets;
    for (const rapidjson::Value& entry : array->GetArray()) {
        int64_t id = 0;
        std::string name;
        // One bad entry is skipped without giving up the rest of the group.
        if (!entry.IsObject() || !jsonhelpers::ReadString(entry, mqappsettings::kName, name) || !ReadId(entry, id))
            continue;
        cAvailablePresetGroups::Preset_t preset{id, IsFavorite(entry), std::move(name)};
        // Done before the duplicate check, so the favourites may hold more than the group does:
        // identifier 5 as favourite "A" and then as plain "B" leaves "B" in the group and "A"
        // among the favourites. The copy must also be taken before preset is moved from below.
        if (preset.Favorite)
            favorites.push_back(preset);
        const auto found = index.find(id);
        if (found != index.end()) {
            presets[found->second] = std::move(preset);
        } else {
            index.emplace(id, presets.size());
            presets.push_back(std::move(preset));
        }
    }
    return presets;
}

} // namespace

void cAvailablePresetGroups::AddGroup(int64_t id, std::string name, std::vector<Preset_t> presets)
{
    // A repeated group keeps its place: identifiers 3, 7, 3 give the order 3, 7, with the name and
    // presets of the last 3.
    const auto found = mGroupIndex.find(id);
    if (found != mGroupIndex.end()) {
        GroupEntry_t& entry = mGroups[found->second];
        entry.group.Name = std::move(name);
        entry.presets = std::move(presets);
        return;
    }
    // The size is taken before the append, which makes it the position the new entry is about to
    // get.
    mGroupIndex.emplace(id, mGroups.size());
    mGroups.push_back(GroupEntry_t{Group_t{id, std::move(name)}, std::move(presets)});
}

bool cAvailablePresetGroups::Decode(const char* text)
{
    // Emptied before anything can fail, so a rejected text leaves no groups of the previous one
    // behind.
    mGroups.clear();
    mGroupIndex.clear();
    mFavorites.clear();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        const rapidjson::Value* groups = jsonhelpers::ArrayMember(doc, mqappsettings::kGroups);
        if (groups == nullptr)
            return false;
        for (const rapidjson::Value& group : groups->GetArray()) {
            int64_t id = 0;
            std::string name;
            if (!group.IsObject() || !ReadId(group, id) || !jsonhelpers::ReadString(group, mqappsettings::kName, name))
                continue;
            AddGroup(id, std::move(name), ReadPresets(group, mFavorites));
        }
        return true;
    } catch (const std::exception& e) {
        // An exception can come halfway through the groups; clearing again keeps a partly read
        // collection from being seen.
        mGroups.clear();
        mGroupIndex.clear();
        mFavorites.clear();
        if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
            mpLogger->Error("%s|%u|\"cAvailablePresetGroups::Decode Exception %s\"",
                            "JsonParseAvailableGroups", static_cast<unsigned>(__LINE__), e.what());
        return false;
    }
}

std::vector<cAvailablePresetGroups::Group_t> cAvailablePresetGroups::GetAllAvailableGroups() const
{
    try {
        std::vector<Group_t> out;
        out.reserve(mGroups.size());
        for (const GroupEntry_t& entry : mGroups)
            out.push_back(entry.group);
        return out;
    } catch (const std::exception& e) {
        if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
            mpLogger->Error("%s|%u|\"cAvailablePresetGroups::GetAllAvailableGroupsException %s\"",
                            "JsonParseAvailableGroups", static_cast<unsigned>(__LINE__), e.what());
        return {};
    }
}

std::vector<cAvailablePresetGroups::Preset_t> cAvailablePresetGroups::GetAllPresetsForGroup(int64_t id) const
{
    try {
        const auto found = mGroupIndex.find(id);
        if (found == mGroupIndex.end())
            return {};
        return mGroups[found->second].presets;
    } catch (const std::exception& e) {
        if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
            mpLogger->Error("%s|%u|\"cAvailablePresetGroups::GetAllPresetsForGroup Exception %s\"",
                            "JsonParseAvailableGroups", static_cast<unsigned>(__LINE__), e.what());
        return {};
    }
}
