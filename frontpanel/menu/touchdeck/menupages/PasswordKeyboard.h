#pragma once
// The passcode keypad: the numeric keypad's frame with ten digit keys and a
// masked entry field of at most four characters. Enter hands the text back
// (sigNewValue) and leaves the keypad up; a key press that leaves the text
// at the limit hands it back too (sigNewValueEntered), also when the key
// added nothing; Cancel hides and resets (sigExitKeyboard). SetError turns
// the field red, Clear or a Backspace to empty turns it yellow again.
// The field never takes the focus, so its text is always shown masked; no
// entry is ever printed or logged. GUI thread only.

#include "KeypadBase.h"

class QLineEdit;

namespace touchdeck {

class cPasswordKeyboard : public cKeypadBase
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
    void ResetData() override;
    void SetError(bool bError);
    // The panel's look and the black background again (owners' show events).
    void ShowPanel();

    QLineEdit* ValueField() const { return mpValue; }

signals:
    void sigNewValueEntered(QString value);

private:
    QString Shown() const override;
    void KeyPressed(const QString& key) override;
    void Backspace() override;
    void Clear() override;
    void Enter() override;

    QWidget* mpPanel = nullptr;
    QLineEdit* mpValue = nullptr;
};

} // namespace touchdeck
