// Styled widgets: labels and buttons with the panel's look, the volume and
// balance sliders (marker position and colour by pixel probes), the text
// picker, the loudness box and the fixed-position panel.

#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "widgets/Area.h"
#include "widgets/BalanceSlider.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/FontFit.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"
#include "widgets/LoudnessDisplayWidget.h"
#include "widgets/TextFit.h"
#include "widgets/TextSlider.h"
#include "widgets/VolumeSlider.h"

#include "PaintedTextCheck.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "TextFitCheck.h"

#include "testsupport/CaptureStd.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fptest;
using testsupport::StdoutOf;

namespace {

// Builds one widget at a time, sets it through its setters or mouse clicks, and compares texts,
// geometry, fonts and style sheets with fixed values. What only painting can tell is read from a
// grabbed image by pixel probes with a colour tolerance, wide on the volume marker's ramp and
// narrow on flat colours. Signal spies catch what the text picker and the loudness box report. The
// expected pixel positions belong to the widget sizes given in each test, so changing a size means
// working them out again.
const QColor kGreen(0, 255, 0);
// The lower end of the green marker's ramp; the yellow and red markers keep one colour from top to
// bottom.
const QColor kGreenDark(0, 102, 0);
const QColor kYellow(255, 221, 51);
const QColor kRed(255, 0, 0);
const QColor kOrange(255, 128, 0);
const QColor kPanel(40, 44, 64); // a background none of the sliders paints

TEST(LabelStyledTest, HasThePanelLookAndShowsPlainText)
{
    cLabelStyled label;
    EXPECT_EQ(label.styleSheet(), cLabelStyle::Get(QStringLiteral("YellowLightBlack")));
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(label.font().pixelSize(), 12);
    EXPECT_TRUE(label.font().fixedPitch());
    EXPECT_FALSE(label.font().italic());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.setText(QStringLiteral("<b>Bold</b>"));
    label.resize(200, 30);
    label.show();
    // Shown as it stands: the tags take room instead of making text bold.
    const QImage plain = Grab(&label);
    label.setTextFormat(Qt::RichText);
    const QImage rich = Grab(&label);
    EXPECT_NE(plain, rich);
}

TEST(LabelStyledTest, ElidedTextFitsTheWidth)
{
    cLabelStyled label;
    label.resize(80, 20);
    label.SetElidedText(QStringLiteral("A notification title far too long for the label"));
    // U+2026 is the ellipsis as one character, not three dots.
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), 80);
}

TEST(LabelStyledTest, FontFittingShrinksAndStopsAtOnePoint)
{
    QLabel label;
    label.resize(200, 40);
    SetFontPoints(&label, 20);
    // The label's own 20 points are the upper limit: a short text has room to spare and still gets
    // no larger size.
    EXPECT_EQ(cLabelStyled::GetFontSize(QStringLiteral("Short"), &label), 20);
    const int shrunk = cLabelStyled::GetFontSize(QStringLiteral("A much longer title than the label can hold at twenty points"), &label);
    EXPECT_LT(shrunk, 20);
    EXPECT_GE(shrunk, 1);
    QLabel tiny;
    tiny.resize(2, 2);
    SetFontPoints(&tiny, 12);
    // No size fits in 2 by 2 pixels, so the search ends at its floor of 1. Qt refuses a point size
    // of 0 or less, so the result can still be set on a font.
    EXPECT_EQ(cLabelStyled::GetFontSize(QStringLiteral("Nothing fits here"), &tiny), 1);
    EXPECT_EQ(label.font().pointSize(), 20); // the label is not changed
}

TEST(LabelMenuTest, IsAnItalicTitleAtTheTopLeft)
{
    cLabelMenu title;
    EXPECT_EQ(title.geometry(), QRect(10, 11, 200, 28));
    EXPECT_TRUE(title.font().italic());
    EXPECT_EQ(title.font().pixelSize(), 16);
    EXPECT_EQ(title.styleSheet(), cLabelStyle::Get(QStringLiteral("BlackPlum")));
}

