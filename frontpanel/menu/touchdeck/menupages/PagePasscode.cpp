/*
 * Asks for a passcode before another page is shown. Showing the page opens the keypad, whose value
 * signals lead through sltReceiveValue to Submit; a match emits sigPasswordAccepted, and a
 * mismatch keeps the keypad up with its error set. msPasscode is the text compared against, loaded
 * at construction and replaced by sltSetPasscode.
 */
#include "PagePasscode.h"

#include "FpConnect.h"

#include "PasswordKeyboard.h"

#include "PasscodeDefaults.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"

#include <QGridLayout>

namespace touchdeck {

cPagePasscode::cPagePasscode(QWidget* parent)
    : cPageBase(parent)
    , msPasscode(QString::fromStdString(cPasscodeDefaults::Load().gate))
{
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("Enter Passcode"));
    mpCancel = new cButtonStyled(this);
    mpCancel->setText(QStringLiteral("Cancel and Exit"));
    mpCancel->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRed")));
    mpCancel->AdjustFontSize(16);
    mpCancel->setGeometry(170, 10, 140, 30);
    auto* area = new QWidget(this);
    area->setGeometry(10, 50, 300, 180);
    auto* grid = new QGridLayout(area);
    mpPrompt = new cButtonStyled(area);
    mpPrompt->setText(QString::fromLatin1(kPrompt));
    mpPrompt->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueWhite")));
    mpPrompt->AdjustFontSize(16);
    mpPrompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(mpPrompt, 1, 0);
    mpKeypad = new cPasswordKeyboard(this);
    bool ok = true;
    FpConnect(ok, mpCancel, &cButtonStyled::clicked, this, &cPagePasscode::sltCancelExit);
    FpConnect(ok, mpPrompt, &cButtonStyled::clicked, this, &cPagePasscode::sltShowPasscodeKeyBoard);
    FpConnect(ok, mpKeypad, &cPasswordKeyboard::sigNewValue, this, &cPagePasscode::sltReceiveValue);
    // Both value signals go to the same slot, so an entry is judged alike whichever way it was
    // completed.
    FpConnect(ok, mpKeypad, &cPasswordKeyboard::sigNewValueEntered, this, &cPagePasscode::sltReceiveValue);
    FpConnect(ok, mpKeypad, &cPasswordKeyboard::sigExitKeyboard, this, &cPagePasscode::sltExitKeyboard);
    if (!ok)
        FpZevError("sig/slot connect failed in PageNetwork.");
}

// The comparison is on text, so "0123" and "123" differ. The stored passcode is not changed by
// either outcome.
bool cPagePasscode::Submit(const QString& entry)
{
    if (entry != msPasscode) {
        mpKeypad->SetError(true);
        mpKeypad->setVisible(true);
        return false;
    }
    // Directly connected receivers run inside this emit, before the prompt text is restored.
    emit sigPasswordAccepted(false);
    mpPrompt->setText(QString::fromLatin1(kPrompt));
    return true;
}

// The starting value is empty, so neither the stored passcode nor an earlier entry is handed to
// the keypad.
void cPagePasscode::OpenKeypad()
{
    const KeyboardData_s keyboard{QStringLiteral("Enter Passcode"), QString(), nullptr, cPasswordKeyboard::kMaxLength};
    mpKeypad->SetData(&keyboard);
    mpKeypad->setVisible(true);
}

void cPagePasscode::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    mpKeypad->ShowPanel();
    OpenKeypad();
}

// Takes down the keypad without asking for another page, unlike sltCancelExit.
void cPagePasscode::sltForceCancelExit()
{
    mpKeypad->hide();
}

void cPagePasscode::sltSetPasscode(QString passcode)
{
    msPasscode = passcode;
    emit sigProbeNote(QStringLiteral("cPagePasscode::sltSetPasscode"));
}

void cPagePasscode::sltCancelExit()
{
    mpKeypad->hide();
    emit sigExitToPreviousPage();
}

void cPagePasscode::sltShowPasscodeKeyBoard()
{
    OpenKeypad();
}

void cPagePasscode::sltReceiveValue(QString value)
{
    (void)Submit(value);
}

// Leaving the keypad leaves the page as well, because the page has no use without an entry.
void cPagePasscode::sltExitKeyboard()
{
    emit sigExitToPreviousPage();
}

} // namespace touchdeck
