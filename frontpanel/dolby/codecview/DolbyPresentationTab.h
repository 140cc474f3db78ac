#pragma once
// The presentation tab of the Dolby metadata page (class cDolbyPresentation;
// the file name keeps clear of the shared presentation record's
// DolbyPresentation.h): for the selected presentation of a Dolby ED2 stream,
// a table of its beds or of its objects, chosen on a "Bed" / "Objects"
// picker. Nothing is read past the record: a selected presentation outside
// 0..15 shows nothing, and at most 16 beds or objects are listed.

#include "DolbyPresentation.h"

#include <QFrame>
#include <QString>

class QLabel;
class QTableWidget;
class TextSlider;

class cDolbyPresentation : public QFrame
{
    Q_OBJECT

public:
    explicit cDolbyPresentation(QWidget* parent = nullptr);

    // Keeps a copy of the status, clears the table and, when the status has
    // presentations, fills it for the picker's current choice. A null status
    // changes nothing.
    void SetPresentationStatus(const dlb_pwk_pa_status* status);

    // "L", "R" ... for speaker indexes 1..16, empty for 0; another index
    // prints a console line and gives an empty name.
    static QString GetTargetNameFromSources(int index);
    // "Dialog" ... "Reserved" for class indexes 0..7; another index prints
    // a console line and gives an empty name.
    static QString GetClassNameFromObject(int index);

    QTableWidget* Table() const { return mpTable; }
    TextSlider* Picker() const { return mpPicker; }

public slots:
    // 1 shows the objects, any other index the beds.
    void sltChangePresType(int index, QString text);

private:
    void FillTable(int choice);
    void FillBeds(const dlb_pwk_presentation& presentation);
    void FillObjects(const dlb_pwk_presentation& presentation);
    // The columns as wide as their texts, scrolling sideways a column at a
    // time when wider than the view (the seven of the objects are wider
    // than the screen), or sharing the view's width.
    void SizeColumns(bool toContents);
    void SetEmptyRow(const QString& text);
    void SetCell(int row, int column, const QString& text);

    QLabel* mpTitle = nullptr;
    TextSlider* mpPicker = nullptr;
    QTableWidget* mpTable = nullptr;
    dlb_pwk_pa_status mStatus{};
    bool mbHaveStatus = false;
};