TEST(ButtonStyledTest, HasThePanelLookAndTakesAnImageOnlyWhenGiven)
{
    cButtonStyled button;
    EXPECT_EQ(button.styleSheet(), cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    EXPECT_FALSE(button.isCheckable());
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.font().pixelSize(), 12);
    // A null path must leave the button as it was, neither flat nor with an icon.
    button.SetBackgroundImage(nullptr);
    EXPECT_FALSE(button.isFlat());
    EXPECT_TRUE(button.icon().isNull());
    // The file does not exist, yet the button turns flat and gets the icon size: a path being
    // given decides this, not whether a picture loads.
    button.SetBackgroundImage("/nonexistent/picture.png");
    EXPECT_TRUE(button.isFlat());
    EXPECT_EQ(button.iconSize(), QSize(220, 63));
}

TEST(ButtonMainTest, IsTheMenuButtonAtTheTopRight)
{
    cButtonMain button;
    EXPECT_EQ(button.geometry(), QRect(180, 5, 130, 30));
    EXPECT_EQ(button.text(), QStringLiteral("Menu"));
    EXPECT_EQ(button.font().pixelSize(), 20);
}

// The marker is 15 pixels wide and drawn from y 0; row 10 crosses it. Along
// a row the green ramp changes by less than 12 per part.
int MarkerRun(const QImage& image, int left)
{
    // Takes the marker's own left pixel as the reference colour, so the same count works for a
    // green, yellow or red marker.
    return RowRun(image, 10, left, +1, PixelAt(image, left, 10), 12);
}

TEST(VolumeSliderTest, MarkerPositionFollowsTheVolume)
{
    VolumeSlider slider(QPoint(0, 0), QSize(200, 70), kPanel, true);
    slider.show();
    const struct
    {
        float volume;
        // The marker travels 144 pixels, from 41 to 185. Volume 50 gives 41 + 72 = 113, and 61
        // gives 41 + 87.84, rounded to 129.
        int left;
    } cases[] = {{0.0f, 41}, {100.0f, 185}, {61.0f, 129}, {50.0f, 113}};
    for (const auto& c : cases) {
        slider.SetVolume(c.volume);
        EXPECT_EQ(slider.MarkerRect().left(), c.left) << c.volume;
        EXPECT_EQ(slider.MarkerRect().width(), 15);
        const QImage image = Grab(&slider);
        const QColor colour = c.volume > 80 ? kRed : (c.volume < 61 ? kGreen : kYellow);
        // The tolerance is wide because row 10 already lies some way down the ramp from the pure
        // top colour.
        EXPECT_TRUE(IsColour(image, c.left, 10, colour, 60)) << c.volume << " " << Describe(image, c.left, 10).toStdString();
        EXPECT_EQ(MarkerRun(image, c.left), 15) << c.volume;
        // The run is counted to the right only. The pixel just left of it must differ, or the
        // marker could begin earlier than its rectangle says.
        EXPECT_FALSE(IsColour(image, c.left - 1, 10, PixelAt(image, c.left, 10), 12))
            << Describe(image, c.left - 1, 10).toStdString();
    }
}

// The pages' slider (134 x 25): the volume register's values up to 1023
// show whole in their label, with two blank columns to the marker even at
// volume 0, as painted (PaintedTextCheck.h).
TEST(VolumeSliderTest, TheRegistersValuesShowWholeBesideTheMarker)
{
    VolumeSlider slider(QPoint(0, 0), QSize(134, 25), kPanel, true);
    slider.show();
    QString found;
    for (float volume : {0.0f, 1.0f, 50.0f, 100.0f}) {
        // Pairs each volume with each register value, since the marker's place decides how much
        // room the label has.
        for (float value : {0.0f, 12.0f, 512.0f, 1023.0f}) {
            // The volume goes first: SetVolume writes its own number into the label, so in the
            // other order the register's value would be lost.
            slider.SetVolume(volume);
            slider.SetVolumeLabel(value);
            found += CheckPaintedTexts(&slider, QStringLiteral("slider"),
                                       QStringLiteral("volume %1 value %2").arg(volume).arg(value));
            EXPECT_EQ(slider.ValueLabel()->text(), QString::number(value)) << value;
        }
    }
    // Misfits from all sixteen pairs are gathered and reported together, rather than stopping at
    // the first.
    EXPECT_TRUE(found.isEmpty()) << found.toStdString();
}

