/*
 * Builds a digit keypad around one read-only field and works on that field's text: key presses,
 * Backspace and Clear rewrite it, and Enter and Shown read it back.
 */
#include "PasswordKeyboard.h"

#include "display/WindowSystem.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

namespace touchdeck {

cPasswordKeyboard::cPasswordKeyboard(QWidget* parent)
    : cKeypadBase(parent)
{
    const KeypadPanel_s keypad = BuildFrame();
    mpPanel = keypad.panel;
    mpValue = new QLineEdit(keypad.panel);
    mpValue->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // Never focused, never edited directly: the entry stays masked.
    mpValue->setFocusPolicy(Qt::NoFocus);
    mpValue->setReadOnly(true);
    mpValue->setAlignment(Qt::AlignCenter);
    mpValue->setMinimumHeight(30);
    mpValue->setStyleSheet(QString::fromLatin1(kYellowSheet));
    keypad.header->addWidget(mpValue, 2);
    // Digits fill three rows of three: 7 gives row 2, column 0.
    for (int digit = 1; digit <= 9; ++digit)
        AddKey(keypad, QString::number(digit), (digit - 1) / 3, (digit - 1) % 3);
    AddKey(keypad, QStringLiteral("0"), 3, 0, 3);
    Connect();
    // Needs the field to exist already, since the reset clears its text and sets its colour.
    ResetData();
    hide();
}

void cPasswordKeyboard::SetData(const KeyboardData_s* pData)
{
    if (pData != nullptr) {
        TakeData(*pData, kMaxLength);
        // Cut after TakeData, so that the limit from this record applies.
        mpValue->setText(pData->value.left(Limit()));
    }
    ValidateText();
}

void cPasswordKeyboard::ResetData()
{
    ResetCommon(kMaxLength);
    mpValue->clear();
    SetError(false);
}

void cPasswordKeyboard::SetError(bool bError)
{
    mpValue->setStyleSheet(QString::fromLatin1(bError ? kRedSheet : kYellowSheet));
}

void cPasswordKeyboard::ShowPanel()
{
    mpPanel->setStyleSheet(QString::fromLatin1(kKeypadPanelSheet));
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::black));
}

QString cPasswordKeyboard::Shown() const
{
    return mpValue->text();
}

void cPasswordKeyboard::KeyPressed(const QString& key)
{
    const QString text = KeyedText(mpValue->text(), key, Limit());
    if (text != mpValue->text()) {
        mpValue->setText(text);
        ValidateText();
    }
    // A changed text has been judged by now, so listeners hear of a full entry after its
    // validation.
    if (text.size() == Limit())
        emit sigNewValueEntered(text);
}

void cPasswordKeyboard::Clear()
{
    mpValue->clear();
    SetError(false);
}

void cPasswordKeyboard::Enter()
{
    emit sigNewValue(mpValue->text());
}

void cPasswordKeyboard::Backspace()
{
    const QString text = mpValue->text();
    // On an empty field the minimum is 0 and nothing is removed.
    mpValue->setText(text.chopped(std::min(1, text.size())));
    // While characters remain the colour stays as it was; Backspace does not judge the text again.
    if (mpValue->text().isEmpty())
        SetError(false);
}

} // namespace touchdeck
