/*
 * Keeps a private copy of a two-level preset tree and gives its pages checked access to it.
 * Groups, Presets and Preset build on one another and return null for whatever is absent or out of
 * range, so callers test one pointer instead of every level. These pointers lead into the copy and
 * must not be kept across the next TakeTree. Recall turns a pair of indices into a published
 * request.
 */
#include "PresetTreePage.h"

#include "FieldText.h"
#include "JsonHelpers.h"
#include "JsonParseWebRecall.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextFit.h"

#include <QFont>
#include <QLabel>

#include <cstring>

namespace touchdeck {

namespace {

constexpr const char* kEmptyName = "<empty>";

} // namespace

cPresetTreePage::cPresetTreePage(QWidget* parent, const ListGridGeometry_s& geometry, const QString& message,
                                 bool wrapMessage)
    : cListPage(parent, geometry)
{
    mpMessage = new QLabel(this);
    mpMessage->setGeometry(10, 60, 300, 130);
    mpMessage->setAlignment(Qt::AlignCenter);
    mpMessage->setWordWrap(wrapMessage);
    mpMessage->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRedSm")));
    QFont font = mpMessage->font();
    font.setPointSize(18);
    mpMessage->setFont(font);
    // 18 points need more than the 300 x 130 box on a screen of more than
    // 72 dpi: the message is set smaller rather than cut on every side.
    ShowFitted(mpMessage, message);
    mpHeader = new QWidget(this);
    mpHeader->setGeometry(0, 0, 320, 45);
    mpMenu = new cButtonStyled(mpHeader);
    mpMenu->setText(QStringLiteral("Menu"));
    connect(mpMenu, &cButtonStyled::clicked, this, &cPageBase::sigExitToMainMenu);
}

void cPresetTreePage::PlaceMenu(const QRect& geometry, int fontSize)
{
    mpMenu->setGeometry(geometry);
    mpMenu->AdjustFontSize(fontSize);
    // Lifts the button above header widgets that a derived page created after it.
    mpMenu->raise();
}

void cPresetTreePage::ShowPresets(bool show)
{
    ShowGridAndBar(show);
    // The message takes the place of the grid, so exactly one of them is asked to show.
    mpMessage->setVisible(!show);
}

bool cPresetTreePage::TakeTree(const NamedList_s* pRoot)
{
    mbHaveTree = pRoot != nullptr;
    // A null root also empties the copy, leaving no names from the previous tree.
    mTree = pRoot != nullptr ? *pRoot : NamedList_s{};
    return mbHaveTree;
}

const std::vector<NamedList_s>* cPresetTreePage::Groups() const
{
    // Null means no tree or no child list; a list that is present but empty is returned as such.
    return mbHaveTree && mTree.Children ? &*mTree.Children : nullptr;
}

const std::vector<NamedList_s>* cPresetTreePage::Presets(int g) const
{
    const std::vector<NamedList_s>* groups = Groups();
    if (groups == nullptr || g < 0 || g >= static_cast<int>(groups->size()) || !(*groups)[g].Children)
        return nullptr;
    return &*(*groups)[g].Children;
}

const NamedList_s* cPresetTreePage::Preset(int g, int p) const
{
    const std::vector<NamedList_s>* presets = Presets(g);
    if (presets == nullptr || p < 0 || p >= static_cast<int>(presets->size()))
        return nullptr;
    return &(*presets)[p];
}

bool cPresetTreePage::UsableTree() const
{
    const std::vector<NamedList_s>* groups = Groups();
    // A placeholder name on the root or on the first group marks the tree as unusable; later
    // groups are not looked at.
    return groups != nullptr && !groups->empty() && FieldText(groups->front().Name) != kEmptyName &&
           FieldText(mTree.Name) != kEmptyName;
}

bool cPresetTreePage::Recall(int g, int p)
{
    const NamedList_s* preset = Preset(g, p);
    if (preset == nullptr)
        return false;
    PresetRecall_s recall{};
    jsonhelpers::CopyText(recall.Group, sizeof(recall.Group),
                          FieldText((*Groups())[g].Name, kNamedListMaxName).c_str());
    jsonhelpers::CopyText(recall.Preset, sizeof(recall.Preset), FieldText(preset->Name, kNamedListMaxName).c_str());
    recall.PresetId = preset->Id;
    mRecallPub.PublishPresetRecall(&recall);
    return true;
}

QStringList cPresetTreePage::NamesOf(const std::vector<NamedList_s>* list)
{
    QStringList names;
    // Names keep the order of the nodes, so an index into this list is also the index into the
    // tree.
    if (list != nullptr)
        for (const NamedList_s& node : *list)
            names << QString::fromLatin1(FieldText(node.Name).c_str());
    return names;
}

} // namespace touchdeck
