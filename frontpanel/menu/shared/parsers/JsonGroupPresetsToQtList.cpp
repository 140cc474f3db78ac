/*
 * Turns the application server's preset collection into two trees for display, one of groups with
 * their presets and one of favourites. ParseAvailableGroups drives it: the decoder reads the text,
 * the fill methods copy valid names and identifiers into name-keyed lists, BuildTree makes nodes
 * of them, and the two signals announce the trees. When the text cannot be used, placeholder
 * groups take the place of the content.
 */
#include "JsonGroupPresetsToQtList.h"

#include "FpConsole.h"
#include "LogText.h"

#include <cstring>

namespace {

NamedList_s MakeNode(const QString& name, int64_t id)
{
    // The node starts zeroed, so the bytes behind the copied name stay zero. Cutting the name to
    // kNamedListMaxName first bounds the copy.
    NamedList_s node{};
    const QByteArray latin1 = name.left(kNamedListMaxName).toLatin1();
    std::memcpy(node.Name, latin1.constData(), static_cast<size_t>(latin1.size()));
    node.Id = id;
    return node;
}

} // namespace

cJsonGroupPresetsToQtList::cJsonGroupPresetsToQtList(QObject* parent)
    : QObject(parent)
{
    AddEmptyGroup(&mPresetGroups, QString::fromLatin1(kEmptyName));
    mPresetRoot = BuildTree(mPresetGroups);
    mFavoriteRoot = BuildTree(mFavoriteGroups);
}

void cJsonGroupPresetsToQtList::AddEmptyGroup(GroupList_t* pGroupList, const QString& name)
{
    FpRequire(pGroupList != nullptr, "__null != pGroupList");
    PresetList_t presets;
    AddEmptyPreset(&presets, QString::fromLatin1(kEmptyName));
    pGroupList->insert(name, presets);
}

void cJsonGroupPresetsToQtList::AddEmptyPreset(PresetList_t* pPresetList, const QString& name)
{
    FpRequire(pPresetList != nullptr, "__null != pPresetList");
    // Identifier 0 means no preset, which tells the placeholder from a real entry.
    pPresetList->insert(name, 0);
}

bool cJsonGroupPresetsToQtList::CheckName(const std::string& name, QString* checked)
{
    const QString raw = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    // Spaces are removed before the cut, so they do not use up the allowed length. A name of
    // spaces only ends up empty and is refused.
    const QString result = raw.trimmed().left(kNamedListMaxName);
    if (result.isEmpty()) {
        FP_CONSOLE_LIMITED(FpZuzError, "Invalid or empty name received (%s).\n", LogShownText(name).c_str());
        return false;
    }
    // One length comparison notices both trimming and cutting; the shortened name is still
    // accepted.
    if (result.size() != raw.size())
        FP_CONSOLE_LIMITED(FpZuzError, "Name needed to be trimmed: %s\n", LogShownText(name).c_str());
    *checked = result;
    return true;
}

void cJsonGroupPresetsToQtList::FillPresetGroups()
{
    for (const cAvailablePresetGroups::Group_t& group : mDecoder.GetAllAvailableGroups()) {
        QString groupName;
        if (!CheckName(group.Name, &groupName))
            continue;
        const std::vector<cAvailablePresetGroups::Preset_t> presets =
            mDecoder.GetAllPresetsForGroup(group.Id);
        // A group that came without presets is left out of the tree.
        if (presets.empty())
            continue;
        PresetList_t list;
        for (const cAvailablePresetGroups::Preset_t& preset : presets) {
            QString presetName;
            // A preset with identifier 0 is not listed, even if its name is good.
            if (CheckName(preset.Name, &presetName) && preset.Id != 0)
                list.insert(presetName, preset.Id);
        }
        mPresetGroups.insert(groupName, list);
    }
}

void cJsonGroupPresetsToQtList::FillFavoriteGroup()
{
    if (mDecoder.Favorites().empty()) {
        // With no favourites the tree shows the placeholder group instead of an empty favourites
        // group.
        AddEmptyGroup(&mFavoriteGroups, QString::fromLatin1(kEmptyName));
        return;
    }
    PresetList_t list;
    for (const cAvailablePresetGroups::Preset_t& preset : mDecoder.Favorites()) {
        QString presetName;
        if (CheckName(preset.Name, &presetName) && preset.Id != 0)
            list.insert(presetName, preset.Id);
    }
    mFavoriteGroups.insert(QString::fromLatin1(kFavoriteGroup), list);
}

void cJsonGroupPresetsToQtList::ParseAvailableGroups(const char* text)
{
    mPresetGroups.clear();
    mFavoriteGroups.clear();
    if (!mDecoder.Decode(text)) {
        AddEmptyGroup(&mPresetGroups, QString::fromLatin1(kEmptyName));
        AddEmptyGroup(&mFavoriteGroups, QString::fromLatin1(kEmptyName));
        FP_CONSOLE_LIMITED(FpZuzError, "Available preset group array has no elements or is invalid.");
    } else {
        FillPresetGroups();
        FillFavoriteGroup();
    }
    // Both trees are rebuilt before the first signal goes out. The signals pass addresses of
    // members that the next call overwrites, so a receiver that needs the content longer has to
    // copy it.
    mPresetRoot = BuildTree(mPresetGroups);
    mFavoriteRoot = BuildTree(mFavoriteGroups);
    emit sigNewPresetCollection(&mPresetRoot);
    emit sigNewFavPresetCollection(&mFavoriteRoot);
}

NamedList_s cJsonGroupPresetsToQtList::BuildTree(const GroupList_t& groups)
{
    NamedList_s root = MakeNode(QStringLiteral("Root"), 0);
    // The root and the groups get a child list even when it stays empty, while preset nodes are
    // not given one. Only presets carry an identifier of their own; root and groups have 0.
    root.Children.emplace();
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        NamedList_s node = MakeNode(group.key(), 0);
        node.Children.emplace();
        for (auto preset = group.value().constBegin(); preset != group.value().constEnd(); ++preset)
            node.Children->push_back(MakeNode(preset.key(), preset.value()));
        root.Children->push_back(std::move(node));
    }
    return root;
}