TEST(VolumeSliderTest, MarkerColourByVolumeBand)
{
    VolumeSlider slider(QPoint(0, 0), QSize(200, 70), kPanel, true);
    slider.show();
    const struct
    {
        float volume;
        QColor top;
        // The rows sit on both sides of the band limits: 61 and 80 are still yellow, while 60.5 is
        // green and 80.5 red.
        QColor bottom;
    } cases[] = {{61.0f, kYellow, kYellow}, {80.0f, kYellow, kYellow}, {80.5f, kRed, kRed},
                 {60.5f, kGreen, kGreenDark}, {0.0f, kGreen, kGreenDark}};
    for (const auto& c : cases) {
        slider.SetVolume(c.volume);
        const QImage image = Grab(&slider);
        const QRect m = slider.MarkerRect();
        // The ramp runs from the marker's first place (49, 0) to (63, 69).
        EXPECT_TRUE(IsColour(image, m.left() + 1, 0, c.top, 40)) << c.volume << " "
                                                                  << Describe(image, m.left() + 1, 0).toStdString();
        // Probes lie one pixel inside the marker's edges. With the marker at 41 and 15 wide,
        // right() is 55 and the probe is at 54.
        EXPECT_TRUE(IsColour(image, m.right() - 1, 68, c.bottom, 40))
            << c.volume << " " << Describe(image, m.right() - 1, 68).toStdString();
        // Up to six significant digits without trailing zeros, so 60.5 shows as "60.5" and 61 as
        // "61".
        EXPECT_EQ(slider.ValueLabel()->text(), QString::number(c.volume, 'g', 6));
    }
    SaveScreenshot(&slider, QStringLiteral("widget-volume-slider"));
}

TEST(VolumeSliderTest, RefusesValuesOutsideZeroToHundred)
{
    VolumeSlider slider(QPoint(0, 0), QSize(200, 70), kPanel, true);
    // A valid value to fall back on: each refused one must leave both the volume and the label at
    // 40.
    slider.SetVolume(40.0f);
    // NaN compares false with every number, so a test of the form "below 0 or above 100" alone
    // would let it through.
    for (float bad : {100.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(StdoutOf([&] { slider.SetVolume(bad); }), "ZEV_ERROR : Volume Slider value passed is invalid.\n");
        EXPECT_EQ(slider.GetVolume(), 40.0f);
        EXPECT_EQ(slider.ValueLabel()->text(), QStringLiteral("40"));
    }
    // The label has no 0 to 100 limit and is apart from the volume, which stays at 40.
    slider.SetVolumeLabel(123.5f);
    EXPECT_EQ(slider.ValueLabel()->text(), QStringLiteral("123.5"));
    EXPECT_EQ(slider.GetVolume(), 40.0f);
}

TEST(BalanceSliderTest, OrangeMarkerOverTwoWedges)
{
    BalanceSlider slider(QPoint(0, 0), QSize(200, 70), kPanel, true);
    slider.show();
    slider.SetBalance(50.0f, 50.0f);
    EXPECT_EQ(slider.MarkerRect().left(), 97);
    const QImage image = Grab(&slider);
    // The balance marker is 10 pixels wide and of one flat colour, so a tolerance of 2 is enough
    // here.
    EXPECT_EQ(RowRun(image, 10, 97, +1, kOrange, 2), 10);
    EXPECT_TRUE(IsColour(image, 170, 60, QColor(194, 194, 34), 2)) << Describe(image, 170, 60).toStdString();
    EXPECT_TRUE(IsColour(image, 40, 60, QColor(68, 204, 255), 2)) << Describe(image, 40, 60).toStdString();
    SaveScreenshot(&slider, QStringLiteral("widget-balance-slider"));
    EXPECT_EQ(StdoutOf([&] { slider.SetBalance(101.0f, 0.0f); }),
              "ZEV_ERROR : Balance Slider value passed is invalid.\n");
    // The refused 101 leaves the marker where 50 had put it.
    EXPECT_EQ(slider.MarkerRect().left(), 97);
    slider.SetBalance(0.0f, 250.0f); // the second value is not checked
    // The first value places the marker: 0 puts it at 25 and 50 at 97, so 50 parts move it 72
    // pixels.
    EXPECT_EQ(slider.MarkerRect().left(), 25);
}

// Compares the whole text, so "<" does not find the "<<" button. Returns null when no button bears
// the text.
QPushButton* Arrow(TextSlider& slider, const char* text)
{
    for (QPushButton* b : slider.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(text))
            return b;
    }
    return nullptr;
}

