#pragma once
// An item view (a list or a table) that shows whole rows only: its viewport
// is masked below the last row it shows whole, so the row the view's bottom
// edge would cut through is not shown until a scroll brings it in whole.
// With per-item scrolling (the views' default) every scroll position then
// shows whole rows, the last one ending the list.

#include <QAbstractItemView>
#include <QScrollBar>

// The height of the rows the view shows whole from the top of its
// viewport: the viewport's height when no row is cut at its bottom, or when
// the cut row begins at the top (a row taller than the view is shown as far
// as it goes).
int WholeRowsHeight(const QAbstractItemView* view);

// Masks the view's viewport to WholeRowsHeight (no mask when nothing is cut).
void MaskToWholeRows(QAbstractItemView* view);

template <class View>
class tWholeRowsView : public View
{
public:
    explicit tWholeRowsView(QWidget* parent = nullptr)
        : View(parent)
    {
        QObject::connect(this->verticalScrollBar(), &QScrollBar::valueChanged, this,
                         [this] { MaskToWholeRows(this); });
    }

protected:
    // Every layout of the rows and every resize ends here.
    void updateGeometries() override
    {
        View::updateGeometries();
        MaskToWholeRows(this);
    }
};
