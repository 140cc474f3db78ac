#include "WholeRowsView.h"

#include <QRegion>

#include <utility>

namespace {

// The extent [first, last] of the cells along one direction that lie whole
// within [0, size), given each cell's extent in order; [0, size - 1] when
// none is cut, or when the only cell shown is larger than the viewport.
template <class Extents>
std::pair<int, int> WholeSpan(int count, int size, Extents extent)
{
    int first = size;
    int last = -1;
    bool cut = false;
    for (int i = 0; i < count; ++i) {
        const std::pair<int, int> e = extent(i);
        if (e.second < e.first || e.second < 0 || e.first >= size)
            continue; // hidden, or out of sight
        if (e.first < 0 || e.second >= size) {
            cut = true;
            continue;
        }
        first = std::min(first, e.first);
        last = std::max(last, e.second);
    }
    if (!cut || last < first)
        return {0, size - 1};
    return {first, last};
}

} // namespace

QRect WholeCellsRect(const QAbstractItemView* view)
{
    const QRect all = view->viewport()->rect();
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return all;
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    if (rows == 0 || columns == 0)
        return all;
    const auto rowSpan = WholeSpan(rows, all.height(), [&](int row) {
        const QRect cell = view->visualRect(model->index(row, 0, root));
        return std::make_pair(cell.top(), cell.bottom());
    });
    const auto columnSpan = WholeSpan(columns, all.width(), [&](int column) {
        const QRect cell = view->visualRect(model->index(0, column, root));
        return std::make_pair(cell.left(), cell.right());
    });
    return QRect(QPoint(columnSpan.first, rowSpan.first), QPoint(columnSpan.second, rowSpan.second));
}

namespace {

void MaskTo(QWidget* viewport, const QRect& shown)
{
    if (shown == viewport->rect())
        viewport->clearMask();
    else
        viewport->setMask(QRegion(shown));
}

} // namespace

void MaskToWholeCells(QAbstractItemView* view)
{
    QWidget* viewport = view->viewport();
    const QRect whole = WholeCellsRect(view);
    MaskTo(viewport, whole);
    // A table's headers scroll with its cells: a section whose cells are
    // masked would otherwise show its title cut by the view's edge.
    auto* table = qobject_cast<QTableView*>(view);
    if (table == nullptr)
        return;
    QWidget* across = table->horizontalHeader()->viewport();
    MaskTo(across, QRect(whole.left(), 0, whole.width(), across->height()) & across->rect());
    QWidget* down = table->verticalHeader()->viewport();
    MaskTo(down, QRect(0, whole.top(), down->width(), whole.height()) & down->rect());
}