QMap<int, QString> Items(std::initializer_list<const char*> texts)
{
    QMap<int, QString> items;
    for (const char* t : texts)
        items.insert(items.size(), QString::fromLatin1(t));
    return items;
}

TEST(TextSliderTest, ArrowsWrapAndReportIndexAndText)
{
    TextSlider slider(QPoint(0, 0), QSize(200, 40), kPanel, true);
    slider.show();
    // SetData returns 0 on success and selects the first entry; it returns -1 for an empty list.
    ASSERT_EQ(slider.SetData(Items({"AES", "EBU", "DIN"})), 0);
    EXPECT_EQ(slider.Text(), QStringLiteral("AES"));
    QSignalSpy spy(&slider, &TextSlider::sigButtonClicked);
    ASSERT_EQ(slider.SetIndexValue(2), 0);
    // Setting the index from code emits nothing; the signal is left to clicks on the arrows.
    EXPECT_EQ(spy.count(), 0);
    // From the last index, 2, one step forward wraps to 0; the step back below wraps from 0 to 2.
    QTest::mouseClick(Arrow(slider, ">"), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("AES"));
    QTest::mouseClick(Arrow(slider, "<"), Qt::LeftButton);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).at(1).toString(), QStringLiteral("DIN"));
    // Indexes outside 0 to 2 are refused with -1, and the selection stays where the last click
    // left it.
    EXPECT_EQ(slider.SetIndexValue(3), -1);
    EXPECT_EQ(slider.SetIndexValue(-1), -1);
    EXPECT_EQ(slider.GetIndexValue(), 2);
}

TEST(TextSliderTest, DoubleArrowsStepAndRestartAtTheEnds)
{
    TextSlider slider(QPoint(0, 0), QSize(200, 40), kPanel, true);
    slider.AddExtraScrollBtns(2);
    slider.show();
    // Four arrows, each 30 pixels wide: the double ones sit at the outer edges and the single ones
    // next to them, which leaves x 60 to 139 of the 200 between them.
    EXPECT_EQ(Arrow(slider, "<<")->geometry(), QRect(0, 0, 30, 40));
    EXPECT_EQ(Arrow(slider, "<")->geometry(), QRect(30, 0, 30, 40));
    EXPECT_EQ(Arrow(slider, ">")->geometry(), QRect(140, 0, 30, 40));
    EXPECT_EQ(Arrow(slider, ">>")->geometry(), QRect(170, 0, 30, 40));
    slider.SetData(Items({"A", "B", "C"}));
    QSignalSpy spy(&slider, &TextSlider::sigButtonClicked);
    // Puts the index back to the middle, so that both double steps start from 1.
    slider.SetIndexValue(1);
    QTest::mouseClick(Arrow(slider, ">>"), Qt::LeftButton);
    EXPECT_EQ(spy.last().at(0).toInt(), 0); // 3 reaches the end: back to 0, not 3 mod 3
    slider.SetIndexValue(1);
    QTest::mouseClick(Arrow(slider, "<<"), Qt::LeftButton);
    // 1 - 2 falls below the first entry, so the step lands on the last one, index 2.
    EXPECT_EQ(spy.last().at(0).toInt(), 2);
    EXPECT_EQ(spy.last().at(1).toString(), QStringLiteral("C"));
}

