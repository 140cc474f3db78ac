#pragma once
// What the preset and favourites pages share on top of the list pages: a
// copy of the preset tree the shell hands over (the shell's tree may change
// after the call), the message label shown while there is no usable tree,
// the "Menu" button and the recall of a preset ("FpPresetRecall").

#include "ListPage.h"

#include "JpwPresetRecall.h"
#include "NamedList.h"

class QLabel;
class cButtonStyled;

namespace touchdeck {

class cPresetTreePage : public cListPage
{
    Q_OBJECT

public:
    bool HasTree() const { return mbHaveTree; }
    const NamedList_s& Tree() const { return mTree; }
    QLabel* MessageLabel() const { return mpMessage; }
    cButtonStyled* MenuButton() const { return mpMenu; }

protected:
    // The message is shown fitted to its label, on the lines it is given
    // unless wrapMessage.
    cPresetTreePage(QWidget* parent, const ListGridGeometry_s& geometry, const QString& message, bool wrapMessage);

    // Copies the tree; false (and no tree kept) for null.
    bool TakeTree(const NamedList_s* pRoot);
    void ForgetTree() { mbHaveTree = false; }
    // The groups, or null without a tree or without a group list.
    const std::vector<NamedList_s>* Groups() const;
    // Group g's presets, or null when g is outside the list or has none.
    const std::vector<NamedList_s>* Presets(int g) const;
    const NamedList_s* Preset(int g, int p) const;
    // A tree whose groups exist and whose first group is not "<empty>".
    bool UsableTree() const;
    // "FpPresetRecall" of preset p of group g; false when it does not exist.
    bool Recall(int g, int p);
    static QStringList NamesOf(const std::vector<NamedList_s>* list);
    QWidget* Header() const { return mpHeader; }
    void PlaceMenu(const QRect& geometry, int fontSize);
    // The grid and paging bar, or the message in their place.
    void ShowPresets(bool show);

private:
    NamedList_s mTree{};
    bool mbHaveTree = false;
    QLabel* mpMessage = nullptr;
    QWidget* mpHeader = nullptr;
    cButtonStyled* mpMenu = nullptr;
    cJpwPresetRecall mRecallPub;
};

} // namespace touchdeck
