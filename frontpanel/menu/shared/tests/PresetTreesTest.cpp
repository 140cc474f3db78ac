// The preset collection ("AppAvailableGroups"): its decoder and the two
// trees the preset and favourites pages browse.

#include "AvailablePresetGroups.h"
#include "JsonGroupPresetsToQtList.h"

#include "MenuTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree as "group/preset=id" lines, in order; a group without presets
// shows as "group/".
std::vector<std::string> Lines(const NamedList_s& root)
{
    std::vector<std::string> out;
    EXPECT_STREQ(root.Name, "Root");
    EXPECT_EQ(root.Id, 0);
    // Returning here keeps the loop from dereferencing an empty optional.
    if (!root.Children)
        return {"<root without children>"};
    for (const NamedList_s& group : *root.Children) {
        // Groups carry Id 0 in the tree; their own ids from the document do not appear in it.
        EXPECT_EQ(group.Id, 0);
        EXPECT_TRUE(group.Children.has_value()) << group.Name;
        if (!group.Children || group.Children->empty())
            out.push_back(std::string(group.Name) + "/");
        else
            for (const NamedList_s& preset : *group.Children) {
                // A preset is a leaf, shown by absent Children and not by an empty list.
                EXPECT_FALSE(preset.Children.has_value()) << preset.Name;
                out.push_back(std::string(group.Name) + "/" + preset.Name + "=" + std::to_string(preset.Id));
            }
    }
    return out;
}

struct Trees
{
    std::vector<std::string> presets;
    std::vector<std::string> favorites;
    std::string out;
    std::vector<std::string> order; // signals, in emission order
};

// Parses one text with a fresh builder and records what it emits. The lambdas have no receiver
// object, so they run directly during the emission and both trees are already turned into lines
// when the parse returns.
Trees Build(const std::string& text)
{
    cJsonGroupPresetsToQtList builder;
    Trees trees;
    QObject::connect(&builder, &cJsonGroupPresetsToQtList::sigNewPresetCollection, [&](const NamedList_s* root) {
        trees.order.push_back("presets");
        trees.presets = Lines(*root);
    });
    QObject::connect(&builder, &cJsonGroupPresetsToQtList::sigNewFavPresetCollection, [&](const NamedList_s* root) {
        trees.order.push_back("favorites");
        trees.favorites = Lines(*root);
    });
    trees.out = testsupport::StdoutOf([&] { builder.ParseAvailableGroups(text.c_str()); });
    return trees;
}

TEST(PresetTrees, GroupsAndPresetsSortedByNameUpperCaseFirst)
{
    // Upper-case letters have lower codes, so News comes before news. Favorite counts only when it
    // is 1: Early has 2 and is missing from the favourites, which are gathered from both groups
    // under a single group named Empty.
    const Trees t = Build(
        R"({"Groups":[{"Id":2,"Name":"Sport","Presets":[{"Name":"news","Id":11},{"Name":"News","Id":12,"Favorite":1}]},)"
        R"({"Id":1,"Name":"Drama","Presets":[{"Name":"Late","Id":5,"Favorite":1},{"Name":"Early","Id":4,"Favorite":2}]}]})");
    EXPECT_EQ(t.order, (std::vector<std::string>{"presets", "favorites"}));
    EXPECT_EQ(t.presets, (std::vector<std::string>{"Drama/Early=4", "Drama/Late=5", "Sport/News=12", "Sport/news=11"}));
    EXPECT_EQ(t.favorites, (std::vector<std::string>{"Empty/Late=5", "Empty/News=12"}));
    EXPECT_EQ(t.out, "");
}

TEST(PresetTrees, NamesAreTrimmedAndCutWithALine)
{
    // The outer blanks go first, then the name is cut to 21 characters, ending in "na". The
    // printed line shows the name as it was received, blanks included.
    const Trees t = Build(R"({"Groups":[{"Id":1,"Name":"G","Presets":[{"Name":"  A very long preset name indeed  ","Id":7}]}]})");
    EXPECT_EQ(t.presets, (std::vector<std::string>{"G/A very long preset na=7"}));
    EXPECT_EQ(t.out, "ZUZ ERROR : Name needed to be trimmed:   A very long preset name indeed  \n");
}

