#pragma once
// The list pages' common part (source, preset and favourites pages): one
// level of a name tree at a time in a grid of checkable buttons with a
// paging bar ("<-" -1, "<<-" -10, the page label +5, "->>" +10, "->" +1),
// per level (the mode, 1..3) its selected entry, page and page count, the
// level's colours, and the knob's settle timer. Subclasses own the tree and
// say which names the current level holds; indices always stay within the
// level they index (a selection or page outside it shows nothing).

#include "KnobPrefixes.h"
#include "SettleTimer.h"
#include "pages/PageBase.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QButtonGroup;
class cButtonStyled;
class cJsonPublishFpAppSettings;
class cZmqQtPublisher;

namespace touchdeck {

// Where a list page puts its grid and paging bar (page coordinates for the
// area and the bar, area coordinates for the buttons, bar coordinates for
// the paging buttons).
struct ListGridGeometry_s
{
    QRect area;
    QRect bar;
    std::vector<int> columnsX;
    std::vector<int> rowsY;
    QSize button;
    int buttonFont = 12;
    int pagingY = 0;
    int pagingHeight = 0;
    int pagingFont = 20;
    std::array<int, 5> pagingX{};
    std::array<int, 5> pagingWidth{};
};

// The colours of one mode: the area and paging bar's colour name
// (cSysColor), the paging buttons' and the grid buttons' button styles.
struct ListModeLook_s
{
    const char* area;
    const char* paging;
    const char* grid;
};

class cListPage : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kModes = 4; // modes 1..3; 0 means none
    enum PagingButton_e : int { PAGE_BACK = 0, PAGE_BACK_TEN, PAGE_LABEL, PAGE_FORWARD_TEN, PAGE_FORWARD };

    // The peer documents go out on this publisher ("TouchdeckPub.ipc"); it
    // comes before the first knob event (without it they are dropped with a
    // console line).
    void InitPublisher(cZmqQtPublisher* pPublisher);

    int Mode() const { return miMode; }
    int SelectedIndex(int mode) const { return ValidMode(mode) ? mSelected[mode] : 0; }
    int CurrentPage(int mode) const { return ValidMode(mode) ? mPage[mode] : 0; }
    int PageCount(int mode) const { return ValidMode(mode) ? mPageCount[mode] : 0; }
    int PageSize() const { return static_cast<int>(mGrid.size()); }

    cButtonStyled* GridButton(int k) const { return mGrid.at(static_cast<size_t>(k)); }
    cButtonStyled* PagingButton(PagingButton_e b) const { return mPaging.at(b); }
    QWidget* GridArea() const { return mpArea; }
    QWidget* PagingBar() const { return mpBar; }
    cSettleTimer& Settle() { return mSettle; }

    // Entries / page size, rounded up (0 for no entries).
    static int PagesFor(int entries, int pageSize);
    static bool ValidMode(int mode) { return mode > 0 && mode < kModes; }

signals:
    // The knob label, for the video page; valid during the emission.
    void sigSetSourceParamName(const char* pName);

protected:
    cListPage(QWidget* parent, const ListGridGeometry_s& geometry);

    // The names of the level the current mode shows.
    virtual QStringList CurrentNames() const = 0;
    // A grid button was touched (its number on the page, 0-based).
    virtual void NameSelected(int button) = 0;
    // After a page change: refill the grid and the bar.
    virtual void PageChanged();
    // The knob has rested.
    virtual void Settled() = 0;

    // Button k shows entry page x size + k of the current names, checked
    // when that entry is the mode's selection; buttons past the list hide.
    void FillGrid();
    // The mode's colours on the area, the bar, the grid and paging buttons.
    void ApplyLook(const ListModeLook_s& look);
    // Paging buttons hidden with a single page when hideSingle, otherwise
    // shown and enabled except at the ends; the label gets labelText.
    void UpdatePageBar(bool hideSingle, const QString& labelText);
    // Moves the mode's page by step within 0 .. count - 1; true when it moved.
    bool ChangePage(int step);
    // The selection and the page of every mode back to 0, counts to 1.
    void ResetLevels();
    void ShowGridAndBar(bool show);
    // Fills the widget's background with the named colour (cSysColor).
    static void Paint(QWidget* widget, const char* colourName);
    cJsonPublishFpAppSettings* Settings() const { return mpSettings; }
    // The settings publisher, or null with a console line naming `what`.
    cJsonPublishFpAppSettings* PeerPublisher(const char* what) const;
    // The knob label to the meter displays ("ParamSourceName") and the video
    // page (sigSetSourceParamName), in that order unless !publishFirst; then
    // the settle time starts anew.
    void ShowKnobLabel(const QString& text, bool publishFirst = true);

    int miMode = 0;
    std::array<int, kModes> mSelected{};
    std::array<int, kModes> mPage{};
    std::array<int, kModes> mPageCount{{1, 1, 1, 1}};

private:
    void BuildGrid(const ListGridGeometry_s& g);
    void BuildPagingBar(const ListGridGeometry_s& g);

    QWidget* mpArea = nullptr;
    QWidget* mpBar = nullptr;
    QButtonGroup* mpGroup = nullptr;
    std::vector<cButtonStyled*> mGrid;
    std::array<cButtonStyled*, 5> mPaging{};
    cSettleTimer mSettle;
    cJsonPublishFpAppSettings* mpSettings = nullptr;
};

} // namespace touchdeck
