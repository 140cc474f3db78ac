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

#include "KeypadBase.h"

class QLabel;

namespace touchdeck {

class cNumericKeyboard : public cKeypadBase
{
    Q_OBJECT

public:
    static constexpr uint8_t kMaxLength = 15;

    explicit cNumericKeyboard(QWidget* parent = nullptr);

    // Takes the record's title, validator, value and limit (a null record
    // keeps the current ones), then judges the value. Does not show.
    void SetData(const KeyboardData_s* pData);
    // Title "Name", no value, every text accepted, limit 15.
    void ResetData() override;

private:
    QString Shown() const override;
    void KeyPressed(const QString& key) override;
    void Backspace() override;
    void Clear() override;
    void Enter() override;

    QLabel* mpValue = nullptr;
};

} // namespace touchdeck