TEST(PresetTrees, EmptyNamesAreRefusedWithALine)
{
    // A name of blanks counts as empty. The first group is dropped together with its valid preset
    // A, while in the second only the unnamed preset goes and B stays.
    const Trees t = Build(R"({"Groups":[{"Id":1,"Name":"   ","Presets":[{"Name":"A","Id":7}]},)"
                          R"({"Id":2,"Name":"G","Presets":[{"Name":"","Id":8},{"Name":"B","Id":9}]}]})");
    EXPECT_EQ(t.presets, (std::vector<std::string>{"G/B=9"}));
    // One line for the document: the second empty name of it is held back
    // (LogRate.h), as it would be in a document of thousands.
    EXPECT_EQ(t.out, "ZUZ ERROR : Invalid or empty name received (   ).\n");
}

TEST(PresetTrees, GroupWithOnlyIdZeroIsListedEmptyGroupIsNot)
{
    // A preset with Id 0 is not listed, but its group is. A group whose preset array is empty or
    // absent does not appear at all. With no favourite in the document, that tree gets the
    // placeholder group.
    const Trees t = Build(R"({"Groups":[{"Id":1,"Name":"Zeros","Presets":[{"Name":"X","Id":0}]},)"
                          R"({"Id":2,"Name":"None","Presets":[]},{"Id":3,"Name":"Absent"}]})");
    EXPECT_EQ(t.presets, (std::vector<std::string>{"Zeros/"}));
    EXPECT_EQ(t.favorites, (std::vector<std::string>{"<empty>/<empty>=0"}));
}

TEST(PresetTrees, LaterEntriesWithAKnownIdReplaceEarlierOnes)
{
    const Trees t = Build(R"({"Groups":[{"Id":1,"Name":"First","Presets":[{"Name":"A","Id":1}]},)"
                          R"({"Id":1,"Name":"Second","Presets":[{"Name":"B","Id":2},{"Name":"C","Id":2}]},)"
                          R"({"Id":5,"Name":"Second","Presets":[{"Name":"D","Id":4}]}]})");
    // Group 1 became "Second" holding C; group 5 of the same name replaced it.
    EXPECT_EQ(t.presets, (std::vector<std::string>{"Second/D=4"}));
}

TEST(PresetTrees, SixtyFourBitIdentifiersAreKept)
{
    // 8589934593 is twice 2^32 plus 1, so an identifier cut to 32 bits would show up as 1.
    const Trees t = Build(R"({"Groups":[{"Id":1,"Name":"G","Presets":[{"Name":"Big","Id":8589934593,"Favorite":1}]}]})");
    EXPECT_EQ(t.presets, (std::vector<std::string>{"G/Big=8589934593"}));
    EXPECT_EQ(t.favorites, (std::vector<std::string>{"Empty/Big=8589934593"}));
}

TEST(PresetTrees, EntriesOfOtherTypesAreLeftOut)
{
    // Groups fall out for a textual Id, a numeric name, a fractional Id and for not being an
    // object. Inside G the presets meet the same checks, and only B passes.
    const Trees t = Build(R"({"Groups":[{"Id":"1","Name":"S","Presets":[{"Name":"A","Id":1}]},)"
                          R"({"Id":2,"Name":7},{"Id":3.5,"Name":"F"},5,)"
                          R"({"Id":4,"Name":"G","Presets":[{"Name":"A","Id":"2"},{"Name":3,"Id":3},[],{"Name":"B","Id":4}]}]})");
    EXPECT_EQ(t.presets, (std::vector<std::string>{"G/B=4"}));
}

