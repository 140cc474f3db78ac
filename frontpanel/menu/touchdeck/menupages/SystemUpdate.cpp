/*
 * Runs the update page as a cycle of request and answer: showing the page or pressing "Refresh"
 * asks for the packages, slotSetSUInfo keeps a bounded copy and fills the table, and a touched row
 * goes through the confirmation box to the publisher. The table and the message label share one
 * grid cell, so the slots switch between them. Installer messages arrive through
 * slotSetUpdateMessage; the start text sets mbUpgrading, which nothing here clears again and which
 * stops further package requests.
 */
#include "SystemUpdate.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "JsonPublishSysUpdate.h"
#include "SUDataModel.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"
#include "widgets/WholeRowsView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr const char* kRefreshing = "<span style=\" font-size:18pt; font-weight:600; color:#aa0000;\"><b>Refreshing.</b>"
                                    "</span> <br><br>Fetching Software Upgrade Packages.";
// Only the heading: slotSetUpdateMessage appends the escaped installer text to it.
constexpr const char* kUpgrading =
    "<span style=\" font-size:18pt; font-weight:600; color:#aa0000;\"><b>Upgrading System.</b></span> <br><br>";
constexpr const char* kConfirmSheet =
    "QMessageBox{width: 340px; background-color:#44ccff; }[informativeText=true]{background-color:red;}"
    "QLabel{font-size: 16px;} QPushButton{background-color:#DAA520; width:130px; height:40px;font-size: 18px; }";
constexpr const char* kTableSheet =
    "QScrollBar:vertical { background: black; width: 10px; } QScrollBar:horizontal { background: black; height: 10px; }"
    " QTableView { background-color: black; color: white; font-size: 14px; }";

QLabel* InfoLabel(QWidget* parent, const char* style, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so a version string that contains markup characters is shown as it came and not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

// The list as kept: at most the record's five entries, every text ending
// inside its field.
SystemUpdate_t Bounded(const SystemUpdate_t& in)
{
    SystemUpdate_t out = in;
    // A count of 9 becomes 5, so the row checks against PackageCount also keep the index inside
    // the Packages array.
    out.PackageCount = static_cast<uint8_t>(std::min<unsigned>(in.PackageCount, SystemUpdate_t::kMaxPackages));
    // The last byte of each field is overwritten whatever it held: a text that fills its field
    // loses its final character, a shorter one is unchanged.
    out.Version[sizeof(out.Version) - 1] = '\0';
    for (SUPackage_t& p : out.Packages) {
        p.PackageDesc[sizeof(p.PackageDesc) - 1] = '\0';
        p.PackageFileName[sizeof(p.PackageFileName) - 1] = '\0';
        p.PackageVersion[sizeof(p.PackageVersion) - 1] = '\0';
    }
    return out;
}

} // namespace

cSystemUpdate::cSystemUpdate(QWidget* parent)
    : cPageBase(parent)
    , mpPublisher(std::make_unique<cJsonPublishSysUpdate>())
{
    BuildLayout();
    BuildConfirmBox();
    bool ok = true;
    connect(mpBack, &cButtonMain::clicked, this, &cSystemUpdate::sltCancelExit);
    FpConnect(ok, mpRefresh, &cButtonMain::clicked, this, &cSystemUpdate::sltRefreshSU);
    FpConnect(ok, mpTable, &QTableView::clicked, this, &cSystemUpdate::sltSUTableClicked);
    if (!ok)
        FpZevError("Could not make sig/slot connect in System Options Page.");
    connect(mpConfirm, &QMessageBox::finished, this, &cSystemUpdate::sltConfirmed);
    // Before the first answer there is nothing to list, so the page starts with the "Please
    // wait..." message alone; "Refresh" appears with the first list or installer message.
    mpRefresh->hide();
    mpTable->hide();
    mpMessage->show();
}

// Defined here, where cJsonPublishSysUpdate is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
cSystemUpdate::~cSystemUpdate() = default;

