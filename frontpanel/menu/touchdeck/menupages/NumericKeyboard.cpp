#include "NumericKeyboard.h"

#include "KeypadPanel.h"

#include "display/WindowSystem.h"
#include "style/ConsoleLine.h"
#include "style/LabelStyle.h"
#include "widgets/ButtonStyled.h"

#include <QBrush>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr const char* kKeyTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "255", "0", "."};

} // namespace

cNumericKeyboard::cNumericKeyboard(QWidget* parent)
    : cPageBase(parent)
{
    BuildLayout();
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::black));
    ResetData();
    hide();
}

void cNumericKeyboard::BuildLayout()
{
    const KeypadPanel_s keypad = BuildKeypadPanel(this);
    mpTitle = keypad.title;
    mpValue = new QLabel(QStringLiteral("AWWWWWWWWWWWWWA"), keypad.panel);
    mpValue->setStyleSheet(cLabelStyle::Get(QStringLiteral("YellowLightBlack")));
    keypad.header->addWidget(mpValue, 2);
    mpKeys = new QButtonGroup(this);
    int key = 0;
    for (const char* text : kKeyTexts) {
        mpKeys->addButton(AddKeypadKey(keypad, QString::fromLatin1(text), key / 3, key % 3));
        ++key;
    }
    mFunctions = keypad.functions;
    mpEnter = mFunctions.at(3);
    bool ok = true;
    ok &= static_cast<bool>(connect(mpKeys, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this, &cNumericKeyboard::sltTextButtonClicked));
    ok &= static_cast<bool>(connect(mFunctions.at(0), &cButtonStyled::clicked, this, &cNumericKeyboard::sltBackspace));
    ok &= static_cast<bool>(connect(mFunctions.at(1), &cButtonStyled::clicked, this, &cNumericKeyboard::sltClear));
    ok &= static_cast<bool>(connect(mFunctions.at(2), &cButtonStyled::clicked, this, &cNumericKeyboard::sltExit));
    ok &= static_cast<bool>(connect(mpEnter, &cButtonStyled::clicked, this, &cNumericKeyboard::sltEnter));
    if (!ok)
        PrintZevError("Sig/Slot connect failed in Numeric keyboard.");
}

void cNumericKeyboard::SetData(const KeyboardData_s* pData)
{
    if (pData != nullptr) {
        mpTitle->setText(pData->title);
        mValidator = pData->validator != nullptr ? pData->validator : &AcceptAllTexts;
        mpValue->setText(pData->value.left(kMaxLength));
        mLimit = std::min(pData->maximumLength, kMaxLength);
    }
    ValidateText();
}

void cNumericKeyboard::ResetData()
{
    mpTitle->setText(QStringLiteral("Name"));
    mpValue->clear();
    mValidator = &AcceptAllTexts;
    mLimit = kMaxLength;
}

void cNumericKeyboard::ValidateText()
{
    const QByteArray text = mpValue->text().toLatin1();
    mpEnter->setEnabled(mValidator(text.constData()) != 0);
}

QString cNumericKeyboard::Value() const
{
    return mpValue->text();
}

QString cNumericKeyboard::Title() const
{
    return mpTitle->text();
}

cButtonStyled* cNumericKeyboard::Key(const QString& text) const
{
    return ButtonWithText(mpKeys->buttons(), text);
}

cButtonStyled* cNumericKeyboard::FunctionButton(const QString& text) const
{
    return ButtonWithText(mFunctions, text);
}

void cNumericKeyboard::sltTextButtonClicked(QAbstractButton* button)
{
    const QString text = KeyedText(mpValue->text(), button->text(), mLimit);
    if (text == mpValue->text())
        return;
    mpValue->setText(text);
    ValidateText();
}

void cNumericKeyboard::sltBackspace()
{
    mpValue->setText(mpValue->text().chopped(std::min(1, mpValue->text().size())));
}

void cNumericKeyboard::sltClear()
{
    mpValue->clear();
}

void cNumericKeyboard::sltExit()
{
    hide();
    ResetData();
    emit sigExitKeyboard();
}

void cNumericKeyboard::sltEnter()
{
    const QString value = mpValue->text();
    emit sigNewValue(value);
    hide();
    ResetData();
}

} // namespace touchdeck
