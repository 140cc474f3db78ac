#include "WholeRowsView.h"

#include <QRegion>

int WholeRowsHeight(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    const int height = view->viewport()->height();
    if (model == nullptr)
        return height;
    const int rows = model->rowCount(view->rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QRect cell = view->visualRect(model->index(row, 0, view->rootIndex()));
        if (cell.isEmpty() || cell.bottom() < 0)
            continue; // hidden, or scrolled out above
        if (cell.top() >= height)
            break; // below the view: nothing shown is cut
        if (cell.bottom() >= height)
            return cell.top() > 0 ? cell.top() : height;
    }
    return height;
}

void MaskToWholeRows(QAbstractItemView* view)
{
    QWidget* viewport = view->viewport();
    const int whole = WholeRowsHeight(view);
    if (whole >= viewport->height())
        viewport->clearMask();
    else
        viewport->setMask(QRegion(0, 0, viewport->width(), whole));
}
