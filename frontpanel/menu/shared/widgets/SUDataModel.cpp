/*
 * Presents an update record to a table view without copying it: rowCount and data read the record
 * through the stored pointer at each call. A change inside the record is therefore not announced
 * to the view; calling SetPackages again, even with the same pointer, makes it read everything
 * anew.
 */
#include "SUDataModel.h"

#include "FieldText.h"
#include "JsonParseSystemUpdate.h"
#include "style/SystemColor.h"

#include <QBrush>
#include <QString>

#include <algorithm>

cSUDataModel::cSUDataModel(QObject* parent) : QAbstractTableModel(parent) {}

bool cSUDataModel::SetPackages(SystemUpdate_t* pPackages)
{
    beginResetModel();
    mpPackages = pPackages;
    endResetModel();
    return true;
}

int cSUDataModel::rowCount(const QModelIndex&) const
{
    if (mpPackages == nullptr)
        return 0;
    // The cap keeps row numbers inside the Packages array when the record's count is larger.
    return std::min<int>(mpPackages->PackageCount, SystemUpdate_t::kMaxPackages);
}

int cSUDataModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant cSUDataModel::data(const QModelIndex& index, int role) const
{
    // With no record rowCount is 0, so this test also keeps the null pointer from being followed
    // below.
    if (!index.isValid() || index.row() >= rowCount() || index.column() > 1)
        return QVariant();
    const SUPackage_t& package = mpPackages->Packages[index.row()];
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QBrush(cSysColor::GetColor(index.row() % 2 == 1 ? QStringLiteral("GreenDark")
                                                               : QStringLiteral("DarkOliveGreen")));
    case Qt::DisplayRole:
        // fromUtf8 copies the text before the temporary behind c_str() ends with the statement.
        return QString::fromUtf8(index.column() == 0 ? FieldText(package.PackageDesc).c_str()
                                                     : FieldText(package.PackageVersion).c_str());
    default:
        return QVariant();
    }
}

Qt::ItemFlags cSUDataModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}