void cSystemUpdate::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 5, 6, 5);
    column->setSizeConstraint(QLayout::SetNoConstraint); // the page keeps the screen's size
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* header = new QHBoxLayout();
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("System Update"));
    mpRefresh = HeaderButton(this, QStringLiteral("Refresh"));
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    header->addWidget(mpTitle);
    header->addWidget(mpRefresh);
    header->addWidget(mpBack);
    column->addLayout(header);
    for (QSpacerItem*& stretch : mpStretches) {
        column->addStretch(1);
        // The layout owns the spacer; the pointer is kept so that MessageRoom can read how much
        // height it holds.
        stretch = column->itemAt(column->count() - 1)->spacerItem();
    }
    auto* grid = new QGridLayout();
    grid->addWidget(InfoLabel(this, "Maroon", QStringLiteral("Software Version")), 0, 0);
    mpVersion = InfoLabel(this, "Gray", QStringLiteral("0.0-0"));
    grid->addWidget(mpVersion, 0, 1);
    mpModel = new cSUDataModel(this);
    mpTable = new tWholeRowsView<QTableView>(this);
    mpTable->setModel(mpModel);
    mpTable->horizontalHeader()->hide();
    mpTable->verticalHeader()->hide();
    mpTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // More packages than the table has room for scroll into it.
    mpTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mpTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mpTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mpTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mpTable->setColumnWidth(0, 160);
    // The versions take the rest of the table's width.
    mpTable->horizontalHeader()->setStretchLastSection(true);
    mpTable->setStyleSheet(QString::fromLatin1(kTableSheet));
    QFont tableFont = mpTable->font();
    tableFont.setPointSize(12);
    mpTable->setFont(tableFont);
    mpMessage = new QLabel(QStringLiteral("Please wait..."), this);
    mpMessage->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRedSm")));
    mpMessage->setAlignment(Qt::AlignCenter);
    mpMessage->setWordWrap(true);
    mpMessage->setMinimumSize(224, 144);
    QFont messageFont = mpMessage->font();
    messageFont.setPointSize(14);
    mpMessage->setFont(messageFont);
    grid->addWidget(mpTable, 1, 0, 1, 2);
    // Same cell as the table. With both shown they would overlap, so one is hidden when the other
    // is wanted.
    grid->addWidget(mpMessage, 1, 0, 1, 2);
    column->addLayout(grid);
}

void cSystemUpdate::BuildConfirmBox()
{
    mpConfirm = new QMessageBox(this);
    mpConfirm->setStyleSheet(QString::fromLatin1(kConfirmSheet));
    mpConfirm->setFixedSize(320, 240);
    mpConfirm->setWindowFlags(mpConfirm->windowFlags() | Qt::FramelessWindowHint);
    mpConfirm->setGeometry(10, 10, 320, 240);
    mpConfirm->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    mpConfirm->setDefaultButton(QMessageBox::Yes);
    mpConfirm->setTextFormat(Qt::PlainText);
    mpConfirm->setWindowModality(Qt::WindowModal);
    mpConfirm->hide();
}

void cSystemUpdate::ShowRich(const QString& html)
{
    // The order matters: the message is shown and the table hidden before the layout is activated,
    // and the sizes are read only after that. Measured earlier, the text would be fitted to the
    // previous arrangement of rows.
    mpMessage->setMargin(10);
    mpMessage->setTextFormat(Qt::RichText);
    mpMessage->show();
    mpTable->hide();
    // Fitted to the room as the page is laid out now, shown or not (a row
    // just hidden gives its height to the stretches). The page keeps the
    // screen's size, so the room changes only with the rows shown.
    layout()->activate();
    ShowFittedRich(mpMessage, html, QSize(mpMessage->width(), MessageRoom()));
}

int cSystemUpdate::MessageRoom() const
{
    // With a message 150 pixels high and stretches of 20 each the room is 190, because the
    // stretches give up their height when the message asks for more.
    int room = mpMessage->height();
    for (const QSpacerItem* stretch : mpStretches)
        room += stretch->geometry().height();
    return room;
}

