#pragma once
// One node of the source page's name tree: the root "Root", the group-set
// node "Group Name", the twelve input groups, their members. A value tree:
// a page keeps its own and refers to nodes by position, never by address.

#include <cstdint>
#include <optional>
#include <vector>

namespace touchdeck {

struct SourceListNode_s
{
    char Name[32];
    char Name2[32]; // a group's InputType
    int32_t Type;   // a group's or member's InputId; 0 for the group set
    int32_t Index;  // record number (groups) or record number - 12 (members)
    std::optional<std::vector<SourceListNode_s>> Children; // absent in members
};

} // namespace touchdeck
