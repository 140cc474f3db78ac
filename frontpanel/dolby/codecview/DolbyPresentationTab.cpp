/*
 * Shows the beds or the objects of the selected presentation in a table. SetPresentationStatus
 * keeps a copy of the status, and FillTable builds the rows from that copy, both when a status
 * arrives and when the picker changes, so switching needs no new data. FillTable hands over to
 * FillBeds or FillObjects, which set columns and headings anew each time, because clear() removes
 * the headings too. With no entries, SetEmptyRow replaces the columns with a single text.
 */
#include "DolbyPresentationTab.h"

#include "DolbyText.h"

#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/TextSlider.h"
#include "widgets/WholeRowsView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Indexed by a bed's speaker_index. Entry 0 is blank and the names run from 1 to 16, so 4 gives
// "LFE".
const char* const kTargetNames[] = {"",    "L",   "R",   "C",   "LFE", "Ls",  "Rs",  "Lrs", "Rrs",
                                    "Ltf", "Rtf", "Ltm", "Rtm", "Ltr", "Rtr", "Lfw", "Rfw"};
// Indexed by an object's class, 0 to 7; 5 gives "Emergency alert".
const char* const kClassNames[] = {"Dialog",   "VDS",          "Voiceover",       "Ordinary",
                                   "Spoken subtitles", "Emergency alert", "Emergency information", "Reserved"};

constexpr int kPickerWidth = 150;

} // namespace