TEST(TextSliderTest, EmptyListKeepsTheLabelAndStillReports)
{
    TextSlider slider(QPoint(0, 0), QSize(200, 40), kPanel, true);
    slider.show();
    EXPECT_EQ(slider.SetData({}), -1);
    EXPECT_EQ(slider.Text(), QStringLiteral("Undefined"));
    QSignalSpy spy(&slider, &TextSlider::sigButtonClicked);
    QTest::mouseClick(Arrow(slider, "<"), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // With no entries a click still emits, with index -1 and the text the label shows, so a
    // receiver must expect -1.
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("Undefined"));
}

TEST(TextSliderTest, DisabledSliderShowsTheGrayLabelStyle)
{
    TextSlider slider(QPoint(0, 0), QSize(200, 40), kPanel, true);
    // Any sheet that differs from the gray one would do; the test needs to see it replaced and
    // then restored.
    const QString sheet = cButtonStyle::Get(QStringLiteral("PinkRedSquare"));
    slider.SetStyleSheetLabel(sheet);
    QLabel* label = slider.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    slider.setEnabled(false);
    EXPECT_EQ(label->styleSheet(), cButtonStyle::Get(QStringLiteral("LightGrayBlack")));
    EXPECT_FALSE(label->isEnabled());
    slider.setEnabled(true);
    // The sheet set earlier must outlast the disabled state, so the gray style may not overwrite
    // the stored one.
    EXPECT_EQ(label->styleSheet(), sheet);
    EXPECT_TRUE(label->isEnabled());
}

TEST(LoudnessDisplayWidgetTest, LayoutOfTitleValueAndUnit)
{
    cLoudnessDisplayWidget box(QPoint(0, 0), QSize(100, 100), Qt::black, true);
    // Each label keeps 2 pixels from both sides of the 100 wide box, hence the width of 96.
    EXPECT_EQ(box.TitleLabel()->geometry(), QRect(2, 2, 96, 26));
    EXPECT_EQ(box.ValueLabel()->geometry(), QRect(2, 38, 96, 42));
    EXPECT_EQ(box.UnitLabel()->geometry(), QRect(2, 82, 96, 16));
    EXPECT_EQ(box.TitleLabel()->text(), QStringLiteral("Dialnorm"));
    EXPECT_EQ(box.ValueLabel()->text(), QStringLiteral("22"));
    EXPECT_EQ(box.UnitLabel()->text(), QStringLiteral("dBFS"));
    box.show();
    box.SetLineColor(QColor(255, 255, 0));
    const QImage image = Grab(&box);
    // Row 32 lies in the gap between the title, which ends at row 27, and the value, which starts
    // at 38, so the probe meets the line and no text.
    EXPECT_TRUE(IsColour(image, 50, 32, QColor(255, 255, 0))) << Describe(image, 50, 32).toStdString();
    box.SetValues(QStringLiteral("Integrated"), QStringLiteral("-23.0"), QStringLiteral("LUFS"));
    SaveScreenshot(&box, QStringLiteral("widget-loudness-box"));
}

