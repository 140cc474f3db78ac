#pragma once
// The passcode gate (page PAGE_PASSCODE): the main window shows it instead
// of a locked page; its keypad comes up with the page. An entry (Enter, or
// the fourth digit) equal to the stored passcode - exact text comparison -
// emits sigPasswordAccepted(false) and the window shows the page it
// remembered; any other entry turns the field red. Attempts are not
// counted. The stored passcode is the unit's gate setting
// (cPasscodeDefaults) until menu information brings one (sltSetPasscode).
// No passcode or entry is ever shown in the clear, printed or logged.
// GUI thread only.

#include "pages/PageBase.h"

#include <QString>

class cButtonStyled;
class cLabelMenu;

namespace touchdeck {

class cPasswordKeyboard;

class cPagePasscode : public cPageBase
{
    Q_OBJECT

public:
    static constexpr const char* kPrompt = "Passcode required to enter page.\n\n Click to Enter \nthe passcode.";

    explicit cPagePasscode(QWidget* parent = nullptr);

    // One entry: true (and sigPasswordAccepted(false)) when it equals the
    // stored passcode; otherwise the keypad shows its error.
    [[nodiscard]] bool Submit(const QString& entry);

    cPasswordKeyboard* Keypad() const { return mpKeypad; }
    cButtonStyled* PromptButton() const { return mpPrompt; }
    cButtonStyled* CancelButton() const { return mpCancel; }

signals:
    void sigPasswordAccepted(bool bRequired);
    // What the page was asked (never a passcode), for the program's test
    // probe (off by default).
    void sigProbeNote(const QString& note);

public slots:
    void sltForceCancelExit() override;
    void sltSetPasscode(QString passcode);
    void sltCancelExit();
    void sltShowPasscodeKeyBoard();
    void sltReceiveValue(QString value);
    void sltExitKeyboard();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenKeypad();

    QString msPasscode;
    cLabelMenu* mpTitle = nullptr;
    cButtonStyled* mpCancel = nullptr;
    cButtonStyled* mpPrompt = nullptr;
    cPasswordKeyboard* mpKeypad = nullptr;
};

} // namespace touchdeck
