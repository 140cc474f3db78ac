#pragma once
// A titled choice of two or three exclusive options (ids 1 to 3) in one
// row. buttonClicked(id) tells the operator's choice; a press on the widget
// itself (outside the buttons) emits sigSliderPressed so the page can move
// its focus there.

#include <QFrame>
#include <QString>

class QButtonGroup;
class QLabel;
class QPushButton;

class cOptionButton : public QFrame
{
    Q_OBJECT

public:
    explicit cOptionButton(QWidget* parent = nullptr);

    void SetTwoOptions(const QString& title, const QString& first, const QString& second);
    void SetThreeOptions(const QString& title, const QString& first, const QString& second,
                         const QString& third);
    void SetStyleSheets(const QString& title, const QString& b1, const QString& b2, const QString& b3);
    // Checks option id (1 to 3) without a signal; other ids do nothing.
    void SetChecked(int id);
    void SetFontSize(int pixelSize);
    void SetMinimumHeight(int height);
    // Only with three options: places the title and the buttons across the
    // widget's width (their vertical place and height stay).
    void UpdateLayout();

    int Options() const { return miOptions; }
    QLabel* Title() const { return mpTitle; }
    QPushButton* Button(int index) const { return mpButtons[index]; }

    static const char* StyleSheet();

signals:
    void buttonClicked(int id);
    void sigSliderPressed(QWidget* pWidget);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* mpTitle = nullptr;
    QPushButton* mpButtons[3] = {};
    QButtonGroup* mpGroup = nullptr;
    int miOptions = 2;
    int miFontSize = 10;
};
