// Named colours, label, button and scroll-bar style sheets, scale and
// ballistics names: the front panel's shared look.

#include "style/ButtonStyle.h"
#include "style/FpCommon.h"
#include "style/LabelStyle.h"
#include "style/ScrollBarStyle.h"
#include "style/SystemColor.h"

#include "PixelProbe.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QString>

#include <cstring>

using testsupport::StdoutOf;

namespace {

// A colour name and the components expected for it, each 0 to 255; an alpha of 0 is fully
// transparent. The rows check cSysColor and also supply the colours of the expected label sheets
// through Rgba.
struct ColourRow
{
    const char* name;
    int r, g, b, a;
};

// The unit's colour table.
const ColourRow kColours[] = {
    {"Black", 0, 0, 0, 255},           {"White", 255, 255, 255, 255},       {"GrayLight", 192, 192, 192, 255},
    {"Gray", 127, 127, 127, 255},      {"GrayDark", 64, 64, 64, 255},       {"GrayDarkest", 32, 32, 32, 255},
    {"Pink", 240, 16, 160, 255},       {"PinkSand", 217, 149, 143, 255},    {"PinkHot", 255, 34, 153, 255},
    {"Red", 255, 0, 0, 255},           {"RedDark", 238, 0, 0, 255},         {"RedLight", 255, 204, 204, 255},
    {"Maroon", 127, 0, 0, 255},        {"Green", 0, 255, 0, 255},           {"GreenDark", 0, 102, 0, 255},
    {"PurpleLight", 204, 153, 255, 255}, {"Purple", 119, 0, 153, 255},      {"VioletLight", 210, 202, 223, 255},
    {"Violet", 113, 88, 141, 255},     {"VioletDark", 84, 66, 106, 255},    {"AquaLight", 183, 221, 232, 255},
    {"Aqua", 59, 133, 155, 255},       {"AquaDark", 32, 88, 103, 255},      {"SandLight", 255, 229, 153, 255},
    {"Sand", 191, 144, 0, 255},        {"SandDark", 78, 50, 3, 255},        {"YellowLight", 255, 222, 147, 255},
    {"Yellow", 255, 221, 51, 255},     {"YellowCesspool", 194, 194, 34, 255}, {"YellowAmp", 255, 255, 0, 255},
    {"YellowDark", 128, 128, 0, 255},  {"BlueSky", 68, 204, 255, 255},      {"BlueSkyDark", 34, 102, 128, 255},
    {"BlueDarker", 40, 44, 64, 255},   {"BlueLight", 160, 176, 254, 255},   {"BlueLighter", 206, 215, 255, 255},
    {"BlueHalf", 0, 0, 128, 255},      {"Blue", 0, 0, 255, 255},            {"Orange", 255, 128, 0, 255},
    {"DarkOliveGreen", 85, 107, 63, 255}, {"Brown", 102, 51, 0, 255},       {"TanOrange", 255, 155, 55, 255},
    {"TransParentBlack", 0, 0, 0, 0},  {"BlueHaze", 204, 194, 217, 255},    {"MulledWine", 84, 66, 106, 255},
    {"Tacao", 237, 179, 129, 255},     {"Denim", 10, 86, 182, 255},         {"Anakiwa", 153, 204, 255, 255},
    {"DarkOrange", 184, 44, 0, 255},   {"GrayLighter", 232, 232, 232, 255}, {"SemiTransparentBlue", 0, 0, 128, 102},
    {"SemiTransGreen", 0, 128, 0, 178}, {"SemiTransRed", 128, 0, 0, 178},   {"OrangePeel", 255, 153, 0, 255},
    {"DarkRaspberry", 135, 38, 87, 255}, {"Lonestar", 214, 65, 97, 255},    {"Christalle", 51, 0, 102, 255},
};

// Checks each row in both forms the class gives, the QColor and the rgba text for style sheets. A
// name missing from the map would come back as red and so fail on any row that is not opaque red.
TEST(SysColorTest, EveryNamedColourHasItsComponents)
{
    for (const ColourRow& c : kColours) {
        const QColor colour = cSysColor::GetColor(QString::fromLatin1(c.name));
        EXPECT_EQ(colour, QColor(c.r, c.g, c.b, c.a)) << c.name;
        EXPECT_EQ(cSysColor::GetColorString(QString::fromLatin1(c.name)).toStdString(),
                  QString::asprintf("rgba(%d, %d, %d, %d)", c.r, c.g, c.b, c.a).toStdString())
            << c.name;
    }
    // The loop cannot notice a colour that is in the map but not in the table, so the counts are
    // compared as well. A new colour therefore needs a row in kColours.
    EXPECT_EQ(cSysColor::ColorMap.size(), int(sizeof kColours / sizeof kColours[0]));
}

// "red" differs from the known "Red" only in its first letter and still counts as a miss. The
// result is the same opaque red that "Red" gives, so only the printed line tells a miss from a
// hit.
TEST(SysColorTest, ColourNamesAreCaseSensitiveAndAMissFallsBackToRed)
{
    QColor colour;
    const std::string out = StdoutOf([&] { colour = cSysColor::GetColor(QStringLiteral("red")); });
    EXPECT_EQ(out, "ZEV_ERROR : Color red could not be found in the color map.\n");
    EXPECT_EQ(colour, QColor(255, 0, 0, 255));
}

// The alpha is written as a whole number from 0 to 255, not as a fraction: 178 stays 178.
// MulledWine and VioletDark are two names for one colour, 84, 66, 106.
TEST(SysColorTest, RgbaTextsOfTransparentColours)
{
    EXPECT_EQ(cSysColor::GetColorString(QStringLiteral("SemiTransGreen")), QStringLiteral("rgba(0, 128, 0, 178)"));
    EXPECT_EQ(cSysColor::GetColorString(QStringLiteral("TransParentBlack")), QStringLiteral("rgba(0, 0, 0, 0)"));
    EXPECT_EQ(cSysColor::GetColor(QStringLiteral("MulledWine")), cSysColor::GetColor(QStringLiteral("VioletDark")));
}

// The sheet is spelled out in full here, independent of the template that the table test below
// fills in. The radius is a bare number, where the button sheet writes it with px.
TEST(LabelStyleTest, GrayWhiteLabelSheetByteForByte)
{
    EXPECT_EQ(cLabelStyle::Get(QStringLiteral("GrayWhite")).toStdString(),
              "QLabel{color: rgba(255, 255, 255, 255);background-color: rgba(127, 127, 127, 255);"
              "border-width: 1px;border-color: black;border-style: solid;border-radius: 3;padding: 3px;"
              "font-family: Arial;padding-left: 5px;padding-right: 5px;}");
}

// What a label style is made of: background and text are names from kColours, and radius is the
// number written into border-radius.
struct LabelRow
{
    const char* name;
    const char* background;
    const char* text;
    int radius;
};

const LabelRow kLabels[] = {
    {"YellowLightBlack", "YellowLight", "Black", 0}, {"BlueLighterBlack", "BlueLighter", "Black", 0},
    {"YellowCesspoolWhite", "YellowCesspool", "White", 3}, {"GrayWhite", "Gray", "White", 3},
    {"BlackPlum", "Black", "PurpleLight", 0},        {"OrangePeel", "OrangePeel", "Black", 3},
    {"BlueWhite", "Blue", "White", 3},               {"AnakiwaBlack", "Anakiwa", "Black", 3},
};

// Looks the name up in this file's own table rather than in cSysColor, so the expected label
// sheets do not rest on the class that supplies the real ones. A name without a row records a
// failure and gives an empty text; ADD_FAILURE is used because gtest's fatal checks cannot stand
// in a function that returns a value.
QString Rgba(const char* name)
{
    for (const ColourRow& c : kColours) {
        if (std::strcmp(c.name, name) == 0)
            return QString::asprintf("rgba(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    }
    ADD_FAILURE() << "no colour " << name;
    return QString();
}

// Builds the whole sheet from the row and compares it as text, so a change to any property fails
// for every style. OrangePeel, for example, must give color rgba(0, 0, 0, 255), background
// rgba(255, 153, 0, 255) and radius 3.
TEST(LabelStyleTest, EveryLabelStyleCarriesItsColoursAndRadius)
{
    for (const LabelRow& l : kLabels) {
        // The text colour fills %1 and the background %2, the reverse of their order in LabelRow.
        // The second arg call then fills the remaining %3.
        const QString expected =
            QStringLiteral("QLabel{color: %1;background-color: %2;border-width: 1px;border-color: black;"
                           "border-style: solid;border-radius: %3;padding: 3px;font-family: Arial;"
                           "padding-left: 5px;padding-right: 5px;}")
                .arg(Rgba(l.text), Rgba(l.background))
                .arg(l.radius);
        EXPECT_EQ(cLabelStyle::Get(QString::fromLatin1(l.name)).toStdString(), expected.toStdString()) << l.name;
    }
    // Catches a style that is in the map but has no row in kLabels.
    EXPECT_EQ(cLabelStyle::Map.size(), int(sizeof kLabels / sizeof kLabels[0]));
}

TEST(LabelStyleTest, UnknownLabelStylePrintsAndGivesAnEmptySheet)
{
    // Starts non-empty, so that an empty sheet at the end must have come from Get.
    QString sheet = QStringLiteral("x");
    const std::string out = StdoutOf([&] { sheet = cLabelStyle::Get(QStringLiteral("NoSuchStyle")); });
    EXPECT_EQ(out, "ZEV_ERROR : Style string NoSuchStyle could not be found in the list.\n");
    EXPECT_TRUE(sheet.isEmpty());
}

// Fixes the order and the exact text of the four blocks: normal, pressed, checked and disabled.
// The painting test below sees only the resulting pixels and would miss a change of wording that
// paints the same.
TEST(ButtonStyleTest, GrayWhiteButtonSheetByteForByte)
{
    EXPECT_EQ(cButtonStyle::Get(QStringLiteral("GrayWhite")).toStdString(),
              "QPushButton, QLabel{color: rgba(255, 255, 255, 255);background-color: rgba(127, 127, 127, 255);"
              "border-width: 0px;border-color: grey;border-style: outset;border-radius: 3px;padding: 3px;}"
              "QPushButton:pressed{color: black;background-color: rgba(255, 255, 255, 255);border-style: inset;}"
              "QPushButton:checked{color: rgba(255, 255, 255, 255);background-color: rgba(255, 255, 255, 255);"
              "border-style: inset;}"
              "QPushButton:disabled{color: black;background-color: rgba(127, 127, 127, 255);border-style: flat;}");
    // GrayWhite names both a label and a button style, and each class must answer with its own
    // sheet.
    EXPECT_NE(cButtonStyle::Get(QStringLiteral("GrayWhite")), cLabelStyle::Get(QStringLiteral("GrayWhite")));
}

// The button styles' table: what each style paints.
struct ButtonRow
{
    // The style's key in cButtonStyle; the colour fields below are keys of cSysColor.
    const char* name;
    const char* background;
    // The face while the button is held down.
    const char* pressed;
    // The face while the button is checked.
    const char* checked;
    const char* text;
    const char* checkedText;
    // Corner radius in pixels; 0 means square corners.
    int radius;
    // Frame width in pixels, and so also the x of the first face pixel in from the left edge.
    int border;
};

// Colours are given by name and turned into expected pixels by Over. There is no column for the
// disabled face, because every style is expected to show Gray then. A style added to cButtonStyle
// needs a row here, or the count at the end of the painting test fails.
const ButtonRow kButtons[] = {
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

// The colour a pixel of `colour` shows when painted over kBase.
const QColor kBase(255, 0, 255);

// Blends the named colour over kBase by its alpha. SemiTransGreen, 0, 128, 0 with alpha 178, gives
// red and blue (0 * 178 + 255 * 77 + 127) / 255 = 77 and green (128 * 178 + 127) / 255 = 89. An
// opaque colour comes out unchanged, and one with alpha 0 comes out as kBase itself.
QColor Over(const char* name)
{
    const QColor c = cSysColor::GetColor(QString::fromLatin1(name));
    // Adding 127 before the division rounds to the nearest whole number instead of down.
    const auto mix = [&](int top, int under) { return (top * c.alpha() + under * (255 - c.alpha()) + 127) / 255; };
    return QColor(mix(c.red(), kBase.red()), mix(c.green(), kBase.green()), mix(c.blue(), kBase.blue()));
}

// The four states a style sheet has a block for. A failed state check prints the value as a
// number, 1 for Pressed to 3 for Disabled.
enum class Look { Normal, Pressed, Checked, Disabled };

// A 80 x 40 push button with the style, in that state, painted by Qt's
// style-sheet engine over kBase (no window background).
QImage Paint(const char* style, Look look)
{
    QPushButton button;
    button.setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    // Must come before setChecked, which does nothing on a button that is not checkable.
    button.setCheckable(true);
    button.resize(80, 40);
    button.setDown(look == Look::Pressed);
    button.setChecked(look == Look::Checked);
    button.setEnabled(look != Look::Disabled);
    // The button is never shown, so the style sheet is applied to it explicitly.
    button.ensurePolished();
    QImage image(80, 40, QImage::Format_ARGB32);
    // Whatever the button leaves unpainted keeps this colour, which is how the rounded corners and
    // the transparent faces can be recognised.
    image.fill(kBase);
    // Passing DrawChildren alone drops the default DrawWindowBackground flag, which would
    // otherwise paint the window background over kBase.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Each style of the table, painted: its backgrounds in the four states, its
// text colour, its border width and its rounded or square corners, as the
// table gives them.
TEST(ButtonStyleTest, EveryButtonStylePaintsItsColoursBorderAndCorners)
{
    constexpr int kMid = 20; // a row the corners do not reach
    // Slack per check for blended colours, whose rounding in the paint engine may differ slightly
    // from that in Over.
    constexpr int kTolerance = 2;
    for (const ButtonRow& b : kButtons) {
        SCOPED_TRACE(b.name);
        const QColor background = Over(b.background);
        const QImage normal = Paint(b.name, Look::Normal);
        // The button has no text, so its centre shows the bare face.
        EXPECT_TRUE(fptest::IsColour(normal, 40, kMid, background, kTolerance))
            << fptest::Describe(normal, 40, kMid).toStdString();
        // The disabled face is Gray whatever the row says, so it is written here and not in the
        // table.
        const struct {
            Look look;
            const char* colour;
        } states[] = {{Look::Pressed, b.pressed}, {Look::Checked, b.checked}, {Look::Disabled, "Gray"}};
        for (const auto& state : states) {
            const QImage image = Paint(b.name, state.look);
            // The state colours go through Over as well, since some of them are partly or fully
            // transparent.
            EXPECT_TRUE(fptest::IsColour(image, 40, kMid, Over(state.colour), kTolerance))
                << int(state.look) << " " << state.colour << ": " << fptest::Describe(image, 40, kMid).toStdString();
        }
        // The border: b.border pixels of the outset frame, then the face.
        EXPECT_TRUE(fptest::IsColour(normal, b.border, kMid, background, kTolerance))
            << "x " << b.border << ": " << fptest::Describe(normal, b.border, kMid).toStdString();
        // With a border of 2, the pixel at x = 1 is still frame and must differ from the face,
        // while x = 2, checked above, is already face. Without a border there is no frame pixel to
        // look at.
        if (b.border > 0) {
            EXPECT_FALSE(fptest::IsColour(normal, b.border - 1, kMid, background, kTolerance)) << "no frame";
        }
        // Square corners are face (or frame) up to the corner pixel; a
        // rounded one leaves the corner pixel unpainted.
        const bool visibleFace = cSysColor::GetColor(QString::fromLatin1(b.background)).alpha() > 0;
        // With a border, the corner pixel belongs to the frame and not to the face, so only
        // borderless square styles are checked.
        if (b.radius == 0 && b.border == 0) {
            EXPECT_TRUE(fptest::IsColour(normal, 0, 0, background, kTolerance)) << "square corner";
        }
        // A fully transparent face looks like kBase, and so does an unpainted corner, so the two
        // could not be told apart. This leaves out BlackYellow, which has a radius of 3 on
        // TransParentBlack.
        if (b.radius > 0 && visibleFace) {
            // The wider tolerance makes this check stricter, because the corner has to differ
            // clearly from the face and not just by a rounding step.
            EXPECT_FALSE(fptest::IsColour(normal, 0, 0, background, 8)) << "rounded corner";
        }
        // The text colour of the normal look.
        QPushButton button;
        // A fresh button in its normal state. Its text colour is read from the palette that the
        // style sheet sets on polishing, since no text is painted that could be probed.
        button.setStyleSheet(cButtonStyle::Get(QString::fromLatin1(b.name)));
        button.ensurePolished();
        EXPECT_EQ(button.palette().color(QPalette::ButtonText), cSysColor::GetColor(QString::fromLatin1(b.text)));
    }
    // Catches a style that is in the map but has no row in kButtons. It also relies on other tests
    // leaving no extra styles behind in the shared map.
    EXPECT_EQ(cButtonStyle::Map.size(), int(sizeof kButtons / sizeof kButtons[0]));
}

// Unlike cLabelStyle, a miss here prints nothing, so an empty sheet is the caller's only sign of
// it.
TEST(ButtonStyleTest, UnknownButtonStyleIsEmptyWithoutAMessage)
{
    QString sheet = QStringLiteral("x");
    EXPECT_EQ(StdoutOf([&] { sheet = cButtonStyle::Get(QStringLiteral("NoSuchStyle")); }), "");
    EXPECT_TRUE(sheet.isEmpty());
}

TEST(ButtonStyleTest, AStyleNamingAMissingColourUsesRed)
{
    // Only SetStyle runs inside the capture, so the message shows that colours are looked up when
    // a style is set and not when it is fetched. Just one of the five colour names is unknown,
    // hence a single line.
    const std::string out = StdoutOf([] {
        cButtonStyle::SetStyle("Probe", QStringLiteral("NoSuchColour"), QStringLiteral("White"),
                               QStringLiteral("White"), QStringLiteral("Black"), QStringLiteral("Black"), 3, 0);
    });
    EXPECT_EQ(out, "ZEV_ERROR : Color NoSuchColour could not be found in the color map.\n");
    // The trailing border-width ties the match to the normal block; in the other blocks
    // border-style follows the background.
    EXPECT_TRUE(cButtonStyle::Get(QStringLiteral("Probe")).contains(QStringLiteral("background-color: rgba(255, 0, 0, 255);border-width")));
    // Takes the Probe style out of the shared map again; left in, it would upset the count in the
    // painting test if that ran later.
    cButtonStyle::Init();
}

// Init must drop what is already in the maps and not merely add the known styles over it. Other
// tests depend on this to undo their own changes.
TEST(StyleInitTest, InitRebuildsTheMapsFromScratch)
{
    cLabelStyle::Map.insert(QStringLiteral("Stray"), QStringLiteral("x"));
    cButtonStyle::Map.insert(QStringLiteral("Stray"), QStringLiteral("x"));
    cLabelStyle::Init();
    cButtonStyle::Init();
    EXPECT_FALSE(cLabelStyle::Map.contains(QStringLiteral("Stray")));
    EXPECT_FALSE(cButtonStyle::Map.contains(QStringLiteral("Stray")));
}

// Get returns a pointer into one buffer that every call overwrites, so a caller has to copy or use
// the text before asking for the next sheet.
TEST(ScrollBarStyleTest, FillsTheFourColoursIntoOneSharedBuffer)
{
    // In order, the colours go to the end of the sub-page gradient, the add-page, the handle and
    // the pressed handle. Four different ones are used so that a swap would show.
    const char* first = cScrollBarStyle::Get("Green", "GreenDark", "GrayLight", "GrayDark");
    const std::string expected =
        "QScrollBar:vertical {border: 2px solid grey;border-style: solid;background: transparent;min-width: 40px;"
        "margin: 2px 2px 2px 2px;}QScrollBar::add-line:vertical{border: 0px solid grey;height: 0px;"
        "subcontrol-position: bottom;subcontrol-origin: margin;}QScrollBar::sub-line:vertical{border: 0px solid "
        "grey;height: 0px;subcontrol-position: top;subcontrol-origin: margin;}QScrollBar::groove:vertical{color: "
        "orange;background: red;}QScrollBar::sub-page:vertical{background: qlineargradient(x1: 0, y1: 0,    x2: 0, "
        "y2: 1,stop: 0 #0f0, stop: 1 rgba(0, 255, 0, 255));}QScrollBar::add-page:vertical{background: rgba(0, 102, "
        "0, 255);}QScrollBar::handle{background: rgba(192, 192, 192, 255);min-height: 40px;border: 2px solid "
        "white;border-style: solid;min-width:40px;}QScrollBar::handle:pressed{background: rgba(64, 64, 64, 255);}";
    // Must be compared before the second Get, which replaces the text behind this pointer.
    EXPECT_EQ(std::string(first), expected);
    const char* second = cScrollBarStyle::Get("Red", "Red", "Red", "Red");
    // On two char pointers EXPECT_EQ compares the addresses, not the texts, which is what is
    // wanted here.
    EXPECT_EQ(first, second);
    // Read through the old pointer, the text is now that of the second call.
    EXPECT_NE(std::string(first), expected);
}

// A name to look up, the number expected for it, and whether the lookup should print an error;
// name may be null.
struct ScaleNameCase
{
    const char* name;
    int scale;
    bool printed;
};

// Names must match in case, so "vu" is a miss although "VU" is 4. A miss, an empty name and a null
// pointer all give 1, the number of AES, and print a line, so only the output tells them from a
// real AES.
TEST(FpCommonTest, ScaleNamesAreExactAndAMissGivesAes)
{
    const ScaleNameCase cases[] = {
        {"EBU", 0, false}, {"AES", 1, false},    {"DIN", 2, false},   {"BBC", 3, false}, {"VU", 4, false},
        {"EXTVU", 5, false}, {"NORDIC", 6, false}, {"vu", 1, true},     {"", 1, true},     {nullptr, 1, true},
    };
    for (const ScaleNameCase& c : cases) {
        // No scale has the number -1, so a call that never assigned its result would show up.
        int scale = -1;
        const std::string out = StdoutOf([&] { scale = GeteMeterScaleFromName(c.name); });
        // Null is replaced by a word before it goes into the failure message.
        EXPECT_EQ(scale, c.scale) << (c.name ? c.name : "null");
        EXPECT_EQ(!out.empty(), c.printed) << out;
    }
    EXPECT_EQ(StdoutOf([] { (void)GeteMeterScaleFromName("vu"); }), "ZEV_ERROR : Index vu in GeteScaleFromName.\n");
}

// The fallback here is 0, the number of VU, whereas an unknown scale name falls back to AES.
TEST(FpCommonTest, BallisticsNamesAndAMissGivesVu)
{
    EXPECT_EQ(GetMeterScalesBallisticFromName("VU"), 0);
    EXPECT_EQ(GetMeterScalesBallisticFromName("IEC Type I"), 1);
    EXPECT_EQ(GetMeterScalesBallisticFromName("IEC Type II"), 2);
    EXPECT_EQ(GetMeterScalesBallisticFromName("OFF"), 3);
    int ballistic = -1;
    // The names hold spaces and mixed case, as in "IEC Type I", so the spelling with capitals and
    // underscores is a miss. The expected line has to match the printed one exactly, down to its
    // spacing.
    EXPECT_EQ(StdoutOf([&] { ballistic = GetMeterScalesBallisticFromName("IEC_TYPE_I"); }),
              "ZEV_ERROR : Ballastic Name ( IEC_TYPE_I )in GetBallisticFromName.\n");
    // As ballistic started at -1, the 0 must have come from the call.
    EXPECT_EQ(ballistic, 0);
}

} // namespace
