/*
 * Keeps a table of named colours and turns a name into a QColor or into the rgba text used in
 * style sheets. Init copies the constant table into the shared map ColorMap, and later lookups
 * only read that map. The text form goes through the same lookup as the colour form, so both fall
 * back to "Red" for an unknown name. Lookups therefore need Init to have run first.
 */
#include "style/SystemColor.h"

#include "FpConsole.h"
#include "LogText.h"

// Empty until Init runs; a lookup before that misses the "Red" fallback too and yields an invalid
// QColor.
QMap<QString, QColor> cSysColor::ColorMap;

namespace {

struct NamedColor
{
    const char* name;
    // Same order as the QColor constructor takes them, each 0..255; alpha 0 is fully transparent,
    // 255 opaque.
    int red, green, blue, alpha;
};

// "Red" is Qt's named colour "red" (255, 0, 0, 255); it is listed here with
// those components and rebuilt from the name in AddColors.
const NamedColor kColors[] = {
    {"Black", 0, 0, 0, 255},
    {"White", 255, 255, 255, 255},
    {"GrayLight", 192, 192, 192, 255},
    {"Gray", 127, 127, 127, 255},
    {"GrayDark", 64, 64, 64, 255},
    {"GrayDarkest", 32, 32, 32, 255},
    {"Pink", 240, 16, 160, 255},
    {"PinkSand", 217, 149, 143, 255},
    {"PinkHot", 255, 34, 153, 255},
    {"Red", 255, 0, 0, 255},
    {"RedDark", 238, 0, 0, 255},
    {"RedLight", 255, 204, 204, 255},
    {"Maroon", 127, 0, 0, 255},
    {"Green", 0, 255, 0, 255},
    {"GreenDark", 0, 102, 0, 255},
    {"PurpleLight", 204, 153, 255, 255},
    {"Purple", 119, 0, 153, 255},
    {"VioletLight", 210, 202, 223, 255},
    {"Violet", 113, 88, 141, 255},
    {"VioletDark", 84, 66, 106, 255},
    {"AquaLight", 183, 221, 232, 255},
    {"Aqua", 59, 133, 155, 255},
    {"AquaDark", 32, 88, 103, 255},
    {"SandLight", 255, 229, 153, 255},
    {"Sand", 191, 144, 0, 255},
    {"SandDark", 78, 50, 3, 255},
    {"YellowLight", 255, 222, 147, 255},
    {"Yellow", 255, 221, 51, 255},
    {"YellowCesspool", 194, 194, 34, 255},
    {"YellowAmp", 255, 255, 0, 255},
    {"YellowDark", 128, 128, 0, 255},
    {"BlueSky", 68, 204, 255, 255},
    {"BlueSkyDark", 34, 102, 128, 255},
    {"BlueDarker", 40, 44, 64, 255},
    {"BlueLight", 160, 176, 254, 255},
    {"BlueLighter", 206, 215, 255, 255},
    {"BlueHalf", 0, 0, 128, 255},
    {"Blue", 0, 0, 255, 255},
    {"Orange", 255, 128, 0, 255},
    {"DarkOliveGreen", 85, 107, 63, 255},
    {"Brown", 102, 51, 0, 255},
    {"TanOrange", 255, 155, 55, 255},
    {"TransParentBlack", 0, 0, 0, 0},
    {"BlueHaze", 204, 194, 217, 255},
    {"MulledWine", 84, 66, 106, 255},
    {"Tacao", 237, 179, 129, 255},
    {"Denim", 10, 86, 182, 255},
    {"Anakiwa", 153, 204, 255, 255},
    {"DarkOrange", 184, 44, 0, 255},
    {"GrayLighter", 232, 232, 232, 255},
    {"SemiTransparentBlue", 0, 0, 128, 102},
    {"SemiTransGreen", 0, 128, 0, 178},
    {"SemiTransRed", 128, 0, 0, 178},
    {"OrangePeel", 255, 153, 0, 255},
    {"DarkRaspberry", 135, 38, 87, 255},
    {"Lonestar", 214, 65, 97, 255},
    {"Christalle", 51, 0, 102, 255},
};

} // namespace

void cSysColor::Init()
{
    AddColors();
}

void cSysColor::AddColors()
{
    for (const NamedColor& c : kColors) {
        const QString name = QString::fromLatin1(c.name);
        // This branch ignores the row's numbers, so editing the components of "Red" in the table
        // changes nothing.
        if (name == QLatin1String("Red"))
            ColorMap.insert(name, QColor(QStringLiteral("red")));
        else
            ColorMap.insert(name, QColor(c.red, c.green, c.blue, c.alpha));
    }
}

QColor cSysColor::GetColor(const QString& name)
{
    // constFind neither inserts a missing name, as operator[] would, nor detaches the map.
    const auto found = ColorMap.constFind(name);
    if (found != ColorMap.constEnd())
        return found.value();
    FP_CONSOLE_LIMITED(FpZevError, "Color %s could not be found in the color map.\n",
                       LogShownText(name.toUtf8().constData()).c_str());
    // Relies on the table keeping its "Red" row; without it value() returns a default, invalid
    // QColor.
    return ColorMap.value(QStringLiteral("Red"));
}

// For example, "SemiTransparentBlue" gives "rgba(0, 0, 128, 102)", and an unknown name gives
// "rgba(255, 0, 0, 255)".
QString cSysColor::GetColorString(const QString& name)
{
    const QColor c = GetColor(name);
    return QString::asprintf("rgba(%d, %d, %d, %d)", c.red(), c.green(), c.blue(), c.alpha());
}
