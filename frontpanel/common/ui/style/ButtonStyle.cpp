/*
 * Turns a table of named colour combinations into Qt style sheet texts and keeps them in a static
 * map. Init empties the map and runs AddStyles, which passes each table row to SetStyle; there the
 * colour names are looked up in cSysColor and printed into one shared template. Get then only
 * reads the finished texts. Colours are resolved when a sheet is built, so a later change in
 * cSysColor does not reach sheets already stored.
 */
#include "style/ButtonStyle.h"

#include "style/StyleBuffer.h"
#include "style/SystemColor.h"

// Empty until Init or SetStyle fills it; a Get before that returns an empty sheet.
QMap<QString, QString> cButtonStyle::Map;

namespace {

// The template's fixed text alone takes about 350 characters, which leaves roughly 160 for six
// colour texts, two numbers and the terminating zero. Check this size when the template grows.
constexpr int kButtonBufferSize = 512;

// Text, background, border width, corner radius, pressed background,
// checked text, checked background, disabled background.
const char* const kButtonTemplate =
    "QPushButton, QLabel{color: %s;background-color: %s;border-width: %dpx;border-color: grey;"
    "border-style: outset;border-radius: %dpx;padding: 3px;}"
    "QPushButton:pressed{color: black;background-color: %s;border-style: inset;}"
    "QPushButton:checked{color: %s;background-color: %s;border-style: inset;}"
    "QPushButton:disabled{color: black;background-color: %s;border-style: flat;}";

// One style as colour names for cSysColor, not style sheet colours. The rows are filled by
// position and most fields have the same type, so two swapped names compile without complaint and
// only show on the screen. The order also differs from the template's, where the text colour comes
// before the background and the border width before the radius.
struct ButtonStyleRow
{
    // The key for Get, case-sensitive; a second row with the same name would replace the first
    // one's sheet.
    const char* name;
    const char* background;
    // Background while pressed; the text is then black in every style, since the template fixes
    // it.
    const char* pressed;
    // Background while checked; it matters to checkable buttons only, as the template's label rule
    // has no states.
    const char* checked;
    const char* text;
    const char* checkedText;
    int radius;
    // In pixels; 0 leaves no visible border, although the template still names a border style.
    int borderWidth;
};

// Example: "GreenWhiteGreen" is black on Green with a 2-pixel border and corners of radius 8, and
// turns White while pressed. Its checked background is Green again, so only the inset border tells
// a checked button from an unchecked one.
const ButtonStyleRow kButtonStyles[] = {
    {"PinkRed", "PinkSand", "White", "Red", "Black", "Black", 8, 2},
    {"GreenWhiteGreen", "Green", "White", "Green", "Black", "Black", 8, 2},
    {"GreenWhiteYellow", "Green", "White", "Yellow", "Black", "Black", 8, 2},
    {"Sand", "SandLight", "White", "SandLight", "Black", "Black", 8, 2},
    {"SandLight", "SandLight", "White", "SandLight", "Black", "Black", 8, 2},
    {"VioletWhite", "Violet", "White", "VioletLight", "Black", "Black", 8, 2},
    {"AquaWhite", "Aqua", "White", "AquaLight", "Black", "Black", 8, 2},
    {"AquaLight", "AquaLight", "White", "AquaLight", "Black", "Black", 8, 2},
    {"SandWhite", "Sand", "White", "SandLight", "Black", "Black", 8, 2},
    {"VioletLight", "VioletLight", "White", "VioletLight", "Black", "Black", 8, 2},
    {"BlueWhite", "BlueLight", "White", "White", "Black", "Black", 8, 2},
    {"BlueNoBorder", "BlueLight", "White", "White", "Black", "Black", 0, 0},
    {"GreenWhiteLight", "GreenDark", "White", "Green", "White", "Black", 3, 0},
    {"SandYellow", "Sand", "White", "Yellow", "Black", "Black", 3, 0},
    {"BlueSky", "BlueSkyDark", "White", "BlueSky", "White", "Black", 3, 0},
    {"Purple", "Purple", "White", "PurpleLight", "White", "Black", 3, 0},
    {"RedGreen", "Red", "White", "Green", "Black", "Black", 3, 0},
    {"Maroon", "Maroon", "White", "PinkHot", "White", "Black", 3, 0},
    {"AquaLightSquare", "AquaLight", "White", "AquaLight", "Black", "Black", 3, 0},
    {"Gray", "Gray", "White", "GrayLight", "White", "White", 3, 0},
    {"RedWhite", "Red", "White", "RedLight", "White", "White", 3, 0},
    {"Brown", "Brown", "White", "TanOrange", "White", "Black", 3, 0},
    {"Orange", "TanOrange", "White", "Brown", "White", "Black", 3, 0},
    {"Black", "Black", "White", "Black", "Black", "Black", 3, 0},
    {"YellowCesspoolWhite", "YellowCesspool", "White", "White", "White", "Black", 3, 0},
    {"GrayWhite", "Gray", "White", "White", "White", "White", 3, 0},
    {"GrayBlack", "Gray", "Gray", "Gray", "Black", "Black", 3, 0},
    {"PinkRedSm", "PinkSand", "White", "Red", "Black", "Black", 3, 0},
    {"GreenWhiteGreenSm", "Green", "White", "Green", "Black", "Black", 3, 0},
    {"GreenLabelSquare", "Green", "White", "Green", "Black", "Black", 0, 0},
    {"BrownRounded", "Brown", "White", "Gray", "Black", "White", 8, 2},
    {"MulledWineRounded", "MulledWine", "White", "Gray", "Black", "White", 8, 2},
    {"BlueHazeRounded", "BlueHaze", "White", "Gray", "Black", "White", 8, 2},
    {"BlueHazeSquare", "BlueHaze", "White", "Gray", "Black", "White", 0, 0},
    {"SandYellowRounded", "Sand", "White", "Gray", "Black", "White", 8, 2},
    {"PinkRedRounded", "PinkSand", "White", "Gray", "Black", "White", 8, 2},
    {"GrayAlarm", "Gray", "White", "GrayLight", "Red", "Red", 3, 0},
    {"YellowLightBlack", "YellowLight", "White", "Black", "Black", "White", 3, 0},
    {"WhiteCesspoolYellow", "White", "White", "YellowCesspool", "Black", "White", 3, 0},
    {"BlackYellowNoBorder", "TransParentBlack", "White", "TransParentBlack", "Yellow", "Yellow", 0, 0},
    {"PinkRedSquare", "PinkSand", "White", "Red", "Black", "Black", 0, 0},
    {"GreenWhiteYellowSq", "Green", "White", "Yellow", "Black", "Black", 0, 0},
    {"YellowDarkYellow", "YellowDark", "White", "YellowAmp", "White", "Black", 3, 0},
    {"BlueLabelAmp", "BlueHalf", "White", "BlueHalf", "White", "White", 3, 0},
    {"BlackWhite", "Black", "White", "Black", "White", "White", 0, 0},
    {"OliveWhite", "DarkOliveGreen", "White", "DarkOliveGreen", "White", "White", 0, 0},
    {"LightGrayBlack", "GrayLight", "White", "Gray", "Black", "Black", 3, 0},
    {"BlackGreenNoBorder", "TransParentBlack", "White", "TransParentBlack", "Green", "Green", 0, 0},
    {"BlackRedNoBorder", "TransParentBlack", "White", "TransParentBlack", "Red", "Red", 0, 0},
    {"Transparent", "TransParentBlack", "TransParentBlack", "TransParentBlack", "Black", "Black", 0, 0},
    {"BlackYellow", "TransParentBlack", "White", "TransParentBlack", "Yellow", "Yellow", 3, 2},
    {"BlueSemiTransparent", "SemiTransparentBlue", "White", "SemiTransparentBlue", "White", "White", 8, 3},
    {"GreenSemiTrans", "SemiTransGreen", "White", "SemiTransGreen", "White", "White", 8, 3},
    {"RedSemiTrans", "SemiTransRed", "White", "SemiTransRed", "White", "White", 8, 3},
    {"OrangeGreen", "Green", "TanOrange", "TanOrange", "Black", "Black", 3, 0},
    {"YellowWhiteGreen", "Yellow", "White", "Green", "Black", "Black", 3, 0},
};

} // namespace

