/*
 * Shows the preset tree in one grid at two levels, groups in mode 1 and the chosen group's presets
 * in mode 2, and recalls presets by touch or knob. Selections, pages and page counts are indexed
 * by mode, so entry 1 belongs to the groups and entry 2 to the presets. The knob keeps a position
 * of its own, which touches and incoming recalls move along with the selection. A tree has to
 * arrive through sltCollectionArrived first; until then switching levels, touching names and
 * turning the knob only log an error.
 */
#include "PresetSelect.h"

#include "LogText.h"
#include "PresetSelectTree.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextFit.h"

#include <QLabel>

namespace touchdeck {

namespace {

ListGridGeometry_s PresetGrid()
{
    ListGridGeometry_s g;
    g.area = QRect(0, 45, 320, 150);
    g.bar = QRect(0, 190, 320, 45);
    // Columns are 105 pixels apart and rows 41, which leaves gaps of 5 pixels around buttons of
    // 100 by 36.
    g.columnsX = {5, 110, 215};
    g.rowsY = {5, 46, 87};
    g.button = QSize(100, 36);
    g.buttonFont = 14;
    g.pagingY = 5;
    g.pagingHeight = 35;
    g.pagingFont = 16;
    g.pagingX = {5, 80, 155, 170, 245};
    g.pagingWidth = {70, 70, 10, 70, 70};
    return g;
}

// Indexed directly by mode; sltSwitchMode lets only 1 and 2 through, so the first and last entries
// just fill the table.
constexpr ListModeLook_s kLooks[cListPage::kModes] = {
    {"Black", "VioletLight", "VioletWhite"},
    {"Black", "VioletLight", "VioletWhite"},
    {"Black", "SandLight", "SandWhite"},
    {"Black", "SandLight", "SandWhite"},
};

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

cPresetSelect::cPresetSelect(QWidget* parent)
    : cPresetTreePage(parent, PresetGrid(),
                      QStringLiteral("No presets have been created.  \n You can use source select \n OR \n "
                                     "Create presets using the \nKespOne web interface."),
                      false) // its lines are set by hand
{
    mpGroups = new cButtonStyled(Header());
    mpGroups->setText(QStringLiteral("Groups"));
    mpGroups->setGeometry(5, 5, 90, 35);
    mpGroups->AdjustFontSize(16);
    mpGroups->setStyleSheet(cButtonStyle::Get(QStringLiteral("VioletWhite")));
    mpGroups->hide();
    connect(mpGroups, &cButtonStyled::clicked, this, [this] { sltSwitchMode(1); });
    mpTitle = new cPresetSelectTree(Header());
    mpTitle->setGeometry(100, 5, 120, 35);
    mpTitle->setText(QStringLiteral("No Presets"));
    PlaceMenu(QRect(225, 5, 90, 35), 16);
    // Set directly because sltSwitchMode would refuse and log an error while there is no tree.
    miMode = 1;
    ShowPresets(false);
    hide();
}

QLabel* cPresetSelect::Title() const
{
    return mpTitle;
}

QStringList cPresetSelect::CurrentNames() const
{
    // Without a tree or a valid group the list pointer is null, and NamesOf turns that into an
    // empty list.
    return NamesOf(miMode == 2 ? Presets(mSelected[1]) : Groups());
}

void cPresetSelect::SetNumberOfPages()
{
    const std::vector<NamedList_s>* groups = Groups();
    const std::vector<NamedList_s>* presets = Presets(mSelected[1]);
    // A missing list counts as zero entries.
    mPageCount[1] = PagesFor(groups != nullptr ? static_cast<int>(groups->size()) : 0, PageSize());
    mPageCount[2] = PagesFor(presets != nullptr ? static_cast<int>(presets->size()) : 0, PageSize());
}

void cPresetSelect::sltCollectionArrived(const NamedList_s* pRoot)
{
    TakeTree(pRoot);
    ResetLevels();
    // Old positions may lie outside the new tree, so the knob starts again at the first preset of
    // the first group.
    miKnobGroup = miKnobPreset = 0;
    if (!UsableTree()) {
        ForgetTree();
        ShowPresets(false);
        // The Groups button sits in the header, not in the grid or bar, so it is hidden
        // separately.
        mpGroups->hide();
        return;
    }
    ShowPresets(true);
    SetNumberOfPages();
    sltSwitchMode(miMode);
}

void cPresetSelect::sltSwitchMode(int m)
{
    if (!HasTree()) {
        FpZevError(" cPresetSelect::sltSwitchMode -  The pCollection data has not been set.");
        return;
    }
    if (m != 1 && m != 2)
        return;
    // The mode comes first because CurrentNames, the title and the bar all depend on it; the page
    // counts must be fresh before UpdateBar prints them.
    miMode = m;
    SetNumberOfPages();
    ApplyLook(kLooks[m]);
    mpGroups->setVisible(m == 2);
    FillGrid();
    UpdateTitle();
    UpdateBar();
}

void cPresetSelect::UpdateBar()
{
    const char* level = miMode == 1 ? "Group" : miMode == 2 ? "Preset" : "Invalid";
    // Pages are counted from 0 inside and from 1 on the screen.
    UpdatePageBar(false, QStringLiteral("%1: Page %2 of %3")
                             .arg(QLatin1String(level))
                             .arg(CurrentPage(miMode) + 1)
                             .arg(PageCount(miMode)));
}

void cPresetSelect::PageChanged()
{
    UpdateBar();
    FillGrid();
}

void cPresetSelect::UpdateTitle()
{
    const std::vector<NamedList_s>* groups = Groups();
    const int g = mSelected[1];
    // The selection is checked against the present tree; without a match the group name stays
    // empty.
    const QString group = groups != nullptr && g >= 0 && g < static_cast<int>(groups->size())
                              ? Latin(FieldText((*groups)[g].Name).c_str())
                              : QString();
    QString title;
    // Inside a group its name wins. At group level a selected source comes first, then the preset
    // recalled from elsewhere, and last the page's own selection.
    if (miMode == 2) {
        title = QStringLiteral("Group : ") + group;
    } else if (mbSourceRecalled) {
        title = msSource;
    } else if (msActive.isEmpty()) {
        const NamedList_s* preset = Preset(g, mSelected[2]);
        title = QStringLiteral("Group : ") + group + QStringLiteral(" / ") +
                (preset != nullptr ? Latin(FieldText(preset->Name).c_str()) : QString());
    } else {
        title = msActive;
    }
    ShowFitted(mpTitle, title);
    mpTitle->setEnabled(!title.contains(QStringLiteral("<empty>")));
}

void cPresetSelect::NameSelected(int button)
{
    if (!HasTree()) {
        FpZevError(" cPresetSelect::sltNameSelected - The pCollection data has not been set.");
        return;
    }
    // With 9 names to a page, button 4 on the second page (index 1) is entry 4 + 9 * 1 = 13.
    const int i = button + PageSize() * CurrentPage(miMode);
    if (button < 0 || button >= PageSize() || i >= CurrentNames().size())
        return;
    mSelected[miMode] = i;
    // The previous preset index and page belong to another group and could lie beyond the end of
    // this one.
    if (miMode == 1)
        mSelected[2] = mPage[2] = 0;
    FillGrid();
    if (miMode == 1) {
        // Touching a group only opens it; the recall below is reached from preset level alone.
        sltSwitchMode(2);
        return;
    }
    // The knob's next step starts from the touched preset.
    miKnobGroup = mSelected[1];
    miKnobPreset = i;
    // Both would otherwise outrank the new selection in UpdateTitle once the page is back at group
    // level.
    msActive.clear();
    mbSourceRecalled = false;
    UpdateTitle();
    sltRecallPreset();
}

void cPresetSelect::sltRecallPreset()
{
    const NamedList_s* preset = Preset(mSelected[1], mSelected[2]);
    if (preset == nullptr) {
        FpZevError("sltRecallPreset() :  The Preset Data has not been set. Presets are Empty");
        return;
    }
    if (preset->Id != 0)
        (void)Recall(mSelected[1], mSelected[2]);
}

void cPresetSelect::Settled()
{
    // The knob handler has already stored its position as the selection, so a rested knob recalls
    // exactly as a touch does.
    sltRecallPreset();
}

void cPresetSelect::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    // Recalls that started at the front panel are ignored; title and selection change only for
    // those from elsewhere.
    if (pRecall == nullptr || pRecall->OriginFromFp)
        return;
    mbSourceRecalled = false;
    const std::vector<NamedList_s>* groups = Groups();
    if (groups == nullptr) {
        // Each preset the application server sends comes here.
        FP_CONSOLE_LIMITED(FpZevError, " cPresetSelect::sltPresetRecalled - The pCollection data has not been set.");
        return;
    }
    const std::string groupName = FieldText(pRecall->Group);
    const std::string presetName = FieldText(pRecall->Preset);
    for (size_t g = 0; g < groups->size(); ++g) {
        // The first group with this name decides: if the preset is not in it, later groups of the
        // same name are not searched.
        if (FieldText((*groups)[g].Name) != groupName)
            continue;
        const std::vector<NamedList_s>* presets = Presets(static_cast<int>(g));
        for (size_t p = 0; presets != nullptr && p < presets->size(); ++p) {
            if (FieldText((*presets)[p].Name) != presetName)
                continue;
            // Selection and knob move together, so the next knob step continues from the recalled
            // preset.
            mSelected[1] = miKnobGroup = static_cast<int>(g);
            mSelected[2] = miKnobPreset = static_cast<int>(p);
            msActive = QStringLiteral("Active Preset : ") + Latin(groupName.c_str()) + QStringLiteral(" / ") +
                       Latin(presetName.c_str());
            sltSwitchMode(miMode == 1 ? 1 : 2);
            return;
        }
        FP_CONSOLE_LIMITED(FpZevError, "%s could not be found in the list of presets.\n",
                           LogShownText(presetName).c_str());
        return;
    }
    FP_CONSOLE_LIMITED(FpZevError, "%s could not be found in the list of preset groups.\n",
                       LogShownText(groupName).c_str());
}

void cPresetSelect::sltSourceSelected(const PresetRecall_s* pRecall)
{
    if (pRecall == nullptr)
        return;
    mbSourceRecalled = true;
    msSource = QStringLiteral("Input Source : ") + Latin(FieldText(pRecall->Preset).c_str());
    // Done before the tree test so that the source shows even without presets; with a tree, the
    // switch to mode 1 makes its title visible.
    UpdateTitle();
    if (HasTree())
        sltSwitchMode(1);
}

// Moves the knob one preset on, across groups and round the ends, stepping
// over groups without presets; false when no group has any.
bool cPresetSelect::StepKnob(int step)
{
    // The caller must have checked UsableTree: the group list is used without a null test and its
    // size is a divisor below.
    const int groupCount = static_cast<int>(Groups()->size());
    const std::vector<NamedList_s>* presets = Presets(miKnobGroup);
    const int next = miKnobPreset + step;
    if (presets != nullptr && next >= 0 && next < static_cast<int>(presets->size())) {
        miKnobPreset = next;
        return true;
    }
    // The last try comes back to the knob's own group, so with a single filled group the knob
    // wraps round inside it.
    for (int tries = 1; tries <= groupCount; ++tries) {
        // The remainder of a negative number is negative in C++, hence the second one: from group
        // 0 of 3 with step -1, -1 becomes 2.
        const int g = ((miKnobGroup + step * tries) % groupCount + groupCount) % groupCount;
        const std::vector<NamedList_s>* list = Presets(g);
        if (list == nullptr || list->empty())
            continue;
        miKnobGroup = g;
        // Going forward enters a group at its first preset, going backward at its last.
        miKnobPreset = step > 0 ? 0 : static_cast<int>(list->size()) - 1;
        return true;
    }
    return false;
}

void cPresetSelect::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || (pRoEvent->CountChange == 0 && pRoEvent->SwitchChange != mqencoder::kSwitchPressed))
        return;
    // A press without a turn also gets this far: it cancels a pending recall and then ends at the
    // step test.
    Settle().Stop();
    if (!HasTree()) {
        FpZevError(" cPresetSelect::sltLeftBottomRotEncEvt - The pCollection data has not been set.");
        return;
    }
    if (!UsableTree()) {
        ForgetTree();
        return;
    }
    if ((pRoEvent->CountChange != 1 && pRoEvent->CountChange != -1) || !StepKnob(pRoEvent->CountChange))
        return;
    mSelected[1] = miKnobGroup;
    mSelected[2] = miKnobPreset;
    // Not null here, since StepKnob returns true only with a position inside a filled group.
    const NamedList_s* preset = Preset(miKnobGroup, miKnobPreset);
    const QString label = QString::fromLatin1(kKnobPresetPrefix) + Latin(FieldText(preset->Name).c_str());
    sltSwitchMode(2);
    ShowKnobLabel(label);
}

void cPresetSelect::hideEvent(QHideEvent* event)
{
    cPresetTreePage::hideEvent(event);
    // Set even without a tree, so that one arriving later opens at group level.
    miMode = 1;
    if (HasTree())
        sltSwitchMode(1);
}

} // namespace touchdeck
