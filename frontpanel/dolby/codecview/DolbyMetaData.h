#pragma once
// The metadata tab of the Dolby metadata page: a framed list of metadata
// lines, each the item's name and its value on the next line. It
// starts with a fixed sample list, in a fixed order, since this program
// receives no metadata of its own.

#include "DolbyMetaDataRecord.h"

#include <QFrame>
#include <QList>
#include <QString>

class QListView;
class cDolbyMessageDataModel;

class cDolbyMetaData : public QFrame
{
    Q_OBJECT

public:
    explicit cDolbyMetaData(QWidget* parent = nullptr);

    // The 38 sample lines the tab starts with.
    static QList<QString> SampleLines();
    // One line: "<name> \n <value>".
    static QString Line(const QString& name, const QString& value);

    void SetLines(const QList<QString>& lines);
    // +1 scrolls up one line, -1 down one line.
    void ScrollBy(int step);
    void SetRecord(const DolbyMetaData_s& record) { mRecord = record; }

    QListView* View() const { return mpView; }
    cDolbyMessageDataModel* Model() const { return mpModel; }

private:
    QListView* mpView = nullptr;
    cDolbyMessageDataModel* mpModel = nullptr;
    DolbyMetaData_s mRecord{};
};
