/*
 * Wires the shared keypad frame to the virtual handlers of the concrete keypad and decides when
 * Enter is enabled. BuildFrame must run first, since the other methods use the title, key group
 * and function buttons it stores. A click on a text key arrives as KeyPressed with the key's
 * label, and the function buttons lead to Backspace, Clear, sltExit and Enter.
 */
#include "KeypadBase.h"

#include "FpConnect.h"

#include "display/WindowSystem.h"
#include "FpConsole.h"
#include "widgets/ButtonStyled.h"

#include <QBrush>
#include <QButtonGroup>
#include <QLabel>

#include <algorithm>

namespace touchdeck {

cKeypadBase::cKeypadBase(QWidget* parent)
    : cPageBase(parent)
{
}

KeypadPanel_s cKeypadBase::BuildFrame()
{
    const KeypadPanel_s keypad = BuildKeypadPanel(this);
    mpTitle = keypad.title;
    mpKeys = new QButtonGroup(this);
    mFunctions = keypad.functions;
    // The index follows the order in which BuildKeypadPanel appends the buttons: Backspace, Clear,
    // Cancel, Enter.
    mpEnter = mFunctions.at(3);
    return keypad;
}

void cKeypadBase::AddKey(const KeypadPanel_s& keypad, const QString& text, int row, int column, int columnSpan)
{
    mpKeys->addButton(AddKeypadKey(keypad, text, row, column, columnSpan));
}

void cKeypadBase::Connect()
{
    bool ok = true;
    // One connection on the group serves every key, including keys added later.
    FpConnect(ok, mpKeys, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
              &cKeypadBase::sltTextButtonClicked);
    FpConnect(ok, mFunctions.at(0), &cButtonStyled::clicked, this, [this] { Backspace(); });
    FpConnect(ok, mFunctions.at(1), &cButtonStyled::clicked, this, [this] { Clear(); });
    FpConnect(ok, mFunctions.at(2), &cButtonStyled::clicked, this, &cKeypadBase::sltExit);
    FpConnect(ok, mpEnter, &cButtonStyled::clicked, this, [this] { Enter(); });
    if (!ok)
        FpZevError("Sig/Slot connect failed in Numeric keyboard.");
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::black));
}

// Leaves Enter as it was; ValidateText has to run for the new validator to count.
void cKeypadBase::TakeData(const KeyboardData_s& keyboard, uint8_t maxLength)
{
    mpTitle->setText(keyboard.title);
    mValidator = keyboard.validator != nullptr ? keyboard.validator : &AcceptAllTexts;
    mLimit = std::min(keyboard.maximumLength, maxLength);
}

void cKeypadBase::ResetCommon(uint8_t maxLength)
{
    mpTitle->setText(QStringLiteral("Name"));
    mValidator = &AcceptAllTexts;
    mLimit = maxLength;
}

void cKeypadBase::ValidateText()
{
    // The local array keeps the bytes alive while the validator reads them through the bare
    // pointer.
    const QByteArray text = Shown().toLatin1();
    mpEnter->setEnabled(mValidator(text.constData()) != 0);
}

QString cKeypadBase::Title() const
{
    return mpTitle->text();
}

cButtonStyled* cKeypadBase::Key(const QString& text) const
{
    return ButtonWithText(mpKeys->buttons(), text);
}

cButtonStyled* cKeypadBase::FunctionButton(const QString& text) const
{
    return ButtonWithText(mFunctions, text);
}

void cKeypadBase::sltTextButtonClicked(QAbstractButton* button)
{
    KeyPressed(button->text());
}

void cKeypadBase::sltExit()
{
    // The signal goes out last, so a directly connected receiver finds the keypad already hidden
    // and reset.
    hide();
    ResetData();
    emit sigExitKeyboard();
}

} // namespace touchdeck
