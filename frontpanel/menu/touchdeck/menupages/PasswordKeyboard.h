#pragma once
// The passcode keypad: the numeric keypad's frame with ten digit keys and a
// masked entry field of at most four characters. Enter hands the text back
// (sigNewValue) and leaves the keypad up; a key press that leaves the text
// at the limit hands it back too (sigNewValueEntered), also when the key
// added nothing; Cancel hides and resets (sigExitKeyboard). SetError turns
// the field red, Clear or a Backspace to empty turns it yellow again.
// The field never takes the focus, so its text is always shown masked; no
// entry is ever printed or logged. GUI thread only.

#include "KeyboardData.h"
#include "pages/PageBase.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class cButtonStyled;

namespace touchdeck {

class cPasswordKeyboard : public cPageBase
{
    Q_OBJECT

public:
    static constexpr uint8_t kMaxLength = 4;
    static constexpr const char* kYellowSheet =
        "color: black;background-color: yellow;selection-color: yellow;selection-background-color: blue;";
    static constexpr const char* kRedSheet =
        "color: black;background-color: red;selection-color: red;selection-background-color: blue;";

    explicit cPasswordKeyboard(QWidget* parent = nullptr);

    // Takes the record's title, validator, value and limit (at most 4; a
    // null record keeps the current ones), then judges the value.
    void SetData(const KeyboardData_s* pData);
    // Title "Name", no value, every text accepted, limit 4, yellow field.
    void ResetData();
    void ValidateText();
    void SetError(bool bError);
    // The panel's look and the black background again (owners' show events).
    void ShowPanel();

    QString Value() const;
    QString Title() const;
    uint8_t Limit() const { return mLimit; }
    QLineEdit* ValueField() const { return mpValue; }
    cButtonStyled* Key(const QString& text) const;
    cButtonStyled* EnterButton() const { return mpEnter; }
    cButtonStyled* FunctionButton(const QString& text) const;

signals:
    void sigNewValue(QString value);
    void sigNewValueEntered(QString value);
    void sigExitKeyboard();

private slots:
    void sltTextButtonClicked(QAbstractButton* button);
    void sltClear();
    void sltEnter();
    void sltBackspace();
    void sltExit();

private:
    void BuildLayout();

    QWidget* mpPanel = nullptr;
    QLabel* mpTitle = nullptr;
    QLineEdit* mpValue = nullptr;
    QButtonGroup* mpKeys = nullptr;
    cButtonStyled* mpEnter = nullptr;
    QList<cButtonStyled*> mFunctions;
    int (*mValidator)(const char*) = nullptr;
    uint8_t mLimit = kMaxLength;
};

} // namespace touchdeck
