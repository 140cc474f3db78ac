/*
 * Shows the input groups and their members as lists of buttons and lets a knob step through the
 * same sources. The names are copied once from arrInputSources into a tree; mSelected and mPage
 * hold the position for each mode, where mode 2 lists the groups and mode 3 the members of the
 * selected group. A touched source is published at once, while a knob step only changes the
 * pending source and its label until Settled publishes it. Messages from outside move the same
 * selection and knob state.
 */
#include "SourceSelect.h"

#include "FieldText.h"
#include "JsonHelpers.h"
#include "JsonPublishFpAppSettings.h"
#include "LogText.h"
#include "MqNames.h"
#include "SingletonGlobal.h"
#include "FpConsole.h"
#include "style/LabelStyle.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QByteArray>
#include <QFont>
#include <QLabel>

#include <cstring>

namespace touchdeck {

namespace {

constexpr int kMemberRecord = kInputGroupCount; // first member record

// Three columns by four rows give room for twelve names. Columns are 103 apart for buttons 98 wide
// and rows 40 apart for buttons 35 high, which leaves 5 pixels between neighbours. The area's
// rectangle reaches over that of the bar.
ListGridGeometry_s SourceGrid()
{
    ListGridGeometry_s g;
    g.area = QRect(0, 40, 320, 240);
    g.bar = QRect(0, 200, 320, 40);
    g.columnsX = {8, 111, 214};
    g.rowsY = {5, 45, 85, 125};
    g.button = QSize(98, 35);
    g.buttonFont = 12;
    g.pagingY = 3;
    g.pagingHeight = 35;
    g.pagingFont = 20;
    g.pagingX = {5, 60, 115, 210, 265};
    g.pagingWidth = {50, 50, 90, 50, 50};
    return g;
}

// Indexed by the mode number itself: mode 2 takes the third entry, mode 3 the sand one.
constexpr ListModeLook_s kLooks[cListPage::kModes] = {
    {"Black", "AquaLight", "AquaWhite"},
    {"VioletDark", "VioletLight", "VioletWhite"},
    {"Black", "AquaLight", "AquaWhite"},
    {"SandDark", "SandLight", "SandWhite"},
};

// AES, Analog and TOSLINK carry a single meter set.
bool SingleSetInput(int inputId)
{
    return inputId == 7 || inputId == 11 || inputId == 12;
}

SourceListNode_s Node(const char* name, const char* name2, int type, int index)
{
    // Value-initialising leaves Children absent; BuildSourceTree adds a list to the nodes that
    // need one.
    SourceListNode_s node{};
    jsonhelpers::CopyText(node.Name, name);
    jsonhelpers::CopyText(node.Name2, name2);
    node.Type = type;
    node.Index = index;
    return node;
}

bool SameSource(const InputSourceDef_t& r, const SourceSelectParam_s& p)
{
    // All four fields must agree. InputNo and Slot take no part, so records that differ only there
    // match the same parameters.
    return FieldText(p.InputType) == r.InputType && FieldText(p.ConnectorType) == r.ConnectorType &&
           p.Cage == r.Cage && p.ChannelGroup == r.ChannelGroup;
}

} // namespace

cSourceSelect::cSourceSelect(QWidget* parent)
    : cListPage(parent, SourceGrid())
{
    // The menu's display identity: no meter display name, value 6.
    cSingletonGlobal::GetInstance(QString(), 6);
    // The header and the tree must exist before the first sltSwitchMode, which shows and hides the
    // header's widgets and reads the tree.
    BuildHeader();
    GridArea()->raise(); // both lists fit one page: the area covers the bar
    BuildSourceTree();
    miMode = 1;
    sltSwitchMode(2);
    hide();
}

void cSourceSelect::BuildHeader()
{
    mpHeader = new QWidget(this);
    mpHeader->setGeometry(0, 0, 320, 40);
    mpTitle = new cLabelMenu(mpHeader);
    mpTitle->setGeometry(5, 5, 126, 30);
    ShowFitted(mpTitle, QStringLiteral("Source Select"));
    // Back lies over the title's place, so sltSwitchMode shows one of them and hides the other.
    mpBack = new cButtonStyled(mpHeader);
    mpBack->setText(QStringLiteral("Back"));
    mpBack->setGeometry(5, 5, 113, 30);
    mpBack->setStyleSheet(cButtonStyle::Get(QStringLiteral("AquaWhite")));
    QFont backFont = mpBack->font();
    backFont.setPointSize(12);
    mpBack->setFont(backFont);
    mpBack->setCheckable(true);
    mpMenu = new cButtonStyled(mpHeader);
    mpMenu->setText(QStringLiteral("Menu"));
    mpMenu->setGeometry(204, 5, 116, 30);
    mpMenu->AdjustFontSize(20);
    mpGroupLabel = new QLabel(this);
    mpGroupLabel->setGeometry(121, 5, 81, 30);
    mpGroupLabel->setAlignment(Qt::AlignCenter);
    mpGroupLabel->setStyleSheet(cLabelStyle::Get(QStringLiteral("BlackPlum")));
    QFont labelFont = mpGroupLabel->font();
    labelFont.setPointSize(14);
    mpGroupLabel->setFont(labelFont);
    connect(mpBack, &cButtonStyled::clicked, this, [this] { sltSwitchMode(2); });
    connect(mpMenu, &cButtonStyled::clicked, this, &cPageBase::sigExitToMainMenu);
}

void cSourceSelect::BuildSourceTree()
{
    mRoot = Node("Root", "", 0, 0);
    SourceListNode_s groupSet = Node("Group Name", "", 0, 0);
    groupSet.Children.emplace();
    for (int g = 0; g < kInputGroupCount; ++g) {
        const InputSourceDef_t& group = arrInputSources[g];
        SourceListNode_s node = Node(group.Name, group.InputType, group.InputId, g);
        // An empty list, not an absent one: for a group without members Level(3) then gives a list
        // of length 0 instead of null.
        node.Children.emplace();
        // Members belong to the group with the same InputId. Their Index counts from the first
        // member record: with twelve groups, record 15 is stored as 3, and NameSelected adds
        // kMemberRecord again to find the record.
        for (int r = kMemberRecord; r < kInputSourceCount; ++r)
            if (arrInputSources[r].InputId == group.InputId)
                node.Children->push_back(Node(arrInputSources[r].Name, "", group.InputId, r - kMemberRecord));
        groupSet.Children->push_back(std::move(node));
    }
    // The root gets exactly one child, the group set. Other methods rely on this when they take
    // front() or set mSelected[1] to 0.
    mRoot.Children.emplace(1, std::move(groupSet));
}

QWidget* cSourceSelect::Title() const
{
    return mpTitle;
}

// Walks down from the root, following the selection of each level above the wanted one. Mode 1
// gives the root's own list; mode 3 goes through mSelected[1] and mSelected[2] to the members of
// that group. A selection out of range or a node without a list gives null, which callers must
// test for. The pointer leads into mRoot, so rebuilding the tree would invalidate it.
const std::vector<SourceListNode_s>* cSourceSelect::Level(int mode) const
{
    const std::vector<SourceListNode_s>* list = mRoot.Children ? &*mRoot.Children : nullptr;
    for (int level = 1; level < mode && list != nullptr; ++level) {
        const int i = mSelected[level];
        if (i < 0 || i >= static_cast<int>(list->size()) || !(*list)[i].Children)
            return nullptr;
        list = &*(*list)[i].Children;
    }
    return list;
}

// Looks up the selected group whatever mode is on show, so it also works while the members are
// listed.
const SourceListNode_s* cSourceSelect::GroupNode() const
{
    const std::vector<SourceListNode_s>* groups = Level(2);
    const int i = mSelected[2];
    return groups != nullptr && i >= 0 && i < static_cast<int>(groups->size()) ? &(*groups)[i] : nullptr;
}

QStringList cSourceSelect::CurrentNames() const
{
    QStringList names;
    if (const std::vector<SourceListNode_s>* list = Level(miMode))
        for (const SourceListNode_s& node : *list)
            names << QString::fromLatin1(node.Name);
    return names;
}

void cSourceSelect::SetNumberOfPages()
{
    // All modes are counted again because the number of members depends on the selected group. A
    // missing list counts as 0 names.
    for (int mode = 1; mode < kModes; ++mode) {
        const std::vector<SourceListNode_s>* list = Level(mode);
        mPageCount[mode] = PagesFor(list != nullptr ? static_cast<int>(list->size()) : 0, PageSize());
    }
}

// Redraws the page for a mode without touching mSelected, so callers set the selection first. An
// invalid mode changes nothing.
void cSourceSelect::sltSwitchMode(int m)
{
    if (!ValidMode(m))
        return;
    // Set before the grid is filled, since CurrentNames lists the names of miMode.
    miMode = m;
    SetNumberOfPages();
    const bool members = m == 3;
    if (m == 2) {
        mpTitle->show();
        mpBack->hide();
    } else if (members) {
        mpBack->show();
        mpTitle->hide();
    }
    // Empty, the label would only hide the end of the title it overlaps.
    if (!members) {
        mpGroupLabel->clear();
        mpGroupLabel->hide();
    }
    ApplyLook(kLooks[m]);
    FillGrid();
    // Pages count from 0 inside and from 1 on the bar: page 0 of 2 reads "1 of 2".
    UpdatePageBar(true, QStringLiteral("%1 of %2").arg(CurrentPage(m) + 1).arg(PageCount(m)));
}

void cSourceSelect::PageChanged()
{
    FillGrid();
    UpdatePageBar(true, QStringLiteral("%1 of %2").arg(CurrentPage(miMode) + 1).arg(PageCount(miMode)));
}

void cSourceSelect::showEvent(QShowEvent* event)
{
    cListPage::showEvent(event);
    // Each showing starts at the groups, even if the members were open when the page was hidden;
    // the selected group is kept.
    sltSwitchMode(2);
}

// Turns a touched button into a list entry, stores it as the selection, then sends the source or
// opens the group's members.
void cSourceSelect::NameSelected(int button)
{
    // With 12 names to a page, button 3 on page 1 is entry 15. A button past the end of the list
    // is dropped below, before the selection changes.
    const int i = button + PageSize() * CurrentPage(miMode);
    const std::vector<SourceListNode_s>* list = Level(miMode);
    if (list == nullptr || button < 0 || button >= PageSize() || i >= static_cast<int>(list->size()))
        return;
    const SourceListNode_s touched = (*list)[i];
    mSelected[miMode] = i;
    // A new choice higher up makes the member selection and page meaningless, so both restart at
    // 0; a choice in mode 1 resets the group level as well.
    if (miMode <= 2)
        mSelected[3] = mPage[3] = 0;
    if (miMode == 1)
        mSelected[2] = mPage[2] = 0;
    FillGrid();
    const SourceListNode_s* group = GroupNode();
    if (group == nullptr)
        return;
    // A group without members is a source in its own right: its Index is its record number, it is
    // sent from mode 2, and the view stays on the groups.
    if (!group->Children || group->Children->empty()) {
        if (miMode == 2 && touched.Index >= 0 && touched.Index < kInputGroupCount)
            SendTouched(arrInputSources[touched.Index]);
        return;
    }
    if (miMode == 3 && touched.Index >= 0 && touched.Index < kInputSourceCount - kMemberRecord)
        SendTouched(arrInputSources[kMemberRecord + touched.Index]);
    // A touched group with members is only opened, nothing is sent for it. A touched member has
    // just been sent and stays in mode 3 with a fresh grid.
    if (miMode == 2 || miMode == 3) {
        const int groupType = group->Type; // the group node survives the mode switch by value
        sltSwitchMode(3);
        // InputId counts from 1 and the records from 0, so type 7 takes its name from record 6.
        if (groupType >= 1 && groupType <= kInputGroupCount) {
            // 14 points of eight capitals ("MADI BNC") are wider than the
            // label: smaller type rather than both ends cut off.
            mpGroupLabel->show();
            ShowFitted(mpGroupLabel, QString::fromLatin1(arrInputSources[groupType - 1].Name).left(8));
        }
    }
}

void cSourceSelect::SendSource(const InputSourceDef_t& source)
{
    mSourcePub.PublishSourceSelect(QString::fromLatin1(source.InputType), source.InputNo,
                                   QString::fromLatin1(source.ConnectorType), source.Cage, source.Slot,
                                   source.ChannelGroup);
}

void cSourceSelect::SendTouched(const InputSourceDef_t& source)
{
    SendSource(source);
    // The knob follows the touch, so its next step goes on from the touched source and not from
    // where the knob was last.
    miKnob = source.SelectCode;
    miMark = SingleSetInput(source.InputId) ? kSingleSet : kFirstHalf;
    if (mbEightMeters)
        if (cJsonPublishFpAppSettings* settings = PeerPublisher(mqnames::kTopicSourceMeterSet))
            settings->PublishSourceMeterSet(kSingleSet, false);
    (void)PrepareSource(99);
}

// Makes the source at the knob's position the pending one. The running wait is stopped first, so
// the earlier source can no longer settle and be published. FindSource gets miKnob by address and
// may move it. When it finds nothing, mpPending stays null and msLabel keeps its old text.
bool cSourceSelect::PrepareSource(int step)
{
    mpPending = nullptr;
    Settle().Stop();
    mpPending = FindSource(&miKnob, step, miCardClass);
    if (mpPending == nullptr)
        return false;
    msLabel = SourceKnobLabel(*mpPending);
    return true;
}

QString cSourceSelect::LabelBody() const
{
    // Cuts off as many characters as the prefix has, so msLabel must begin with it; callers put
    // the prefix back in front.
    return msLabel.mid(static_cast<int>(std::strlen(kKnobSourcePrefix)));
}

// In eight-meter mode a step from one half of a 16-channel source to its
// other half keeps the source; true when the step was that.
bool cSourceSelect::KnobHalfStep(int step)
{
    if (!mbEightMeters || mpPending == nullptr)
        return false;
    // Only a step up from the first half or down from the second stays within the source. A step
    // up from the second half gives false, and the caller moves on to another source.
    if (step == 1 && miMark == kFirstHalf) {
        Settle().Stop();
        miMark = kSecondHalf;
        ShowKnobLabel(QStringLiteral("%1%2 / 2").arg(kKnobSourcePrefix, LabelBody()));
        return true;
    }
    if (step == -1 && miMark == kSecondHalf) {
        Settle().Stop();
        miMark = kFirstHalf;
        ShowKnobLabel(QStringLiteral("%1%2 / 1 ").arg(kKnobSourcePrefix, LabelBody()));
        return true;
    }
    return false;
}

// Handles one knob step: first within the current source, then on to the next position. Null
// events and changes other than 1 and -1 are ignored.
void cSourceSelect::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || (pRoEvent->CountChange != 1 && pRoEvent->CountChange != -1))
        return;
    const int step = pRoEvent->CountChange;
    // Without a pending source the one at the knob is looked up first, so that KnobHalfStep has a
    // source and a mark to judge by.
    if (mpPending == nullptr) {
        mpPending = FindSource(&miKnob, step, miCardClass);
        if (mpPending == nullptr)
            return;
        msLabel = QString::fromLatin1(kKnobSourcePrefix) + QString::fromLatin1(mpPending->Name);
        if (mpPending->InputId == 7 || mpPending->InputId == 11)
            miMark = kSingleSet;
    }
    if (KnobHalfStep(step))
        return;
    // Going up enters the new source at its first half, going down at its second, so turning back
    // retraces the halves in reverse order.
    miMark = step == 1 ? kFirstHalf : kSecondHalf;
    // Adding kKnobPositions keeps the remainder from going negative: a step of -1 from 0 gives
    // kKnobPositions - 1, and a step of 1 from there gives 0 again.
    miKnob = (miKnob + step + kKnobPositions) % kKnobPositions;
    if (!PrepareSource(step))
        return;
    // The selection moves before the switch, which draws the group list from it.
    SetFocusOnProgramButton(*mpPending);
    sltSwitchMode(2);
    QString text = msLabel;
    if (mbEightMeters) {
        // A source with a single meter set has no halves: the mark set above is corrected and the
        // label stays without a number.
        if (SingleSetInput(mpPending->InputId))
            miMark = kSingleSet;
        else
            text = QStringLiteral("%1%2 / %3 ").arg(kKnobSourcePrefix, LabelBody(), step == -1 ? "2" : "1");
    }
    ShowKnobLabel(text);
}

