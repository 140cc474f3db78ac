#include "NumericKeyboard.h"

#include "display/WindowSystem.h"
#include "style/ButtonStyle.h"
#include "style/ConsoleLine.h"
#include "style/LabelStyle.h"
#include "widgets/ButtonStyled.h"

#include <QBrush>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr const char* kKeyTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "255", "0", "."};

int AcceptAll(const char*)
{
    return 1;
}

cButtonStyled* FunctionButton(QWidget* parent, const char* text, const char* style)
{
    auto* button = new cButtonStyled(parent);
    button->setText(QString::fromLatin1(text));
    button->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    button->AdjustFontSize(16);
    button->setMinimumSize(100, 40);
    button->setCheckable(false);
    return button;
}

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
    auto* panel = new QWidget(this);
    panel->setGeometry(10, 10, 300, 220);
    panel->setStyleSheet(QStringLiteral("background-color: rgba(64, 64, 64, 255);"));
    auto* column = new QVBoxLayout(panel);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    mpTitle = new QLabel(panel);
    mpTitle->setStyleSheet(cLabelStyle::Get(QStringLiteral("BlueLighterBlack")));
    mpValue = new QLabel(QStringLiteral("AWWWWWWWWWWWWWA"), panel);
    mpValue->setStyleSheet(cLabelStyle::Get(QStringLiteral("YellowLightBlack")));
    row->addWidget(mpTitle, 0);
    row->addWidget(mpValue, 2);
    column->addLayout(row);
    auto* grid = new QGridLayout();
    column->addLayout(grid);
    mpKeys = new QButtonGroup(this);
    int key = 0;
    for (const char* text : kKeyTexts) {
        auto* button = new cButtonStyled(panel);
        button->setText(QString::fromLatin1(text));
        button->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueWhite")));
        button->AdjustFontSize(16);
        button->setCheckable(false);
        button->setMinimumSize(40, 40);
        grid->addWidget(button, key / 3, key % 3);
        mpKeys->addButton(button);
        ++key;
    }
    const struct { const char* text; const char* style; } functions[] = {
        {"Backspace", "BlueWhite"}, {"Clear", "BlueWhite"}, {"Cancel", "PinkRed"}, {"Enter", "GreenWhiteGreen"}};
    for (int r = 0; r < 4; ++r) {
        cButtonStyled* button = touchdeck::FunctionButton(panel, functions[r].text, functions[r].style);
        grid->addWidget(button, r, 3, 1, 2);
        mFunctions << button;
    }
    mpEnter = mFunctions.at(3);
    mpEnter->setObjectName(QStringLiteral("Enter"));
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
        mValidator = pData->validator != nullptr ? pData->validator : &AcceptAll;
        mpValue->setText(pData->value.left(kMaxLength));
        mLimit = std::min(pData->maximumLength, kMaxLength);
    }
    ValidateText();
}

void cNumericKeyboard::ResetData()
{
    mpTitle->setText(QStringLiteral("Name"));
    mpValue->clear();
    mValidator = &AcceptAll;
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
    for (QAbstractButton* button : mpKeys->buttons())
        if (button->text() == text)
            return static_cast<cButtonStyled*>(button);
    return nullptr;
}

cButtonStyled* cNumericKeyboard::FunctionButton(const QString& text) const
{
    for (cButtonStyled* button : mFunctions)
        if (button->text() == text)
            return button;
    return nullptr;
}

void cNumericKeyboard::sltTextButtonClicked(QAbstractButton* button)
{
    const QString text = mpValue->text() + button->text();
    if (text.size() > mLimit)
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
