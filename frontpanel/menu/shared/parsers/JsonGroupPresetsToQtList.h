#pragma once
// Builds the preset and favourite trees of the preset and favourites pages
// from the application server's preset collection ("AppAvailableGroups").
// Both trees are sorted by name (QString order: upper case before lower
// case); names are trimmed and cut to 21 characters. The trees belong to
// this object: the signals pass their roots, valid until the next document.

#include "AvailablePresetGroups.h"
#include "NamedList.h"

#include <QMap>
#include <QObject>
#include <QString>

class cJsonGroupPresetsToQtList : public QObject
{
    Q_OBJECT

public:
    // Preset name -> identifier.
    using PresetList_t = QMap<QString, int64_t>;
    // Group name -> its presets.
    using GroupList_t = QMap<QString, PresetList_t>;

    static constexpr const char* kEmptyName = "<empty>";
    static constexpr const char* kFavoriteGroup = "Empty";

    // The preset tree starts with one group "<empty>" holding one preset
    // "<empty>"; the favourite tree starts as a root without children.
    explicit cJsonGroupPresetsToQtList(QObject* parent = nullptr);

    // Rebuilds both group maps and trees from the document, then emits
    // sigNewPresetCollection and sigNewFavPresetCollection, in this order.
    void ParseAvailableGroups(const char* text);

    // Inserts (or replaces) the group `name` holding one preset "<empty>"
    // with identifier 0. A null map stops the program.
    static void AddEmptyGroup(GroupList_t* pGroupList, const QString& name);
    // Inserts the preset `name` with identifier 0, or sets an existing one's
    // identifier to 0. A null map stops the program.
    static void AddEmptyPreset(PresetList_t* pPresetList, const QString& name);

    // The name as stored: trimmed of white space and cut to 21 characters.
    // False, with a console line, when nothing is left; a line also tells
    // when the name was changed.
    static bool CheckName(const std::string& name, QString* checked);

    const NamedList_s& PresetRoot() const { return mPresetRoot; }
    const NamedList_s& FavoriteRoot() const { return mFavoriteRoot; }
    const GroupList_t& PresetGroups() const { return mPresetGroups; }
    const GroupList_t& FavoriteGroups() const { return mFavoriteGroups; }

    // The tree of a group map: root "Root", group nodes, preset nodes.
    static NamedList_s BuildTree(const GroupList_t& groups);

signals:
    void sigNewPresetCollection(const NamedList_s* pRoot);
    void sigNewFavPresetCollection(const NamedList_s* pRoot);

private:
    void FillPresetGroups();
    void FillFavoriteGroup();

    cAvailablePresetGroups mDecoder;
    GroupList_t mPresetGroups;
    NamedList_s mPresetRoot{};
    GroupList_t mFavoriteGroups;
    NamedList_s mFavoriteRoot{};
};
