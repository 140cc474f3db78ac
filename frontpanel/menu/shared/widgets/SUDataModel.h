#pragma once
// The table model behind the software-update package list: one row per
// package of the installer's record, column 0 the package's description,
// column 1 its version; texts centred, rows alternately "DarkOliveGreen"
// (even) and "GreenDark" (odd). The record is not owned: the page keeps it
// alive while the model shows it.

#include <QAbstractTableModel>

struct SystemUpdate_t;

class cSUDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit cSUDataModel(QObject* parent = nullptr);

    // Stores the record and resets the model; always true.
    bool SetPackages(SystemUpdate_t* pPackages);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void editCompleted(QString& text);

private:
    SystemUpdate_t* mpPackages = nullptr;
};
