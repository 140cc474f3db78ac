/*
 * Builds the label style sheets from a table and looks them up by name. Init clears the map and
 * lets AddStyles send every row through SetStyle, which resolves the colour names and fills the
 * template; Get reads the stored result and reports a name it does not find.
 */
#include "style/LabelStyle.h"

#include "FpConsole.h"
#include "LogText.h"
#include "style/StyleBuffer.h"
#include "style/SystemColor.h"

QMap<QString, QString> cLabelStyle::Map;

namespace {

constexpr int kLabelBufferSize = 256;

// Text colour, background colour, corner radius.
const char* const kLabelTemplate =
    "QLabel{color: %s;background-color: %s;border-width: 1px;border-color: black;border-style: solid;"
    "border-radius: %d;padding: 3px;font-family: Arial;padding-left: 5px;padding-right: 5px;}";

// Filled by position, background before text, while the template wants the text colour first:
// "BlackPlum" is PurpleLight text on Black.
struct LabelStyleRow
{
    const char* name;
    const char* background;
    const char* text;
    uint8_t radius;
};

const LabelStyleRow kLabelStyles[] = {
    {"YellowLightBlack", "YellowLight", "Black", 0},
    {"BlueLighterBlack", "BlueLighter", "Black", 0},
    {"YellowCesspoolWhite", "YellowCesspool", "White", 3},
    {"GrayWhite", "Gray", "White", 3},
    {"BlackPlum", "Black", "PurpleLight", 0},
    {"OrangePeel", "OrangePeel", "Black", 3},
    {"BlueWhite", "Blue", "White", 3},
    {"AnakiwaBlack", "Anakiwa", "Black", 3},
};

} // namespace

void cLabelStyle::Init()
{
    Map = QMap<QString, QString>();
    AddStyles();
}

void cLabelStyle::AddStyles()
{
    for (const LabelStyleRow& row : kLabelStyles)
        SetStyle(row.name, QString::fromLatin1(row.background), QString::fromLatin1(row.text), row.radius);
}

void cLabelStyle::SetStyle(const char* name, const QString& background, const QString& text, uint8_t radius)
{
    // Kept in locals so that the constData() pointers stay valid during the format call.
    const QByteArray textColour = cSysColor::GetColorString(text).toLatin1();
    const QByteArray backgroundColour = cSysColor::GetColorString(background).toLatin1();
    const QString sheet = FormatStyleSheet<kLabelBufferSize>(name, kLabelTemplate, textColour.constData(),
                                                             backgroundColour.constData(), int(radius));
    // On a null sheet the map stays as it was, including an older sheet of this name.
    if (!sheet.isNull())
        Map.insert(QString::fromLatin1(name), sheet);
}

QString cLabelStyle::Get(const QString& name)
{
    // Searching with constFind tells a missing name from a stored sheet, which value() alone would
    // not.
    const auto found = Map.constFind(name);
    if (found != Map.constEnd())
        return found.value();
    FP_CONSOLE_LIMITED(FpZevError, "Style string %s could not be found in the list.\n",
                       LogShownText(name.toUtf8().constData()).c_str());
    return QString();
}
