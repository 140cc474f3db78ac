#pragma once
// A value picker: a text between "<" and ">" buttons (optionally also "<<"
// and ">>", which move by a step) that steps through a list of texts keyed
// 0..n-1. Every arrow press emits sigButtonClicked with the new index and the
// text shown. Texts are shown as plain text, fitted to the label (and the
// arrows to their buttons) by the panels' rule (TextFit.h); Text() and the
// signal give the whole text.

#include <QColor>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class TextSlider : public QWidget
{
    Q_OBJECT

public:
    TextSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
               QWidget* parent = nullptr);

    // Adds "<<" and ">>" (moving by step) and lays the row out again.
    void AddExtraScrollBtns(int step);
    // Takes the items and shows item 0; returns 0, or -1 for no items (the
    // label is left as it was). The index becomes 0 either way.
    int SetData(const QMap<int, QString>& items);
    // Shows the item of that index; returns 0, or -1 for an index outside
    // 0..n-1 (nothing changes). Emits nothing.
    int SetIndexValue(int index);
    int GetIndexValue() const { return miIndex; }

    void SetSliderTextFontSize(int points);
    void SetStyleSheetLabel(const QString& sheet);
    void SetStyleSheetArrows(const QString& sheet);
    void SetStyleSheetExtraArrows(const QString& sheet);

    QString Text() const;

signals:
    void sigButtonClicked(int iIndex, QString strText);

public slots:
    void sltLeftBtnClicked();
    void sltRightBtnClicked();
    void sltLeftExtraBtnClicked();
    void sltRightExtraBtnClicked();

protected:
    // The label follows the slider's enabled state and shows the button style
    // "LightGrayBlack" while disabled, the saved label sheet otherwise.
    void changeEvent(QEvent* event) override;

private:
    QPushButton* MakeArrow(const char* text);
    void ShowIndex(int index);
    // The text and the arrows fitted again (after a change of size, font or
    // style).
    void Refit();
    void ShowAndEmit();

    int miIndex = 0;
    int miStep = 1;
    QSize mSize;
    QString mLabelSheet;
    QString msText = QStringLiteral("Undefined");
    QLabel* mpLabel = nullptr;
    QPushButton* mpLeft = nullptr;
    QPushButton* mpRight = nullptr;
    QPushButton* mpLeftExtra = nullptr;
    QPushButton* mpRightExtra = nullptr;
    QMap<int, QString> mItems;
};
