#pragma once
// Building blocks of the settings pages: the page column with its header
// row (title, then header buttons) over a grid, the "BlueSky" row captions,
// the header buttons and the value pickers on black with their named
// styles. Widgets are children of the given parent; layouts own nothing
// else.

#include <QMap>
#include <QSize>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class TextSlider;
class cButtonMain;
class cLabelMenu;
class cLabelStyled;

namespace touchdeck {

struct SettingsColumn_s
{
    QVBoxLayout* column = nullptr;
    QHBoxLayout* header = nullptr; // holds the title
    QGridLayout* grid = nullptr;
    cLabelMenu* title = nullptr;
};

// Header row with the title, then the grid; the caller adds the stretch.
// The column never makes the page ask for more than its own size.
SettingsColumn_s BuildSettingsColumn(QWidget* page, const QString& title);
// A row caption in the button style "BlueSky" (fixed-pitch, anti-aliased).
cLabelStyled* SkyCaption(QWidget* parent, const QString& text, int minimumHeight, int pixelSize, bool centred = true);
// A header button (cButtonMain) with its text; style and font size when given.
cButtonMain* HeaderButton(QWidget* parent, const QString& text, const char* style = nullptr, int fontSize = 0);
// A picker of fixed size on black with the items, its label and arrow styles
// (button style names) and, when above 0, the text point size.
TextSlider* MakePicker(QWidget* parent, const QSize& size, const QMap<int, QString>& items, const char* labelStyle,
                       const char* arrowStyle, int textSize = 0);

} // namespace touchdeck
