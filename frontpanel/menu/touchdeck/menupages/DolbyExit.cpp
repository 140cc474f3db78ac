/*
 * Lists the programs of a Dolby stream as a paged grid of buttons and sends the number of the
 * chosen one. Each decoder status throws the old list away and is checked for a codec and program
 * count that allow a list. If they do, BuildTree makes a tree of root, group, codec group and
 * programs, and CollectionArrived checks it and opens the program level. The page finds its place
 * in the tree through mSelected, one index per level. Without a control publisher the list still
 * works, but nothing is sent.
 */
#include "DolbyExit.h"

#include "FieldText.h"
#include "JsonHelpers.h"
#include "JsonPublishAppMsgs.h"
#include "JsonPublishDolbyControl.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QDebug>
#include <QFont>
#include <QLabel>

#include <algorithm>
#include <cstdio>

namespace touchdeck {

namespace {

// A list whose first entry has this name counts as no list.
constexpr const char* kEmptyListName = "<empty>";
constexpr const char* kTitle = "Dolby Program";

ListGridGeometry_s DolbyGrid()
{
    ListGridGeometry_s g;
    // The header's 52 px, the grid's 136 and the bar's 52 fill the 240 px height.
    g.area = QRect(0, 52, 320, 136);
    g.bar = QRect(0, 188, 320, 52);
    // Two columns of 150 px buttons, at 5 to 155 and 160 to 310, leave 5 px between them; with
    // three rows that makes six places.
    g.columnsX = {5, 160};
    g.rowsY = {5, 48, 91};
    g.button = QSize(150, 38);
    g.buttonFont = 13;
    g.pagingY = 3;
    g.pagingHeight = 47;
    g.pagingFont = 20;
    g.pagingX = {5, 60, 115, 210, 265};
    g.pagingWidth = {50, 50, 90, 50, 50};
    return g;
}

// Indexed by mode number; the program list is mode 3, the last row.
constexpr ListModeLook_s kLooks[cListPage::kModes] = {
    {"TransParentBlack", "SandLight", "SandWhite"},
    {"VioletDark", "VioletLight", "VioletWhite"},
    {"AquaDark", "AquaLight", "AquaWhite"},
    {"SandDark", "SandLight", "SandWhite"},
};

SourceListNode_s Node(const char* name, int type, int index)
{
    // Children starts out without a list, which Level() treats differently from an empty one;
    // BuildTree adds the list where a node needs it.
    SourceListNode_s node{};
    jsonhelpers::CopyText(node.Name, name);
    node.Type = type;
    node.Index = index;
    return node;
}

} // namespace

cDolbyExit::cDolbyExit(QWidget* parent)
    : cListPage(parent, DolbyGrid())
{
    Paint(this, "Black");
    mpHeader = new QWidget(this);
    mpHeader->setGeometry(0, 0, 320, 52);
    Paint(mpHeader, "Black");
    mpTitle = new cLabelMenu(mpHeader);
    mpTitle->setGeometry(5, 5, 150, 42);
    mpTitle->setText(QString::fromLatin1(kTitle));
    mpStatus = new QLabel(GridArea());
    // The whole grid area (which lies at 52 on the page): placed 52 px
    // down inside it, the label's lower half was cut off by the area's edge.
    mpStatus->setGeometry(0, 0, 320, 136);
    mpStatus->setAlignment(Qt::AlignCenter);
    mpStatus->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRedSm")));
    mpStatus->setWordWrap(true); // the 21-point text is wider than the page
    QFont font = mpStatus->font();
    font.setPointSize(21);
    mpStatus->setFont(font);
    ShowFitted(mpStatus, QStringLiteral("Please wait..."));
    Paint(GridArea(), "TransParentBlack");
    for (int b = 0; b < 5; ++b)
        PagingButton(static_cast<PagingButton_e>(b))->hide();
    // Hidden explicitly, so that showing the parent does not bring the page up with it.
    hide();
}

void cDolbyExit::InitAppMsgsPublisher(cZmqQtPublisher* pPublisher)
{
    // Made on the first call; later calls just replace the socket.
    if (mpAppMsgs == nullptr)
        mpAppMsgs = new cJsonPublishAppMsgs(this);
    mpAppMsgs->pPubSock = pPublisher;
}

void cDolbyExit::InitDolbyControlPublisher(cZmqQtPublisher* pPublisher)
{
    // Also made once. CollectionArrived tests this pointer before it selects the first entry by
    // itself.
    if (mpDolbyControl == nullptr)
        mpDolbyControl = new cJsonPublishDolbyControl(this);
    mpDolbyControl->pPub = pPublisher;
}

void cDolbyExit::SendProgram(int program)
{
    // The writer stops the program without its publisher: nothing goes out
    // before the shell set it.
    if (mpDolbyControl == nullptr || mpDolbyControl->pPub == nullptr)
        return;
    mpDolbyControl->SetDolbyEPrgSel(program);
}

void cDolbyExit::ClearCollection()
{
    // With the tree gone, a late button press or page change finds no root and returns. Selections
    // and page numbers stay, so an unchanged stream can come back to the same page.
    mRoot.reset();
    for (int k = 0; k < PageSize(); ++k)
        GridButton(k)->hide();
    for (int b = 0; b < 5; ++b)
        PagingButton(static_cast<PagingButton_e>(b))->hide();
    mpTitle->setText(QString::fromLatin1(kTitle));
}

void cDolbyExit::sltSetDecoderData(DecoderStatus_t* pStatus)
{
    if (pStatus == nullptr)
        return;
    // Works on a copy, so the rest of the pass does not depend on the caller's struct.
    const DecoderStatus_t status = *pStatus;
    miCurrentProgram = 0;
    mbChanged = status.Changed != 0;
    ClearCollection();
    Paint(GridArea(), "TransParentBlack");
    // The message goes up before the checks, so that each early return below leaves it standing.
    ShowFitted(mpStatus, QStringLiteral("There are no programs."));
    mpStatus->setAlignment(Qt::AlignCenter);
    mpStatus->show();
    // Comes before the checks, so a changed stream asks for program 0 even when no list follows.
    if (mbChanged)
        SendProgram(0);
    if (FieldText(status.DecoderState) != mqdecoderstatus::kStateDecoding)
        return;
    const std::string codec = FieldText(status.Codec);
    // Two combinations get through: fewer than two programs with IsDdPlus set and the Dolby
    // Digital Plus codec, or two and more with IsDdPlus 0 and the Dolby E codec.
    if (status.NumPrograms < 2) {
        if (status.IsDdPlus == 0) {
            qDebug() << "Returning as Number of programs is less than 2";
            return;
        }
        if (codec != mqdecoderstatus::kCodecDolbyDigitalPlus)
            return;
    } else {
        if (status.IsDdPlus != 0) {
            qDebug() << "Returning as Number of Programs greater than 1 and Associated Audio is true.";
            return;
        }
        if (codec != mqdecoderstatus::kCodecDolbyE)
            return;
    }
    BuildTree(status);
    // BuildTree hides the message for Dolby E, so it has to come back when the tree is refused.
    if (!CollectionArrived())
        mpStatus->show();
}

void cDolbyExit::BuildTree(const DecoderStatus_t& status)
{
    SourceListNode_s codecGroup{};
    if (FieldText(status.Codec) == mqdecoderstatus::kCodecDolbyDigitalPlus) {
        codecGroup = Node("Dolby Digital Plus", 0, 0);
        // An empty list, not a missing one: UpdateListPointers refuses it, CollectionArrived
        // returns false and the "no programs" message stays.
        codecGroup.Children.emplace();
    } else {
        // Keeps the low byte: 0x0103 becomes 3. The number later serves directly as an index into
        // the list.
        miCurrentProgram = static_cast<uint8_t>(status.CurrentProgram & 0xFF);
        codecGroup = Node("Dolby E", 1, 1);
        codecGroup.Children.emplace();
        // "All Programs" takes index 0, so that list position and program number agree: "Program -
        // 3" sits at index 3 with Type 3.
        codecGroup.Children->push_back(Node("All Programs", 0, 0));
        for (int k = 1; k <= status.NumPrograms; ++k) {
            char name[sizeof(SourceListNode_s::Name)];
            std::snprintf(name, sizeof(name), "Program - %d", k);
            codecGroup.Children->push_back(Node(name, k, k));
        }
        mpStatus->hide();
    }
    // The tree is put together from the inside out, because each node is stored by value in its
    // parent's list and must be complete by then.
    SourceListNode_s groupSet = Node("Group Name", 0, 0);
    groupSet.Children.emplace(1, std::move(codecGroup));
    mRoot = Node("Root", 0, 0);
    mRoot->Children.emplace(1, std::move(groupSet));
}

bool cDolbyExit::CollectionArrived()
{
    // The tests run from the root inwards, and each relies on the ones before it: front() is
    // reached only with a list that has an entry.
    const char* failure = nullptr;
    if (!mRoot)
        failure = " Dolby Exit - CollectionArrived() - pCollection is NULL.";
    else if (!mRoot->Children)
        failure = " Dolby Exit - CollectionArrived() - pCollection->pSubList is NULL.";
    else if (mRoot->Children->empty())
        failure = " Dolby Exit - CollectionArrived() - pCollection->empty() is true.";
    else if (FieldText(mRoot->Children->front().Name) == kEmptyListName)
        failure = " Dolby Exit - CollectionArrived() - pCollection->pSubList->at(0).Name == EMPTY_LIST_NAME.";
    if (failure != nullptr) {
        ResetLevels();
        FpZevError("%s", failure);
        // Dropping the refused tree makes the slots that test for a root return early.
        mRoot.reset();
        return false;
    }
    // An unchanged stream keeps its selections and page; a changed one starts afresh.
    if (mbChanged)
        ResetLevels();
    miMode = 3;
    // Set after the reset, which would otherwise be free to overwrite it.
    mSelected[3] = miCurrentProgram;
    if (!UpdateListPointers()) {
        FpZevError(" Dolby Exit - CollectionArrived() - UpdateListPointers returned false.");
        return false;
    }
    SetNumberOfPages();
    sltSwitchMode(3);
    // Acts as a press on the first button. For Dolby E with the first page showing, that selects
    // "All Programs" and sends 0.
    if (mbChanged && mpDolbyControl != nullptr)
        sltNameSelected(0);
    return true;
}

// Gives the list a mode shows: 1 the groups, 2 the codec groups of the selected group, 3 the
// programs of the selected codec group. Any other mode or a broken path gives null. The pointer
// leads into mRoot and is void once the tree is replaced or dropped.
const std::vector<SourceListNode_s>* cDolbyExit::Level(int mode) const
{
    if (!mRoot || !mRoot->Children)
        return nullptr;
    if (mode == 1)
        return &*mRoot->Children;
    const std::vector<SourceListNode_s>& groupSets = *mRoot->Children;
    const int g = mSelected[1];
    if (g < 0 || g >= static_cast<int>(groupSets.size()) || !groupSets[g].Children)
        return nullptr;
    if (mode == 2)
        return &*groupSets[g].Children;
    // CodecGroup calls back with mode 2, which returned above, so the recursion ends after one
    // step.
    const SourceListNode_s* codec = CodecGroup();
    return mode == 3 && codec != nullptr && codec->Children ? &*codec->Children : nullptr;
}

const SourceListNode_s* cDolbyExit::CodecGroup() const
{
    const std::vector<SourceListNode_s>* codecs = Level(2);
    const int c = mSelected[2];
    if (codecs == nullptr || c < 0 || c >= static_cast<int>(codecs->size()))
        return nullptr;
    return &(*codecs)[c];
}

const SourceListNode_s* cDolbyExit::SelectedProgram() const
{
    // The index can lie outside the list: eight programs make nine entries, 0 to 8, so a reported
    // program 9 gives null here.
    const std::vector<SourceListNode_s>* programs = Level(3);
    const int p = mSelected[3];
    if (programs == nullptr || p < 0 || p >= static_cast<int>(programs->size()))
        return nullptr;
    return &(*programs)[p];
}

// Moves no pointers: it checks that the selected group and codec group lead to a list with
// entries, and logs the first link that fails. The selected program itself is not checked.
bool cDolbyExit::UpdateListPointers() const
{
    const char* failure = nullptr;
    // Can be asked before the root is tested, since Level() gives null without a tree.
    const SourceListNode_s* codec = CodecGroup();
    if (!mRoot)
        failure = "The pCollection data has not been set.";
    else if (!mRoot->Children)
        failure = "The pCollection->pSubList data has not been set.";
    else if (mSelected[1] < 0 || mSelected[1] >= static_cast<int>(mRoot->Children->size()))
        failure = "The pnlGroup data has not been set.";
    else if (Level(2) == nullptr)
        failure = "The pnlGroup->pSubList data has not been set.";
    else if (codec == nullptr)
        failure = "The pnlProgram data has not been set.";
    else if (!codec->Children)
        failure = "The pnlProgram->pSubList data has not been set.";
    else if (codec->Children->empty())
        failure = "The pnlProgram->pSubList->count is 0.";
    if (failure == nullptr)
        return true;
    FpZevError(" Dolby Exit - UpdateListPointers() - %s\n", failure);
    return false;
}

void cDolbyExit::SetNumberOfPages()
{
    if (!mRoot) {
        FpZevError(" Dolby Exit - SetNumberOfPages() - The pCollection data has not been set.");
        return;
    }
    // A kept page stays within the new list.
    for (int mode = 1; mode < kModes; ++mode) {
        const std::vector<SourceListNode_s>* level = Level(mode);
        mPageCount[mode] = PagesFor(level != nullptr ? static_cast<int>(level->size()) : 0, PageSize());
        // With two pages left, a kept page 2 becomes 1. The inner max holds the upper bound at 0
        // for an empty level, because clamp needs a bound no lower than its 0.
        mPage[mode] = std::clamp(mPage[mode], 0, std::max(mPageCount[mode] - 1, 0));
    }
}

QStringList cDolbyExit::CurrentNames() const
{
    QStringList names;
    const std::vector<SourceListNode_s>* level = Level(miMode);
    if (level != nullptr)
        for (const SourceListNode_s& node : *level)
            names << QString::fromLatin1(FieldText(node.Name).c_str());
    return names;
}

void cDolbyExit::UpdateBar()
{
    // Pages count from 0 inside and from 1 on the bar: page 0 of three reads "1 of 3".
    UpdatePageBar(false, QStringLiteral("%1 of %2").arg(CurrentPage(miMode) + 1).arg(PageCount(miMode)));
}

void cDolbyExit::sltSwitchMode(int m)
{
    if (!mRoot) {
        FpZevError("Dolby Exit - sltSwitchMode() -  The pCollection data has not been set.");
        return;
    }
    if (!ValidMode(m))
        return;
    miMode = m;
    // A failure is logged and the switch goes on; a level without a list then counts as no
    // entries.
    if (!UpdateListPointers())
        FpZevError(" Dolby Exit - sltSwitchMode() - UpdateListPointers returned false.");
    // Before the grid is filled, so that the page number already lies within the new list.
    SetNumberOfPages();
    ApplyLook(kLooks[m]);
    FillGrid();
    UpdateBar();
}

void cDolbyExit::sltNameSelected(int button)
{
    if (!mRoot) {
        FpZevError(" Dolby Exit - sltNameSelected() -   The pCollection data has not been set.");
        return;
    }
    if (!ValidMode(miMode))
        return;
    // The button number is a place on the visible page: with six to a page, button 1 on page 1 is
    // entry 7.
    const int i = button + PageSize() * CurrentPage(miMode);
    mSelected[miMode] = i;
    // A new choice higher up makes the lower indices point into another list, so they go back to
    // the first entry.
    if (miMode == 2) {
        mSelected[3] = 0;
    } else if (miMode == 1) {
        mSelected[2] = 0;
        mSelected[3] = 0;
    }
    if (!UpdateListPointers()) {
        FpZevError(" Dolby Exit - UpdateListPointers() - returned false .");
        return;
    }
    FillGrid();
    const SourceListNode_s* codec = CodecGroup();
    const SourceListNode_s* program = SelectedProgram();
    // Only a press in the program list is sent, and only under a codec group of Type 1, which
    // BuildTree gives to Dolby E. The entry's Type is the program number.
    if (miMode == 3 && program != nullptr && codec != nullptr && codec->Type == 1)
        SendProgram(program->Type);
}

void cDolbyExit::sltChangePage(int step)
{
    // The root is tested first, so the page number does not move without a tree.
    if (mRoot && ChangePage(step))
        PageChanged();
}

void cDolbyExit::PageChanged()
{
    if (!mRoot)
        return;
    FillGrid();
    UpdateBar();
}

void cDolbyExit::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    (void)pRecall;
    // isHidden() tells the page's own state, not its parent's, so a page that was not shown itself
    // asks for no page change.
    if (!isHidden())
        emit sigExitToMainMenu();
}

void cDolbyExit::sltSourceSelected(const PresetRecall_s* pRecall)
{
    (void)pRecall;
    // The same rule as for a recalled preset: the recall's data is not read, just the fact that it
    // came.
    if (!isHidden())
        emit sigExitToMainMenu();
}

} // namespace touchdeck
