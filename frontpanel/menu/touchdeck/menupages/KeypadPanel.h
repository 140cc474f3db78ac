#pragma once
// The frame both on-screen keypads share: a dark panel at (10, 10),
// 300 x 220, holding a header row (the title label, then the owner's value
// widget) over a key grid whose column 3 carries "Backspace", "Clear",
// "Cancel" and "Enter" (object name "Enter"). The owner places its text keys
// and wires the buttons. Also the keypads' common rules: the key text that
// fits the limit, and the accept-all validator.

#include "widgets/ButtonStyled.h"

#include <QAbstractButton>
#include <QList>
#include <QString>

#include <cstdint>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace touchdeck {

struct KeypadPanel_s
{
    QWidget* panel = nullptr;
    QHBoxLayout* header = nullptr; // title label added; the value goes next
    QGridLayout* grid = nullptr;
    QLabel* title = nullptr;
    QList<cButtonStyled*> functions; // Backspace, Clear, Cancel, Enter
};

constexpr const char* kKeypadPanelSheet = "background-color: rgba(64, 64, 64, 255);";

// Builds the frame as a child of owner.
KeypadPanel_s BuildKeypadPanel(QWidget* owner);
// A text key ("BlueWhite", 16 px, at least 40 x 40) in the grid.
cButtonStyled* AddKeypadKey(const KeypadPanel_s& keypad, const QString& text, int row, int column, int columnSpan = 1);
// The text after a key press: the shown text with the key's whole text
// appended when the result fits the limit, the shown text unchanged
// otherwise (a key never adds part of its text).
QString KeyedText(const QString& shown, const QString& key, uint8_t limit);
// The keypad button showing the text, or null.
template <class Button>
cButtonStyled* ButtonWithText(const QList<Button*>& buttons, const QString& text)
{
    for (Button* button : buttons)
        if (button->text() == text)
            return static_cast<cButtonStyled*>(button);
    return nullptr;
}
// The validator of a set-up record without one: every text passes.
int AcceptAllTexts(const char* text);

} // namespace touchdeck
