#pragma once
// The list of metadata text lines both Dolby programs show: one line per
// row, centred, on alternating backgrounds ("DarkOliveGreen" for even rows,
// "GreenDark" for odd ones). Lines are shown as plain text.

#include <QAbstractListModel>
#include <QList>
#include <QString>

class cDolbyMessageDataModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit cDolbyMessageDataModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display (0): the line; text alignment (7): centred horizontally (4);
    // background (8): the row's brush. Any other role, or an index that is
    // not valid for this model, gives an empty value.
    QVariant data(const QModelIndex& index, int role) const override;

    // The line of a row; an empty text outside the list.
    QString DataAt(int row) const;
    // Replaces every line; views reload.
    using QAbstractListModel::setData;
    void setData(const QList<QString>& lines);
    void clearAll();

signals:
    // Declared for the pages that connect it; never emitted.
    void editCompleted(QString& text);

private:
    QList<QString> mLines;
};