void cSourceSelect::Settled()
{
    if (mpPending == nullptr)
        return;
    // The source goes out only now, so positions passed while turning are not published. In
    // eight-meter mode miMark follows, to tell which half or single set is meant.
    SendSource(*mpPending);
    if (mbEightMeters)
        if (cJsonPublishFpAppSettings* settings = PeerPublisher(mqnames::kTopicSourceMeterSet))
            settings->PublishSourceMeterSet(miMark, false);
}

void cSourceSelect::RotEncNoOperation(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || (pRoEvent->CountChange != 1 && pRoEvent->CountChange != -1))
        return;
    // This mode checks for the publisher without a console line.
    if (!Settings() || !Settings()->pPub)
        return;
    // Each step sends this same name; selection, knob position and pending source stay as they
    // are.
    Settings()->PublishSetSourceName("No Operation");
}

// Moves only the stored selection to the source's group; the caller has to call sltSwitchMode to
// show it.
void cSourceSelect::SetFocusOnProgramButton(const InputSourceDef_t& source)
{
    const std::vector<SourceListNode_s>* groups = mRoot.Children ? &*mRoot.Children->front().Children : nullptr;
    if (groups == nullptr)
        return;
    const char* groupName = nullptr;
    if (source.InputId >= 1 && source.InputId <= kInputGroupCount)
        groupName = arrInputSources[source.InputId - 1].Name;
    // The source's own name is tried first, which fits a group that is itself a source. Only if
    // that fails is the name of its group looked for, so a member ends up on the group that holds
    // it.
    int found = -1;
    for (size_t g = 0; g < groups->size() && found < 0; ++g)
        if (std::strcmp((*groups)[g].Name, source.Name) == 0)
            found = static_cast<int>(g);
    for (size_t g = 0; g < groups->size() && found < 0 && groupName != nullptr; ++g)
        if (std::strcmp((*groups)[g].Name, groupName) == 0)
            found = static_cast<int>(g);
    // The old selection stays in place when neither name is found.
    if (found < 0) {
        FP_CONSOLE_LIMITED(FpZevError, "%s could not be found in the list of sources.\n",
                           LogShownText(source.Name).c_str());
        return;
    }
    mSelected[1] = 0;
    mSelected[2] = found;
}

