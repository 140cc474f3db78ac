#pragma once
// The numeric keypad with which the operator types a dotted address: a
// title, the value typed so far, twelve keys ("1".."9", "255", "0", ".")
// and Backspace, Clear, Cancel and Enter. The owning page keeps it hidden,
// fills it with SetData and shows it; Enter hands the text back
// (sigNewValue), Cancel leaves without one (sigExitKeyboard); either hides
// the keypad and resets it. Enter is enabled exactly when the validator
// accepted the text after the last key. A key whose whole text would pass
// the length limit is refused, so the text never outgrows the owner's field
// (the "255" key never turns into "2" or "25"). GUI thread only.

#include "KeyboardData.h"
#include "pages/PageBase.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class cButtonStyled;

namespace touchdeck {

class cNumericKeyboard : public cPageBase
{
    Q_OBJECT

public:
    static constexpr uint8_t kMaxLength = 15;

    explicit cNumericKeyboard(QWidget* parent = nullptr);

    // Takes the record's title, validator, value and limit (a null record
    // keeps the current ones), then judges the value. Does not show.
    void SetData(const KeyboardData_s* pData);
    // Title "Name", no value, every text accepted, limit 15.
    void ResetData();
    // Enables Enter exactly when the validator accepts the shown text.
    void ValidateText();

    QString Value() const;
    QString Title() const;
    uint8_t Limit() const { return mLimit; }
    cButtonStyled* Key(const QString& text) const;
    cButtonStyled* EnterButton() const { return mpEnter; }
    cButtonStyled* FunctionButton(const QString& text) const;

signals:
    void sigNewValue(QString value);
    void sigExitKeyboard();

private slots:
    void sltTextButtonClicked(QAbstractButton* button);
    void sltBackspace();
    void sltClear();
    void sltExit();
    void sltEnter();

private:
    void BuildLayout();

    QLabel* mpTitle = nullptr;
    QLabel* mpValue = nullptr;
    QButtonGroup* mpKeys = nullptr;
    cButtonStyled* mpEnter = nullptr;
    QList<cButtonStyled*> mFunctions;
    int (*mValidator)(const char*) = nullptr;
    uint8_t mLimit = kMaxLength;
};

} // namespace touchdeck
