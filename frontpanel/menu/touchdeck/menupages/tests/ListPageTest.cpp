// The list pages' common part: page counts, paging over a long list, the
// grid's fill and check marks, and the knob's settle timer.

#include "menupages/ListPage.h"

#include "QtWait.h"
#include "widgets/ButtonStyled.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using touchdeck::cListPage;

// A list of `count` names "E0", "E1", ... in one level, 12 buttons a page.
class cTestList : public cListPage
{
public:
    explicit cTestList(int count)
        : cListPage(nullptr, Geometry())
        , miCount(count)
    {
        // Index 2 is the only level this list uses. mPageCount, mSelected, CurrentPage and
        // PageCount are all addressed with it, so a different miMode would need each of those
        // changed too.
        miMode = 2;
        mPageCount[2] = PagesFor(count, PageSize());
        FillGrid();
    }

    // Returns the whole list, not one page. The base picks the page's part, so button k on page 2
    // shows entry 24 + k.
    QStringList CurrentNames() const override
    {
        QStringList names;
        for (int i = 0; i < miCount; ++i)
            names << QStringLiteral("E%1").arg(i);
        return names;
    }
    // The argument is the button's place on the page, not the entry's place in the list. Touching
    // entry 12 on page 1 records 0.
    void NameSelected(int button) override { mTouched.push_back(button); }
    void Settled() override { ++miSettled; }
    // The new page number is already in force when this runs. Without the refill the buttons would
    // keep the old page's names and check marks. Pages count from 0, so the label adds 1: page 2
    // of 3 reads "3 of 3".
    void PageChanged() override
    {
        FillGrid();
        UpdatePageBar(false, QStringLiteral("%1 of %2").arg(CurrentPage(2) + 1).arg(PageCount(2)));
    }
    // Takes an index into the whole list. The refill is what moves the check mark on the page in
    // view.
    void Select(int i) { mSelected[2] = i; FillGrid(); }

    // Three columns by four rows give the 12 buttons on which the page numbers in the tests rest.
    // Columns step by 98 + 5 and rows by 30 + 5, so the last button ends at x 312 and y 140.
    static touchdeck::ListGridGeometry_s Geometry()
    {
        touchdeck::ListGridGeometry_s g;
        g.area = QRect(0, 40, 320, 150);
        g.bar = QRect(0, 200, 320, 40);
        g.columnsX = {8, 111, 214};
        g.rowsY = {5, 40, 75, 110};
        g.button = QSize(98, 30);
        g.pagingY = 3;
        g.pagingHeight = 35;
        g.pagingX = {5, 60, 115, 210, 265};
        g.pagingWidth = {50, 50, 90, 50, 50};
        return g;
    }

    int miCount;
    std::vector<int> mTouched;
    int miSettled = 0;
};