void cSourceSelect::sltSourceSelectedParams(const SourceSelectParam_s* pParams)
{
    if (pParams == nullptr || pParams->OriginFromFp)
        return;
    bool matched = false;
    // Groups come first, and members are searched only if no group matched. Neither loop stops at
    // a hit, so with several matching records the last one sets the knob and the selection.
    for (int r = 0; r < kInputGroupCount; ++r) {
        const InputSourceDef_t& source = arrInputSources[r];
        if (!SameSource(source, *pParams))
            continue;
        matched = true;
        // A group record only opens its members: it is no knob position.
        if (source.SelectCode != kGroupOnly) {
            miKnob = source.SelectCode;
            miMark = SingleSetInput(source.InputId) ? kSingleSet : kFirstHalf;
        }
        SetFocusOnProgramButton(source);
    }
    for (int r = kMemberRecord; r < kInputSourceCount && !matched; ++r) {
        const InputSourceDef_t& source = arrInputSources[r];
        if (!SameSource(source, *pParams))
            continue;
        miMark = kFirstHalf;
        miKnob = source.SelectCode;
        SetFocusOnProgramButton(source);
    }
    // Reached without a match too: the page then returns to the groups with its selection
    // unchanged.
    sltSwitchMode(2);
}

void cSourceSelect::sltSourceRecalled(const PresetRecall_s* pRecall)
{
    if (pRecall == nullptr)
        return;
    // Needs the tree from BuildSourceTree: the root's one child and its group list are taken
    // without a test.
    const std::vector<SourceListNode_s>& groups = *mRoot.Children->front().Children;
    const std::string program = FieldText(pRecall->Program);
    for (size_t g = 0; g < groups.size(); ++g) {
        // Name2 holds the group's InputType, so the program is compared with that and not with the
        // name on the button. Without a match the earlier group stays selected.
        if (program == groups[g].Name2) {
            mSelected[1] = 0;
            mSelected[2] = static_cast<int>(g);
            break;
        }
    }
    // "NoPreset" leaves the groups on show; any other preset text opens the members of the
    // selected group.
    sltSwitchMode(FieldText(pRecall->Preset) == "NoPreset" ? 2 : 3);
}

