/*
 * Builds a fixed grid of checkable buttons and a five-button paging bar once, then reuses them for
 * whichever level miMode selects. A paging click goes through ChangePage, and only a real move
 * reaches PageChanged, which refills the grid. A grid click is handed to the subclass as a button
 * number, and the end of the settle time as Settled. Selection, page and page count live in arrays
 * indexed by mode, which FillGrid, UpdatePageBar and ChangePage read, so a subclass must have them
 * right before it calls these.
 */
#include "ListPage.h"

#include "JsonPublishFpAppSettings.h"
#include "MqNames.h"
#include "FpConsole.h"

#include "style/ButtonStyle.h"
#include "style/SystemColor.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextFit.h"

#include <QButtonGroup>
#include <QPalette>

#include <algorithm>

namespace touchdeck {

namespace {

// Steps and texts are parallel to PagingButton_e, so the three orders must change together.
constexpr std::array<int, 5> kPagingSteps{-1, -10, 5, 10, 1};
constexpr std::array<const char*, 5> kPagingTexts{"<-", "<<-", "0 of 0", "->>", "->"};

} // namespace

void cListPage::Paint(QWidget* widget, const char* colourName)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, cSysColor::GetColor(QString::fromLatin1(colourName)));
    widget->setPalette(palette);
    // Without this a child widget leaves its background unpainted and the palette colour would not
    // show.
    widget->setAutoFillBackground(true);
}

cListPage::cListPage(QWidget* parent, const ListGridGeometry_s& geometry)
    : cPageBase(parent)
{
    BuildGrid(geometry);
    BuildPagingBar(geometry);
    connect(&mSettle, &cSettleTimer::sigSettled, this, [this] { Settled(); });
}

void cListPage::BuildGrid(const ListGridGeometry_s& g)
{
    mpArea = new QWidget(this);
    mpArea->setGeometry(g.area);
    Paint(mpArea, "Black");
    mpGroup = new QButtonGroup(this);
    // Not exclusive, so that FillGrid can uncheck every button; an exclusive group would hold on
    // to its checked one.
    mpGroup->setExclusive(false);
    int id = 0;
    // Ids run row by row, so an id is also the button's index in mGrid and its offset on the page:
    // with three columns, the second button of the second row gets id 4.
    for (int y : g.rowsY) {
        for (int x : g.columnsX) {
            auto* button = new cButtonStyled(mpArea);
            button->setGeometry(QRect(QPoint(x, y), g.button));
            button->AdjustFontSize(g.buttonFont);
            button->setCheckable(true);
            button->setText(QStringLiteral("Zuli"));
            button->hide();
            mpGroup->addButton(button, id++);
            mGrid.push_back(button);
        }
    }
    connect(mpGroup, &QButtonGroup::idClicked, this, [this](int b) { NameSelected(b); });
}

void cListPage::BuildPagingBar(const ListGridGeometry_s& g)
{
    mpBar = new QWidget(this);
    mpBar->setGeometry(g.bar);
    Paint(mpBar, "Black");
    for (size_t i = 0; i < mPaging.size(); ++i) {
        auto* button = new cButtonStyled(mpBar);
        button->setGeometry(g.pagingX[i], g.pagingY, g.pagingWidth[i], g.pagingHeight);
        button->AdjustFontSize(g.pagingFont);
        button->setText(QString::fromLatin1(kPagingTexts[i]));
        // Captured by value, because the click handler runs long after the loop variable is gone.
        const int step = kPagingSteps[i];
        connect(button, &cButtonStyled::clicked, this, [this, step] {
            if (ChangePage(step))
                PageChanged();
        });
        mPaging[i] = button;
    }
}

void cListPage::InitPublisher(cZmqQtPublisher* pPublisher)
{
    // Created once and owned by the page; a later call only exchanges the publisher behind it.
    if (mpSettings == nullptr)
        mpSettings = new cJsonPublishFpAppSettings(this);
    mpSettings->pPub = pPublisher;
}

cJsonPublishFpAppSettings* cListPage::PeerPublisher(const char* what) const
{
    if (mpSettings != nullptr && mpSettings->pPub != nullptr)
        return mpSettings;
    FpZevError(" %s - %s - the peer publisher has not been set.\n", metaObject()->className(), what);
    return nullptr;
}