cDolbyPresentation::cDolbyPresentation(QWidget* parent)
    : QFrame(parent)
{
    mpTitle = new QLabel(QStringLiteral("Presentation Type"), this);
    mpTitle->setTextFormat(Qt::PlainText);
    mpTitle->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueSky")));
    QFont font = mpTitle->font();
    font.setPixelSize(16);
    mpTitle->setFont(font);
    mpTitle->setMinimumHeight(38);

    // The picker beside the title, narrower than the page's usual 200: the
    // rows below get the height a row of its own would take.
    mpPicker = new TextSlider(QPoint(0, 0), QSize(kPickerWidth, 30), Qt::black, false, this);
    mpPicker->SetStyleSheetLabel(cButtonStyle::Get(QStringLiteral("PinkRedSquare")));
    mpPicker->SetStyleSheetArrows(cButtonStyle::Get(QStringLiteral("GreenWhiteYellowSq")));
    // FillTable takes choice 1 as the objects and any other number as the beds, so these keys must
    // stay in step with it.
    QMap<int, QString> choices;
    choices.insert(0, QStringLiteral("Bed"));
    choices.insert(1, QStringLiteral("Objects"));
    mpPicker->SetData(choices);

    mpTable = new tWholeRowsView<QTableWidget>(this);
    mpTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mpTable->setShowGrid(false);
    mpTable->verticalHeader()->hide();
    // Rows as high as their texts: the few the tab has room for show whole.
    mpTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The vertical bar stays, so the columns' share of the width does not
    // change as rows come and go.
    mpTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mpTable->setAlternatingRowColors(true);
    mpTable->setStyleSheet(QStringLiteral("QTableWidget{background-color: #6B553F;alternate-background-color: "
                                          "#660000;color: white;}QHeaderView::section{color: #4181C0;"
                                          "background-color: #2F2F2F;}"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout();
    top->setSpacing(4);
    // The stretch of 1 gives the title the spare width beside the picker.
    top->addWidget(mpTitle, 1);
    top->addWidget(mpPicker);
    layout->addLayout(top);
    layout->addWidget(mpTable);

    if (!connect(mpPicker, &TextSlider::sigButtonClicked, this, &cDolbyPresentation::sltChangePresType))
        FpZevError("Sig/slot connections in Page Dolby PA Status Presentation Config");
}

QString cDolbyPresentation::GetTargetNameFromSources(int index)
{
    // An index outside the table, such as -1 or 17, gives a null string: the row still appears,
    // with its Target cell blank.
    if (index < 0 || index >= int(std::size(kTargetNames))) {
        // The index comes from outside: at its rate gate's pace.
        FP_CONSOLE_LIMITED(FpZevError, "Index %d or in GetTargetNameFromSources.\n", index);
        return QString();
    }
    return QString::fromLatin1(kTargetNames[index]);
}

QString cDolbyPresentation::GetClassNameFromObject(int index)
{
    if (index < 0 || index >= int(std::size(kClassNames))) {
        FpZevError("Index %d or in GetClassNameFromObject.\n", index);
        return QString();
    }
    return QString::fromLatin1(kClassNames[index]);
}

void cDolbyPresentation::SetPresentationStatus(const dlb_pwk_pa_status* status)
{
    if (status == nullptr)
        return;
    // The whole record is copied byte for byte, so it must stay a plain, trivially copyable
    // struct. Later picker changes read this copy and not the caller's record.
    std::memcpy(&mStatus, status, sizeof mStatus);
    mbHaveStatus = true;
    mpTable->clear();
    mpTable->setRowCount(0);
    mpTable->setColumnCount(0);
    // Without presentations the table stays empty, with no columns left from the status before;
    // the picker then changes nothing either, as FillTable returns early.
    if (mStatus.presentation_count == 0)
        return;
    // The picker's present choice is kept, so a new status does not throw the user from objects
    // back to beds.
    FillTable(mpPicker->GetIndexValue());
}

void cDolbyPresentation::sltChangePresType(int index, QString)
{
    FillTable(index);
}

void cDolbyPresentation::FillTable(int choice)
{
    // The picker can be used before the first status arrives; mbHaveStatus keeps the unfilled copy
    // from being read.
    if (!mbHaveStatus || mStatus.presentation_count == 0)
        return;
    const dlb_pwk_presentation* presentation = SelectedPresentation(mStatus);
    mpTable->clear();
    mpTable->setRowCount(0);
    if (presentation == nullptr)
        return;
    if (choice == 1)
        FillObjects(*presentation);
    else
        FillBeds(*presentation);
}

// The table takes ownership of the item and deletes the one it replaces. The row and column must
// already exist, so the counts are set before any cell.
void cDolbyPresentation::SetCell(int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    mpTable->setItem(row, column, item);
}

// Modes are set column by column, so this must follow setColumnCount. Stretched columns share
// exactly the visible width and need no horizontal bar; columns sized to their contents may run
// wider and get one when needed.
void cDolbyPresentation::SizeColumns(bool toContents)
{
    QHeaderView* header = mpTable->horizontalHeader();
    for (int column = 0; column < mpTable->columnCount(); ++column)
        header->setSectionResizeMode(column, toContents ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    mpTable->setHorizontalScrollBarPolicy(toContents ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void cDolbyPresentation::SetEmptyRow(const QString& text)
{
    // The text alone across the table: a column of its own, no headings
    // over nothing.
    mpTable->horizontalHeader()->hide();
    mpTable->setColumnCount(1);
    SizeColumns(false);
    mpTable->setRowCount(1);
    SetCell(0, 0, text);
}

void cDolbyPresentation::FillBeds(const dlb_pwk_presentation& presentation)
{
    // An earlier SetEmptyRow may have hidden the headings, so they are shown again before every
    // fill.
    mpTable->horizontalHeader()->show();
    mpTable->setColumnCount(3);
    SizeColumns(false);
    mpTable->setHorizontalHeaderLabels({QStringLiteral("Target"), QStringLiteral("Source"), QStringLiteral("Gain")});
    const int count = BedCount(presentation);
    if (count == 0) {
        // Cuts the three columns just set down to one and hides their headings.
        SetEmptyRow(QStringLiteral("No Beds Present."));
        return;
    }
    mpTable->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const dlb_pwk_bed_entry& bed = presentation.beds[row];
        SetCell(row, 0, GetTargetNameFromSources(bed.speaker_index));
        SetCell(row, 1, TwoDecimals(bed.source));
        SetCell(row, 2, TwoDecimals(bed.gain));
    }
}

void cDolbyPresentation::FillObjects(const dlb_pwk_presentation& presentation)
{
    mpTable->horizontalHeader()->show();
    mpTable->setColumnCount(7);
    mpTable->setHorizontalHeaderLabels({QStringLiteral("Object #"), QStringLiteral("Source"), QStringLiteral("Gain"),
                                        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                        QStringLiteral("Class")});
    const int count = ObjectCount(presentation);
    if (count == 0) {
        SetEmptyRow(QStringLiteral("No Objects Present."));
        return;
    }
    // Comes after the empty case, where SetEmptyRow chooses its own sizing. Seven columns are
    // sized to their texts and may scroll sideways, unlike the three bed columns.
    SizeColumns(true);
    mpTable->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const dlb_pwk_object& object = presentation.objects[row];
        // Objects are numbered from 1 by their place in the array: objects[0] shows as 1.
        SetCell(row, 0, QString::number(row + 1));
        SetCell(row, 1, TwoDecimals(object.source));
        SetCell(row, 2, TwoDecimals(object.gain));
        SetCell(row, 3, TwoDecimals(object.x));
        SetCell(row, 4, TwoDecimals(object.y));
        SetCell(row, 5, TwoDecimals(object.z));
        SetCell(row, 6, GetClassNameFromObject(object.object_class));
    }
}
