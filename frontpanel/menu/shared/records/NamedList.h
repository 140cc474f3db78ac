#pragma once
// One node of the preset trees the preset and favourites pages browse: the
// root "Root", one node per group, one per preset. The tree is a value: a
// page that keeps it copies it whole.

#include <cstdint>
#include <optional>
#include <vector>

constexpr int kNamedListNameSize = 24; // Latin-1, at most 21 characters
constexpr int kNamedListMaxName = 21;

struct NamedList_s
{
    char Name[kNamedListNameSize];
    int64_t Id; // preset identifier; 0 in the root and group nodes
    // The child nodes of the root and of a group (possibly none); absent in
    // preset nodes.
    std::optional<std::vector<NamedList_s>> Children;
};