void cSourceSelect::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    (void)ePage;
    if (pUnitSettings == nullptr || pUnitSettings->OriginFromFp != 0)
        return;
    // The PrepareSource call that follows also stops a running wait, so a knob step made before
    // the change is not published.
    mbEightMeters = pUnitSettings->EightMetersMode != 0;
    (void)PrepareSource(99);
}

void cSourceSelect::sltSetChannelMeters(int iMeters)
{
    // Only 16 turns eight-meter mode off; any other number turns it on.
    mbEightMeters = iMeters != 16;
    if (mpPending == nullptr) {
        mpPending = FindSource(&miKnob, 99, miCardClass);
        if (mpPending != nullptr) {
            msLabel = QString::fromLatin1(kKnobSourcePrefix) + QString::fromLatin1(mpPending->Name);
            if (mpPending->InputId == 7 || mpPending->InputId == 11)
                miMark = kSingleSet;
        }
    }
    if (mpPending != nullptr && PrepareSource(99)) {
        SetFocusOnProgramButton(*mpPending);
        sltSwitchMode(2);
        if (mbEightMeters && SingleSetInput(mpPending->InputId))
            miMark = kSingleSet;
        ShowKnobLabel(msLabel);
    }
    // Published even when no source was found above, since the meter count does not depend on the
    // source.
    if (cJsonPublishFpAppSettings* settings = PeerPublisher(mqnames::kTopicSetNumberOfMetersToShow))
        settings->PublishNumMeters(iMeters);
}

void cSourceSelect::sltHwInfo(const HardwareInfo_s* pHwInfo)
{
    // Applies to the next FindSource call; a source already pending is not looked up again here.
    if (pHwInfo != nullptr)
        miCardClass = OptionCardClass(FieldText(pHwInfo->Qpn).c_str());
}

void cSourceSelect::sltRecallSource()
{
}

void cSourceSelect::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    (void)pRecall;
}

} // namespace touchdeck