TEST(ListPage, PageCountIsEntriesOverPageSizeRoundedUp)
{
    // No entries means no pages, not one blank page, and a page size of 0 gives 0 instead of a
    // division by zero.
    const struct { int entries, size, pages; } rows[] = {
        {0, 12, 0}, {1, 12, 1}, {12, 12, 1}, {13, 12, 2}, {25, 12, 3}, {10, 9, 2}, {9, 9, 1}, {17, 8, 3}, {5, 0, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cListPage::PagesFor(r.entries, r.size), r.pages) << r.entries << " / " << r.size;
}

TEST(ListPage, PagingButtonsMoveWithinTheListAndTheGridShowsThatPage)
{
    cTestList list(30); // pages of 12: 0..11, 12..23, 24..29
    ASSERT_EQ(list.PageCount(2), 3);
    // Each step starts from the page the one before it left, so the order matters: 0, 2, 2, 1, 0,
    // 2.
    const struct { cListPage::PagingButton_e button; int page; } steps[] = {
        {cListPage::PAGE_FORWARD_TEN, 2}, // +10 stops at the last page
        {cListPage::PAGE_FORWARD, 2},     // disabled at the end: nothing
        {cListPage::PAGE_BACK, 1},
        {cListPage::PAGE_BACK_TEN, 0},    // -10 stops at the first
        {cListPage::PAGE_LABEL, 2},       // the label moves five forward
    };
    for (const auto& s : steps) {
        list.PagingButton(s.button)->click();
        EXPECT_EQ(list.CurrentPage(2), s.page) << "button " << s.button;
    }
    // Page 2 starts at entry 24 of 30, which leaves six names for twelve buttons. The list itself
    // is never shown, so isVisible() would be false throughout; isVisibleTo() asks only about the
    // button's own state.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(list.GridButton(k)->isVisibleTo(&list), k < 6) << k;
        if (k < 6) {
            EXPECT_EQ(list.GridButton(k)->text(), QStringLiteral("E%1").arg(24 + k));
        }
    }
    EXPECT_FALSE(list.PagingButton(cListPage::PAGE_FORWARD)->isEnabled());
    EXPECT_FALSE(list.PagingButton(cListPage::PAGE_LABEL)->isEnabled());
    EXPECT_TRUE(list.PagingButton(cListPage::PAGE_BACK)->isEnabled());
    EXPECT_EQ(list.PagingButton(cListPage::PAGE_LABEL)->text(), QStringLiteral("3 of 3"));
}

TEST(ListPage, AnEmptyListStaysOnPageZeroWithEveryButtonHidden)
{
    // With no pages, a last page worked out as count minus one would be -1. The clicks check that
    // none of them moves there.
    cTestList list(0);
    EXPECT_EQ(list.PageCount(2), 0);
    for (auto b : {cListPage::PAGE_FORWARD, cListPage::PAGE_BACK, cListPage::PAGE_FORWARD_TEN, cListPage::PAGE_LABEL})
        list.PagingButton(b)->click();
    EXPECT_EQ(list.CurrentPage(2), 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(list.GridButton(k)->isVisibleTo(&list)) << k;
}

TEST(ListPage, OnlyTheSelectedEntryIsCheckedAndATouchNamesItsButton)
{
    cTestList list(14);
    // Entry 13 is button 13 - 12 = 1 of page 1, so page 0 must show no check mark.
    list.Select(13); // on page 1
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(list.GridButton(k)->isChecked()) << k;
    list.PagingButton(cListPage::PAGE_FORWARD)->click();
    EXPECT_TRUE(list.GridButton(1)->isChecked());
    EXPECT_FALSE(list.GridButton(0)->isChecked());
    list.GridButton(0)->click();
    EXPECT_EQ(list.mTouched, std::vector<int>{0});
    EXPECT_FALSE(list.GridButton(2)->isVisibleTo(&list)); // past the list's end
}

TEST(ListPage, SettleTimerActsOnceSevenHundredMillisecondsAfterTheLastStart)
{
    cTestList list(3);
    touchdeck::cSettleTimer& settle = list.Settle();
    EXPECT_EQ(settle.IntervalMs(), 700);
    EXPECT_FALSE(settle.IsActive());
    // Expiry without a preceding Start must not reach Settled().
    settle.ExpireNow(); // not running: nothing
    EXPECT_EQ(list.miSettled, 0);
    // The second Start replaces the first, so one expiry follows, not two.
    settle.Start();
    settle.Start();
    EXPECT_TRUE(settle.IsActive());
    settle.ExpireNow();
    EXPECT_EQ(list.miSettled, 1);
    EXPECT_FALSE(settle.IsActive());
    settle.Start();
    settle.Stop(); // a dropped settle never acts
    settle.ExpireNow();
    EXPECT_EQ(list.miSettled, 1);
}

TEST(ListPage, SettleTimerRunsOnTheEventLoop)
{
    cTestList list(3);
    list.Settle().Start();
    // ExpireNow() is not used here, so the expiry has to come from the timer itself. The 5000 ms
    // limit leaves ample room over the 700 ms interval.
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return list.miSettled == 1; }, 5000ms));
    EXPECT_FALSE(list.Settle().IsActive());
}

} // namespace
