#include "PasswordKeyboard.h"

#include "KeypadPanel.h"

#include "display/WindowSystem.h"
#include "style/ConsoleLine.h"
#include "widgets/ButtonStyled.h"

#include <QBrush>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace touchdeck {

cPasswordKeyboard::cPasswordKeyboard(QWidget* parent)
    : cPageBase(parent)
{
    BuildLayout();
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::black));
    ResetData();
    hide();
}

void cPasswordKeyboard::BuildLayout()
{
    const KeypadPanel_s keypad = BuildKeypadPanel(this);
    mpPanel = keypad.panel;
    mpTitle = keypad.title;
    mpValue = new QLineEdit(keypad.panel);
    mpValue->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // Never focused, never edited directly: the entry stays masked.
    mpValue->setFocusPolicy(Qt::NoFocus);
    mpValue->setReadOnly(true);
    mpValue->setAlignment(Qt::AlignCenter);
    mpValue->setMinimumHeight(30);
    mpValue->setStyleSheet(QString::fromLatin1(kYellowSheet));
    keypad.header->addWidget(mpValue, 2);
    mpKeys = new QButtonGroup(this);
    for (int digit = 1; digit <= 9; ++digit)
        mpKeys->addButton(AddKeypadKey(keypad, QString::number(digit), (digit - 1) / 3, (digit - 1) % 3));
    mpKeys->addButton(AddKeypadKey(keypad, QStringLiteral("0"), 3, 0, 3));
    mFunctions = keypad.functions;
    mpEnter = mFunctions.at(3);
    bool ok = true;
    ok &= static_cast<bool>(connect(mpKeys, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
                                    &cPasswordKeyboard::sltTextButtonClicked));
    ok &= static_cast<bool>(connect(mFunctions.at(0), &cButtonStyled::clicked, this, &cPasswordKeyboard::sltBackspace));
    ok &= static_cast<bool>(connect(mFunctions.at(1), &cButtonStyled::clicked, this, &cPasswordKeyboard::sltClear));
    ok &= static_cast<bool>(connect(mFunctions.at(2), &cButtonStyled::clicked, this, &cPasswordKeyboard::sltExit));
    ok &= static_cast<bool>(connect(mpEnter, &cButtonStyled::clicked, this, &cPasswordKeyboard::sltEnter));
    if (!ok)
        PrintZevError("Sig/Slot connect failed in Numeric keyboard.");
}

void cPasswordKeyboard::SetData(const KeyboardData_s* pData)
{
    if (pData != nullptr) {
        mpTitle->setText(pData->title);
        mValidator = pData->validator != nullptr ? pData->validator : &AcceptAllTexts;
        mLimit = std::min(pData->maximumLength, kMaxLength);
        mpValue->setText(pData->value.left(mLimit));
    }
    ValidateText();
}

void cPasswordKeyboard::ResetData()
{
    mpTitle->setText(QStringLiteral("Name"));
    mpValue->clear();
    mValidator = &AcceptAllTexts;
    mLimit = kMaxLength;
    SetError(false);
}

void cPasswordKeyboard::ValidateText()
{
    const QByteArray text = mpValue->text().toLatin1();
    mpEnter->setEnabled(mValidator(text.constData()) != 0);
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

QString cPasswordKeyboard::Value() const
{
    return mpValue->text();
}

QString cPasswordKeyboard::Title() const
{
    return mpTitle->text();
}

cButtonStyled* cPasswordKeyboard::Key(const QString& text) const
{
    return ButtonWithText(mpKeys->buttons(), text);
}

cButtonStyled* cPasswordKeyboard::FunctionButton(const QString& text) const
{
    return ButtonWithText(mFunctions, text);
}

void cPasswordKeyboard::sltTextButtonClicked(QAbstractButton* button)
{
    const QString text = KeyedText(mpValue->text(), button->text(), mLimit);
    if (text != mpValue->text()) {
        mpValue->setText(text);
        ValidateText();
    }
    if (text.size() == mLimit)
        emit sigNewValueEntered(text);
}

void cPasswordKeyboard::sltClear()
{
    mpValue->clear();
    SetError(false);
}

void cPasswordKeyboard::sltEnter()
{
    emit sigNewValue(mpValue->text());
}

void cPasswordKeyboard::sltBackspace()
{
    const QString text = mpValue->text();
    mpValue->setText(text.chopped(std::min(1, text.size())));
    if (mpValue->text().isEmpty())
        SetError(false);
}

void cPasswordKeyboard::sltExit()
{
    hide();
    ResetData();
    emit sigExitKeyboard();
}

} // namespace touchdeck
