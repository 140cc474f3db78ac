#pragma once
// A titled row (or column) of exclusive checkable push buttons with ids
// 0..count-1. buttonClicked(id) tells the operator's press; SetChecked
// checks a button, ClearChecked unchecks them all, neither with a signal.
// Operations on an id without a button do nothing.

#include <QFrame>

class QButtonGroup;
class QLabel;
class QPushButton;

class cOptionButtonGroup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kMaxButtons = 32;

    // count is taken within 0..kMaxButtons; vertical 1 stacks the buttons,
    // 0 (and any other value) puts them side by side.
    cOptionButtonGroup(QWidget* parent, int count, int vertical);

    void SetButtonText(const char* text, int n);
    void SetButtonSize(QSize size, int n);
    void SetChecked(int n);
    void ClearChecked();
    void SetTitle(const char* title);

    QPushButton* Button(int n) const;
    QLabel* Title() const { return mpTitle; }
    int Count() const { return miCount; }
    bool IsVertical() const { return mbVertical; }

    static const char* StyleSheet();

signals:
    void buttonClicked(int id);

private:
    QButtonGroup* mpGroup = nullptr;
    QLabel* mpTitle = nullptr;
    int miCount = 0;
    bool mbVertical = false;
};
