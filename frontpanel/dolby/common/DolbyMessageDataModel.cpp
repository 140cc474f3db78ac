/*
 * Serves a list of strings to Qt views as a flat model. The content changes only as a whole,
 * between beginResetModel and endResetModel, so that views drop their old indexes and ask for rows
 * and data again.
 */
#include "DolbyMessageDataModel.h"

#include "style/SystemColor.h"

#include <QBrush>

cDolbyMessageDataModel::cDolbyMessageDataModel(QObject* parent) : QAbstractListModel(parent) {}

int cDolbyMessageDataModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the rows, and rows of a flat list have no children.
    return parent.isValid() ? 0 : mLines.size();
}

QVariant cDolbyMessageDataModel::data(const QModelIndex& index, int role) const
{
    // The row is compared with the current size, since an index kept from before a reset may lie
    // past the end of a shorter list.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= mLines.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return mLines.at(index.row());
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignHCenter);
    case Qt::BackgroundRole:
        return QBrush(cSysColor::GetColor(index.row() % 2 != 0 ? "GreenDark" : "DarkOliveGreen"));
    default:
        return QVariant();
    }
}

QString cDolbyMessageDataModel::DataAt(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines.at(row) : QString();
}

void cDolbyMessageDataModel::setData(const QList<QString>& lines)
{
    beginResetModel();
    mLines = lines;
    endResetModel();
}

void cDolbyMessageDataModel::clearAll()
{
    beginResetModel();
    mLines.clear();
    endResetModel();
}