TEST(PresetTrees, UndecodableCollectionGivesTheEmptyGroupInBothTrees)
{
    // The four texts fail at different depths: no JSON, no Groups key, Groups of the wrong type,
    // and a root that is not an object. The result and the printed line are the same for each.
    for (const char* text : {"not json", "{}", R"({"Groups":{}})", "[]"}) {
        const Trees t = Build(text);
        EXPECT_EQ(t.presets, (std::vector<std::string>{"<empty>/<empty>=0"})) << text;
        EXPECT_EQ(t.favorites, (std::vector<std::string>{"<empty>/<empty>=0"})) << text;
        EXPECT_EQ(t.out, "ZUZ ERROR : Available preset group array has no elements or is invalid.\n") << text;
    }
    for (const menutest::BadText& bad : menutest::NonObjectTexts()) {
        const Trees t = Build(bad.text);
        EXPECT_EQ(t.presets, (std::vector<std::string>{"<empty>/<empty>=0"})) << bad.name;
    }
}

TEST(PresetTrees, StartsWithTheEmptyGroupAndAnEmptyFavoriteRoot)
{
    cJsonGroupPresetsToQtList builder;
    EXPECT_EQ(Lines(builder.PresetRoot()), (std::vector<std::string>{"<empty>/<empty>=0"}));
    // The favourite root has a child list that is present but empty; an absent one would give the
    // "<root without children>" line.
    EXPECT_TRUE(Lines(builder.FavoriteRoot()).empty());
}

TEST(PresetTrees, EmptyGroupAndPresetHelpers)
{
    cJsonGroupPresetsToQtList::GroupList_t groups;
    cJsonGroupPresetsToQtList::AddEmptyGroup(&groups, QStringLiteral("G"));
    ASSERT_TRUE(groups.contains(QStringLiteral("G")));
    // The fallback of -1 tells a missing entry from the stored 0.
    EXPECT_EQ(groups[QStringLiteral("G")].value(QStringLiteral("<empty>"), -1), 0);
    cJsonGroupPresetsToQtList::PresetList_t presets;
    presets.insert(QStringLiteral("P"), 42);
    // The name is already there with 42, so this shows that the helper overwrites an existing
    // preset.
    cJsonGroupPresetsToQtList::AddEmptyPreset(&presets, QStringLiteral("P"));
    EXPECT_EQ(presets.value(QStringLiteral("P")), 0);
    // The null check aborts the process, so the call runs in a child process. The pattern contains
    // __null because that is what NULL expands to in the assertion's text.
    EXPECT_DEATH(cJsonGroupPresetsToQtList::AddEmptyGroup(nullptr, QStringLiteral("G")), "__null != pGroupList");
    EXPECT_DEATH(cJsonGroupPresetsToQtList::AddEmptyPreset(nullptr, QStringLiteral("P")), "__null != pPresetList");
}

TEST(AvailablePresetGroups, KeepsGroupsInFirstSeenOrderAndEveryFavourite)
{
    cAvailablePresetGroups groups;
    // Neither the ids 9 and 3 nor the names B and A are in ascending order, so a sorted result
    // would be noticed. Both groups hold the same preset, and the favourites still count it twice.
    ASSERT_TRUE(groups.Decode(R"({"Groups":[{"Id":9,"Name":"B","Presets":[{"Name":"x","Id":1,"Favorite":1}]},)"
                              R"({"Id":3,"Name":"A","Presets":[{"Name":"x","Id":1,"Favorite":1}]}]})"));
    const auto all = groups.GetAllAvailableGroups();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Id, 9);
    EXPECT_EQ(all[1].Name, "A");
    EXPECT_EQ(groups.Favorites().size(), 2u);
    EXPECT_TRUE(groups.GetAllPresetsForGroup(4).empty());
    // A failed decode does not keep the earlier collection: groups and favourites are both empty
    // afterwards.
    EXPECT_FALSE(groups.Decode("[]"));
    EXPECT_TRUE(groups.GetAllAvailableGroups().empty());
    EXPECT_TRUE(groups.Favorites().empty());
}

} // namespace
