/*
 * Shows one group of presets, always group 0, in the grid inherited from cPresetTreePage. An
 * arriving tree is taken over first, then the levels and page counts are set, and sltSwitchMode
 * fills the grid. Touch and knob share the selection in mSelected: a touch recalls at once, while
 * a knob step only moves the selection and shows a label, leaving the recall to Settled.
 */
#include "PageFavourites.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

namespace touchdeck {

namespace {

ListGridGeometry_s FavouritesGrid()
{
    ListGridGeometry_s g;
    g.area = QRect(0, 45, 320, 150);
    g.bar = QRect(0, 195, 320, 45);
    g.columnsX = {5, 160};
    // Four rows inside the 150-pixel area: 38-pixel buttons 43 apart put
    // the last row at 134 to 172, and the paging bar covered its lower half.
    g.rowsY = {5, 41, 77, 113};
    // The last row ends at 113 + 32 = 145, inside the area's 150. Two columns of four rows give
    // the eight buttons of a page.
    g.button = QSize(150, 32);
    g.buttonFont = 16;
    g.pagingY = 3;
    g.pagingHeight = 40;
    g.pagingFont = 20;
    g.pagingX = {5, 60, 115, 210, 265};
    g.pagingWidth = {50, 50, 90, 50, 50};
    return g;
}

constexpr ListModeLook_s kFavouritesLook{"Black", "SandLight", "SandWhite"};
constexpr int kFavouritesMode = 2;

} // namespace

cPageFavourites::cPageFavourites(QWidget* parent)
    : cPresetTreePage(parent, FavouritesGrid(),
                      QStringLiteral("No favorite presets have been created.  \n You can create favorite presets \n"
                                     "using the KespOne web interface."),
                      true)
{
    auto* title = new cLabelMenu(Header());
    // The "Menu" button lies over the title's right end: the title's text
    // has what the button leaves of it.
    const QRect menu(145, 5, 170, 35);
    // The width is 145 - 5 = 140, so a title starting at 5 ends where the button begins.
    title->setGeometry(5, 5, menu.left() - 5, 35);
    ShowFitted(title, QStringLiteral("Preset Favorites"));
    PlaceMenu(menu, 20);
    miMode = 0;
    ShowPresets(false);
    hide();
}

QStringList cPageFavourites::CurrentNames() const
{
    return NamesOf(Presets(0));
}

void cPageFavourites::sltCollectionArrived(const NamedList_s* pRoot)
{
    if (pRoot == nullptr)
        FpZevError(" NULL Collection Arrived.");
    TakeTree(pRoot);
    ResetLevels();
    // Without a usable tree the presets stay hidden and the mode is left alone.
    if (!UsableTree()) {
        ShowPresets(false);
        return;
    }
    ShowPresets(true);
    miMode = kFavouritesMode;
    const std::vector<NamedList_s>* presets = Presets(0);
    // Page counts are kept by level, 1 for groups and 2 for presets; this page shows level 2, the
    // value of kFavouritesMode.
    mPageCount[1] = PagesFor(static_cast<int>(Groups()->size()), PageSize());
    mPageCount[2] = PagesFor(presets != nullptr ? static_cast<int>(presets->size()) : 0, PageSize());
    sltSwitchMode(kFavouritesMode);
}

void cPageFavourites::sltSwitchMode(int m)
{
    if (!HasTree()) {
        FpZevError(" cPageFavourites::sltSwitchMode -  The pCollection data has not been set.");
        return;
    }
    if (m != kFavouritesMode)
        return;
    miMode = m;
    ApplyLook(kFavouritesLook);
    FillGrid();
    UpdateBar();
}

void cPageFavourites::UpdateBar()
{
    // Pages count from 0 inside, so the first of three reads "1 of 3".
    UpdatePageBar(false, QStringLiteral("%1 of %2").arg(CurrentPage(miMode) + 1).arg(PageCount(miMode)));
}

void cPageFavourites::PageChanged()
{
    UpdateBar();
    FillGrid();
}

void cPageFavourites::NameSelected(int button)
{
    if (!HasTree()) {
        FpZevError(" cPageFavourites::sltNameSelected - The pCollection data has not been set.");
        return;
    }
    // Turns a button into a list index: with eight to a page, button 3 on the second page (1) is 3
    // + 8 * 1 = 11. The check below refuses buttons on a partly filled page that have no preset
    // behind them.
    const int i = button + PageSize() * CurrentPage(kFavouritesMode);
    if (button < 0 || button >= PageSize() || Preset(0, i) == nullptr)
        return;
    mSelected[kFavouritesMode] = i;
    FillGrid();
    (void)Recall(0, i);
    emit sigPresetRecalled(true);
}

// The checks of a knob step on the tree; a failed one forgets the tree.
bool cPageFavourites::KnobUsable()
{
    // The order of the tests matters: front() is reached only once the group list is known to
    // exist and hold an entry.
    const char* why = nullptr;
    const std::vector<NamedList_s>* groups = Groups();
    if (FieldText(Tree().Name) == "<empty>" ||
        (groups != nullptr && !groups->empty() && FieldText(groups->front().Name) == "<empty>"))
        why = "Favorites :  Empty Sublist in Collection Arrived.";
    else if (groups == nullptr)
        why = "Favorites :  No Sublist in Collection Arrived.";
    else if (groups->empty())
        why = "Favorites : GroupSubList Sublist empty in Collection Arrived.";
    if (why == nullptr)
        return true;
    ForgetTree();
    FpZevError("%s", why);
    return false;
}

void cPageFavourites::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // Stopped before any check, so even an event that is then ignored cancels the recall still
    // waiting from the previous step.
    Settle().Stop();
    if (pRoEvent == nullptr || (pRoEvent->CountChange == 0 && pRoEvent->SwitchChange != mqencoder::kSwitchPressed) || !HasTree())
        return;
    if (!KnobUsable())
        return;
    const std::vector<NamedList_s>* presets = Presets(0);
    // A press arrives here with step 0 and goes no further; changes larger than one are dropped
    // too.
    const int step = pRoEvent->CountChange;
    // A favourites group without entries offers nothing to select.
    if ((step != 1 && step != -1) || presets == nullptr || presets->empty())
        return;
    const int count = static_cast<int>(presets->size());
    // Wraps round at both ends. With five favourites, -1 from index 0 gives (-1 % 5 + 5) % 5 = 4,
    // and +1 from index 4 gives 0. Adding count is needed because % keeps the sign of a negative
    // number.
    const int i = ((mSelected[kFavouritesMode] + step) % count + count) % count;
    mSelected[kFavouritesMode] = i;
    const QString label =
        QString::fromLatin1(kKnobFavouritePrefix) + QString::fromLatin1(FieldText((*presets)[i].Name).c_str());
    miMode = kFavouritesMode;
    sltSwitchMode(kFavouritesMode);
    ShowKnobLabel(label, false);
}

void cPageFavourites::Settled()
{
    // The presets are looked up anew at the moment of recall, not remembered from the knob step.
    if (Presets(0) == nullptr) {
        FpZevError("sltRecallPreset() :  The Preset Data has not been set. Presets are Empty");
        return;
    }
    if (Recall(0, mSelected[kFavouritesMode]))
        emit sigPresetRecalled(true);
}

} // namespace touchdeck
