#pragma once
// Decoder of the application server's preset collection
// ("AppAvailableGroups"): the preset groups with their presets, and the
// presets marked as favourites. Groups and presets are kept in the order in
// which they first appear; one that comes again with an identifier already
// seen replaces the earlier one's name (a group also its presets) in place.

#include "LogSite.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class cAvailablePresetGroups : public cLogSite<cAvailablePresetGroups>
{
public:
    struct Group_t
    {
        int64_t Id;
        std::string Name;
    };
    struct Preset_t
    {
        int64_t Id; // 0 means no preset
        bool Favorite;
        std::string Name;
    };

    // Replaces the collection with the document's. True when the text is one
    // JSON object with a "Groups" array; false (and an empty collection)
    // otherwise. A group needs an integer "Id" and a string "Name", a preset
    // a string "Name" and an integer "Id"; other entries are left out. A
    // group without a "Presets" array has no presets. "Favorite" 1 marks a
    // favourite; the favourite list keeps every one in message order.
    [[nodiscard]] bool Decode(const char* text);

    // Every group (identifier, name), in order.
    std::vector<Group_t> GetAllAvailableGroups() const;
    // The presets of one group, in order; empty for an unknown group.
    std::vector<Preset_t> GetAllPresetsForGroup(int64_t id) const;
    const std::vector<Preset_t>& Favorites() const { return mFavorites; }

private:
    struct GroupEntry_t
    {
        Group_t group;
        std::vector<Preset_t> presets;
    };

    void AddGroup(int64_t id, std::string name, std::vector<Preset_t> presets);

    std::vector<GroupEntry_t> mGroups;
    std::unordered_map<int64_t, size_t> mGroupIndex;
    std::vector<Preset_t> mFavorites;
};
