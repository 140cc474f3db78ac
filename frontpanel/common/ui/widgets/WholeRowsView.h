#pragma once
// An item view (a list or a table) that shows whole rows and whole columns
// only: its viewport is masked to the rows and columns it shows whole, so a
// row or column that the view's edge would cut through is not shown until
// a scroll brings it in whole. With per-item scrolling (the views' default)
// every scroll position then shows whole rows and columns, the last ones
// ending the view.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <type_traits>

// The part of the viewport that the rows and columns the view shows whole
// take, in viewport coordinates: the whole viewport when nothing is cut.
// Along each direction, a row or column larger than the viewport is shown
// as far as it goes.
QRect WholeCellsRect(const QAbstractItemView* view);

// Masks the view's viewport to WholeCellsRect (no mask when nothing is cut),
// and a table's headers to the same columns and rows.
void MaskToWholeCells(QAbstractItemView* view);

template <class View>
class tWholeRowsView : public View
{
public:
    explicit tWholeRowsView(QWidget* parent = nullptr)
        : View(parent)
    {
        for (QScrollBar* bar : {this->verticalScrollBar(), this->horizontalScrollBar()})
            QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { MaskToWholeCells(this); });
        // A table's sections are sized after its rows are laid out.
        if constexpr (std::is_base_of_v<QTableView, View>)
            for (QHeaderView* header : {this->horizontalHeader(), this->verticalHeader()})
                QObject::connect(header, &QHeaderView::sectionResized, this, [this] { MaskToWholeCells(this); });
    }

protected:
    // Every layout of the rows and every resize ends here.
    void updateGeometries() override
    {
        View::updateGeometries();
        MaskToWholeCells(this);
    }
};