void cSystemUpdate::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    sltRefreshSU();
}

void cSystemUpdate::sltRefreshSU()
{
    // Keeps a show event during an upgrade from sending a request and replacing the progress text.
    if (mbUpgrading)
        return;
    mpPublisher->PublishGetPackages();
    // Disabled until an answer comes; slotSetSUInfo or slotSetUpdateMessage enables it again.
    mpRefresh->setEnabled(false);
    ShowRich(QString::fromLatin1(kRefreshing));
}

void cSystemUpdate::slotSetSUInfo(SystemUpdate_t* pInfo)
{
    if (pInfo == nullptr)
        return;
    if (!mbUpgrading) {
        mpRefresh->show();
        mpRefresh->setEnabled(true);
    }
    // The page works on its own copy, so the row clicked later and the model do not depend on the
    // caller's record.
    mPackages = Bounded(*pInfo);
    mbHasPackages = true;
    mpVersion->setText(QString::fromStdString(FieldText(mPackages.Version)));
    if (mPackages.PackageCount != 0) {
        mpMessage->hide();
        mpTable->show();
    } else {
        mpMessage->setTextFormat(Qt::PlainText);
        mpMessage->setText(QStringLiteral("Software Update Package \n Not Available"));
    }
    (void)mpModel->SetPackages(&mPackages);
    // A package's description takes as many lines as its cell's width asks.
    mpTable->resizeRowsToContents();
}

void cSystemUpdate::sltSUTableClicked(const QModelIndex& index)
{
    // Rows count from 0, so with a PackageCount of 2 only rows 0 and 1 pass.
    if (!index.isValid() || !mbHasPackages || index.row() >= mPackages.PackageCount)
        return;
    // Remembered for sltConfirmed, because open() returns at once and the answer arrives later
    // through the box's finished signal.
    miChosenRow = index.row();
    const SUPackage_t& package = mPackages.Packages[miChosenRow];
    mpConfirm->setIcon(QMessageBox::Question);
    mpConfirm->setText(QStringLiteral("Are you sure."));
    mpConfirm->setInformativeText(QStringLiteral("Do you want to Update your System to ") +
                                  QString::fromStdString(FieldText(package.PackageVersion)) + QStringLiteral(" ? "));
    mpConfirm->open();
    mpConfirm->raise();
}

void cSystemUpdate::sltConfirmed(int result)
{
    // The choice is taken and reset first, so that a "No" or a closed box leaves no row behind for
    // a later answer. The range is checked again here because the list can have been replaced
    // while the box was open.
    const int row = miChosenRow;
    miChosenRow = -1;
    if (result != QMessageBox::Yes || row < 0 || row >= mPackages.PackageCount)
        return;
    mpPublisher->PublishApplyPackage(QString::fromStdString(FieldText(mPackages.Packages[row].PackageFileName)));
    mpConfirm->hide();
    // Stays hidden after the request until the next list or installer message arrives.
    mpRefresh->hide();
}

void cSystemUpdate::slotSetUpdateMessage(const char* pMessage)
{
    if (pMessage == nullptr)
        return;
    const QString text = QString::fromUtf8(pMessage);
    emit sigProbeNote(QStringLiteral("cSystemUpdate::slotSetUpdateMessage ") + text);
    if (!mbUpgrading) {
        mpRefresh->show();
        mpRefresh->setEnabled(true);
    }
    // The whole text has to match: a longer message that merely begins with these words does not
    // lock the page.
    if (text == QLatin1String(kStartText)) {
        mbUpgrading = true;
        // Only the version row and the message stay: the page cannot be
        // left.
        mpTitle->hide();
        mpBack->hide();
        mpRefresh->hide();
    }
    // Fitted last, to the room the rows left shown give it.
    ShowRich(QString::fromLatin1(kUpgrading) + text.toHtmlEscaped());
}

void cSystemUpdate::sltCancelExit()
{
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

} // namespace touchdeck
