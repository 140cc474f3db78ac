/*
 * Builds the widgets of the keypad frame and holds the text rules both keypads use.
 * BuildKeypadPanel creates the panel, header, grid and function buttons and returns plain pointers
 * to them; AddKeypadKey then puts the owner's keys into that grid. The widgets are children of the
 * panel, itself a child of the owner, so Qt's parent chain deletes them.
 */
#include "KeypadPanel.h"

#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "widgets/ButtonStyled.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace touchdeck {

namespace {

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

KeypadPanel_s BuildKeypadPanel(QWidget* owner)
{
    KeypadPanel_s keypad;
    keypad.panel = new QWidget(owner);
    keypad.panel->setGeometry(10, 10, 300, 220);
    keypad.panel->setStyleSheet(QString::fromLatin1(kKeypadPanelSheet));
    auto* column = new QVBoxLayout(keypad.panel);
    // Created without a parent; addLayout below hands it to the column layout.
    keypad.header = new QHBoxLayout();
    keypad.header->setSpacing(0);
    keypad.title = new QLabel(keypad.panel);
    keypad.title->setStyleSheet(cLabelStyle::Get(QStringLiteral("BlueLighterBlack")));
    keypad.header->addWidget(keypad.title, 0);
    column->addLayout(keypad.header);
    keypad.grid = new QGridLayout();
    column->addLayout(keypad.grid);
    // The order sets both the grid row and the index in keypad.functions, and cKeypadBase picks
    // the buttons by that index.
    const struct { const char* text; const char* style; } functions[] = {
        {"Backspace", "BlueWhite"}, {"Clear", "BlueWhite"}, {"Cancel", "PinkRed"}, {"Enter", "GreenWhiteGreen"}};
    for (int r = 0; r < 4; ++r) {
        cButtonStyled* button = FunctionButton(keypad.panel, functions[r].text, functions[r].style);
        // Spans columns 3 and 4 of rows 0 to 3, which leaves columns 0 to 2 of those rows for text
        // keys.
        keypad.grid->addWidget(button, r, 3, 1, 2);
        keypad.functions << button;
    }
    keypad.functions.at(3)->setObjectName(QStringLiteral("Enter"));
    return keypad;
}

cButtonStyled* AddKeypadKey(const KeypadPanel_s& keypad, const QString& text, int row, int column, int columnSpan)
{
    auto* button = new cButtonStyled(keypad.panel);
    button->setText(text);
    button->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueWhite")));
    button->AdjustFontSize(16);
    button->setCheckable(false);
    button->setMinimumSize(40, 40);
    keypad.grid->addWidget(button, row, column, 1, columnSpan);
    return button;
}

// With limit 15 and 14 characters shown, a key "00" would make 16, so the text stays at 14, while
// "0" still fits.
QString KeyedText(const QString& shown, const QString& key, uint8_t limit)
{
    const QString text = shown + key;
    return text.size() > limit ? shown : text;
}

int AcceptAllTexts(const char*)
{
    return 1;
}

} // namespace touchdeck