TEST(LoudnessDisplayWidgetTest, TitleFontOnlyShrinksThroughSetTitle)
{
    cLoudnessDisplayWidget box(QPoint(0, 0), QSize(100, 100), Qt::black, true);
    const int start = PointSizeOf(box.TitleLabel()->font());
    box.SetTitle(QStringLiteral("Integrated Loudness Range Over Programme"));
    const int shrunk = PointSizeOf(box.TitleLabel()->font());
    EXPECT_LT(shrunk, start);
    box.SetTitle(QStringLiteral("LRA"));
    // A short title does not win the larger size back: SetTitle only ever reduces the font.
    EXPECT_EQ(PointSizeOf(box.TitleLabel()->font()), shrunk);
    // SetTitleFont sets the size outright, so it is the way to enlarge the title again after a
    // long one.
    box.SetTitleFont(QStringLiteral("LRA"), 14);
    EXPECT_EQ(PointSizeOf(box.TitleLabel()->font()), 14);
}

TEST(LoudnessDisplayWidgetTest, EveryEventIsAnnounced)
{
    cLoudnessDisplayWidget box(QPoint(0, 0), QSize(100, 100), Qt::black, true);
    // Attached before show(), so that the show event is counted too.
    QSignalSpy spy(&box, &cLoudnessDisplayWidget::sigWidgetEvent);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(50, 50));
    // A lower bound, because the platform adds events of its own, such as painting, in numbers
    // that vary.
    EXPECT_GE(spy.count(), 3); // show, press, release at least
}

// A rich text with a word that no line of the label holds (a checksum): as
// the label lays it out the word runs past the label's edge, which the
// text check sees; fitted, the word is broken across lines and every
// character stays, at a readable size inside the label.
TEST(TextFitTest, ARichWordNoLineHoldsIsBrokenAcrossLines)
{
    QLabel label;
    label.setGeometry(0, 0, 240, 120);
    label.setTextFormat(Qt::RichText);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignCenter);
    // Leaves 220 by 100 pixels of the label for the text.
    label.setMargin(10);
    QFont font = label.font();
    font.setPixelSize(16);
    label.setFont(font);
    label.show();
    const QString word(100, QLatin1Char('W'));
    const QString html = QStringLiteral("<span style=\" font-size:18pt;\"><b>Checking.</b></span><br>") + word;
    label.setText(html);
    // Proves that the check sees the overrun; without this, finding nothing after the fitting
    // would mean little.
    EXPECT_FALSE(MisfitTexts(&label).empty()) << "the word runs past the label as it stands";
    ShowFittedRich(&label, html);
    EXPECT_TRUE(MisfitTexts(&label).empty()) << Describe(QStringLiteral("label"), MisfitTexts(&label)).toStdString();
    QTextDocument shown;
    shown.setHtml(label.text());
    // U+200B is a zero-width space, a place where a line may break without showing. With those
    // removed, the text must equal the original, and the line break tag reads back as a newline.
    EXPECT_EQ(shown.toPlainText().remove(QChar(0x200B)), QStringLiteral("Checking.\n") + word);
    SaveScreenshot(&label, QStringLiteral("widgets-rich-text-long-word"));
}

TEST(AreaTest, FilledOrKeepingItsPixels)
{
    Area filled(QPoint(10, 20), QSize(80, 40), QColor(92, 8, 99), true);
    EXPECT_EQ(filled.geometry(), QRect(10, 20, 80, 40));
    // Equal minimum and maximum sizes fix the area, so a layout cannot stretch or shrink it.
    EXPECT_EQ(filled.minimumSize(), QSize(80, 40));
    EXPECT_EQ(filled.maximumSize(), QSize(80, 40));
    filled.show();
    const QImage image = Grab(&filled);
    EXPECT_TRUE(IsColour(image, 40, 20, QColor(92, 8, 99)));
    Area bare(QPoint(0, 0), QSize(80, 40), QColor(92, 8, 99), false);
    EXPECT_FALSE(bare.autoFillBackground());
    // This attribute promises Qt that the widget paints all its pixels itself, so Qt does not
    // erase them first. Together with the missing background fill, this keeps what was there
    // before.
    EXPECT_TRUE(bare.testAttribute(Qt::WA_OpaquePaintEvent));
}

} // namespace
