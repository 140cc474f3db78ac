/*
 * Builds the keypad on the frame from cKeypadBase and keeps the typed text in the value label
 * itself, so the key handlers read and rewrite that label.
 */
#include "NumericKeyboard.h"

#include "style/LabelStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr const char* kKeyTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "255", "0", "."};

} // namespace

cNumericKeyboard::cNumericKeyboard(QWidget* parent)
    : cKeypadBase(parent)
{
    const KeypadPanel_s keypad = BuildFrame();
    mpValue = new QLabel(QStringLiteral("AWWWWWWWWWWWWWA"), keypad.panel);
    mpValue->setStyleSheet(cLabelStyle::Get(QStringLiteral("YellowLightBlack")));
    keypad.header->addWidget(mpValue, 2);
    int key = 0;
    for (const char* text : kKeyTexts) {
        // Keys fill rows of three: "255" has index 9 and lands in row 3, column 0.
        AddKey(keypad, QString::fromLatin1(text), key / 3, key % 3);
        ++key;
    }
    Connect();
    ResetData();
    hide();
}

void cNumericKeyboard::SetData(const KeyboardData_s* pData)
{
    if (pData != nullptr) {
        TakeData(*pData, kMaxLength);
        mpValue->setText(pData->value.left(kMaxLength));
    }
    ValidateText();
}

void cNumericKeyboard::ResetData()
{
    ResetCommon(kMaxLength);
    mpValue->clear();
}

QString cNumericKeyboard::Shown() const
{
    return mpValue->text();
}

void cNumericKeyboard::KeyPressed(const QString& key)
{
    const QString text = KeyedText(mpValue->text(), key, Limit());
    // An unchanged text means the key was refused, so there is nothing new to validate.
    if (text == mpValue->text())
        return;
    mpValue->setText(text);
    ValidateText();
}

void cNumericKeyboard::Backspace()
{
    // The minimum makes this chop nothing from an empty text.
    mpValue->setText(mpValue->text().chopped(std::min(1, mpValue->text().size())));
}

void cNumericKeyboard::Clear()
{
    mpValue->clear();
}

void cNumericKeyboard::Enter()
{
    // The text is copied first and sent before ResetData clears the label.
    const QString value = mpValue->text();
    emit sigNewValue(value);
    hide();
    ResetData();
}

} // namespace touchdeck