void cButtonStyle::Init()
{
    // A fresh map also drops sheets added by separate SetStyle calls. AddStyles alone would keep
    // those and overwrite only the names in the table.
    Map = QMap<QString, QString>();
    AddStyles();
}

void cButtonStyle::AddStyles()
{
    for (const ButtonStyleRow& r : kButtonStyles)
        SetStyle(r.name, QString::fromLatin1(r.background), QString::fromLatin1(r.pressed),
                 QString::fromLatin1(r.checked), QString::fromLatin1(r.text), QString::fromLatin1(r.checkedText),
                 r.radius, r.borderWidth);
}

// Looks up the six colours, prints them into the template and stores the result, replacing an
// older sheet of the same name.
void cButtonStyle::SetStyle(const char* name, const QString& background, const QString& pressedBackground,
                            const QString& checkedBackground, const QString& text, const QString& checkedText,
                            int radius, int borderWidth)
{
    // The byte arrays are named locals because the format call below reads their characters
    // through constData() pointers, so they must live until it returns.
    const QByteArray textColour = cSysColor::GetColorString(text).toLatin1();
    const QByteArray backgroundColour = cSysColor::GetColorString(background).toLatin1();
    const QByteArray pressedColour = cSysColor::GetColorString(pressedBackground).toLatin1();
    const QByteArray checkedTextColour = cSysColor::GetColorString(checkedText).toLatin1();
    const QByteArray checkedColour = cSysColor::GetColorString(checkedBackground).toLatin1();
    // "Gray" is looked up in cSysColor like the other names, whereas the "grey" border in the
    // template is the style sheet's own colour word.
    const QByteArray disabledColour = cSysColor::GetColorString(QStringLiteral("Gray")).toLatin1();
    // The arguments must follow the placeholders one by one: text, background, border width,
    // radius, pressed, checked text, checked background, disabled. Exchanging two colours would
    // still format, but give the wrong look.
    const QString sheet = FormatStyleSheet<kButtonBufferSize>(
        name, kButtonTemplate, textColour.constData(), backgroundColour.constData(), borderWidth, radius,
        pressedColour.constData(), checkedTextColour.constData(), checkedColour.constData(),
        disabledColour.constData());
    // A null sheet means that nothing usable was formatted; an older sheet of that name then stays
    // in the map.
    if (!sheet.isNull())
        Map.insert(QString::fromLatin1(name), sheet);
}

QString cButtonStyle::Get(const QString& name)
{
    // value() does not insert a missing name, as operator[] on the map would, so lookups leave the
    // map unchanged.
    return Map.value(name);
}