void cListPage::ShowKnobLabel(const QString& text, bool publishFirst)
{
    // Holds the bytes that both the publisher and the signal are given as a bare pointer. They are
    // gone when this method returns, so a receiver must copy them and must not be connected
    // queued.
    const QByteArray latin = text.toLatin1();
    cJsonPublishFpAppSettings* settings = PeerPublisher(mqnames::kTopicParamSourceName);
    if (publishFirst && settings != nullptr)
        settings->PublishSetSourceName(latin.constData());
    emit sigSetSourceParamName(latin.constData());
    if (!publishFirst && settings != nullptr)
        settings->PublishSetSourceName(latin.constData());
    mSettle.Start();
}

int cListPage::PagesFor(int entries, int pageSize)
{
    if (entries <= 0 || pageSize <= 0)
        return 0;
    // Rounds up in integers: 13 entries at 6 a page give (13 + 5) / 6 = 3 pages. The check above
    // keeps a zero page size out of the division.
    return (entries + pageSize - 1) / pageSize;
}

void cListPage::PageChanged()
{
    FillGrid();
}

void cListPage::FillGrid()
{
    const QStringList names = CurrentNames();
    const int page = CurrentPage(miMode);
    const int selected = SelectedIndex(miMode);
    for (int k = 0; k < PageSize(); ++k) {
        // On page 2 with 6 buttons, button 3 shows entry 15.
        const int i = page * PageSize() + k;
        cButtonStyled* button = mGrid[static_cast<size_t>(k)];
        if (i >= 0 && i < names.size()) {
            ShowFitted(button, names.at(i));
            // Set on each refill, because a click has already toggled the checkable button by
            // itself.
            button->setChecked(i == selected);
            button->show();
        } else {
            button->setChecked(false);
            button->hide();
        }
    }
}

void cListPage::ApplyLook(const ListModeLook_s& look)
{
    Paint(mpArea, look.area);
    Paint(mpBar, look.area);
    const QString grid = cButtonStyle::Get(QString::fromLatin1(look.grid));
    for (cButtonStyled* button : mGrid)
        button->setStyleSheet(grid);
    const QString paging = cButtonStyle::Get(QString::fromLatin1(look.paging));
    for (cButtonStyled* button : mPaging)
        button->setStyleSheet(paging);
}

void cListPage::UpdatePageBar(bool hideSingle, const QString& labelText)
{
    const int count = PageCount(miMode);
    const int page = CurrentPage(miMode);
    // Only a count of exactly 1 hides the bar. With a count of 0 it stays visible, but first and
    // last are both true, so all five buttons are disabled.
    const bool show = !(hideSingle && count == 1);
    const bool last = page >= count - 1;
    const bool first = page <= 0;
    for (cButtonStyled* button : mPaging)
        button->setVisible(show);
    mPaging[PAGE_FORWARD]->setEnabled(!last);
    mPaging[PAGE_FORWARD_TEN]->setEnabled(!last);
    mPaging[PAGE_LABEL]->setEnabled(!last);
    mPaging[PAGE_BACK]->setEnabled(!first);
    mPaging[PAGE_BACK_TEN]->setEnabled(!first);
    mPaging[PAGE_LABEL]->setText(labelText);
}

bool cListPage::ChangePage(int step)
{
    if (!ValidMode(miMode))
        return false;
    // An empty level has no page to move to: the page stays 0.
    const int last = std::max(0, mPageCount[miMode] - 1);
    // A long step stops at the end instead of being refused: from page 3 of 8, +10 gives page 7
    // and -10 gives page 0.
    const int page = std::min(std::max(0, mPage[miMode] + step), last);
    if (page == mPage[miMode])
        return false;
    mPage[miMode] = page;
    return true;
}

void cListPage::ResetLevels()
{
    mSelected.fill(0);
    mPage.fill(0);
    mPageCount.fill(1);
}

void cListPage::ShowGridAndBar(bool show)
{
    mpArea->setVisible(show);
    mpBar->setVisible(show);
    // Buttons hidden one by one stay hidden when the area is shown again, so old entries do not
    // reappear before the next FillGrid.
    if (!show)
        for (cButtonStyled* button : mGrid)
            button->hide();
}

} // namespace touchdeck
