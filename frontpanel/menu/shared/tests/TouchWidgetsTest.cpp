// The menu program's touch widgets: slider, option buttons, switch and the
// package table model.

#include "OptionButton.h"
#include "OptionButtonGroup.h"
#include "SUDataModel.h"
#include "Slider.h"
#include "SwitchButton.h"

#include "JsonParseSystemUpdate.h"
#include "PixelProbe.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "style/SystemColor.h"

#include <QBrush>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using namespace std::chrono_literals;

namespace {

// Drives the touch widgets directly and checks their labels, geometry, signals and pixels. A rule
// that runs through the slider, button and switch tests is that a value set by code changes the
// display silently, while an operator's press or step emits a signal; signal spies are there to
// tell the two apart. Geometry is compared with worked numbers, and colours are sampled at chosen
// points of a grabbed page, so a change of layout also means choosing those points anew. The table
// model is tested against a record that the test changes while the model is using it.
TEST(Slider, LabelShowsTitleAndMultipliedValue)
{
    cSlider slider;
    slider.SetTitle(QStringLiteral("Treble"));
    slider.SetUnit(QStringLiteral("dB"));
    slider.SetStep(2);
    // Range and value count in steps and not in the shown unit: with step 2, value 3 is shown as 3
    // * 2 = 6 dB, while the inner slider stays at 3.
    slider.SetRange(-6, 6);
    slider.SetValue(3);
    EXPECT_EQ(slider.ValueLabel()->text(), QStringLiteral("Treble\n6 dB"));
    EXPECT_EQ(slider.InnerSlider()->value(), 3);
}

TEST(Slider, ValuesOutsideTheRangeAndStepsAtTheEndChangeNothing)
{
    cSlider slider;
    slider.SetRange(0, 10);
    slider.SetValue(10);
    // The spy is attached after the starting value is set, so the count covers just the calls
    // below.
    QSignalSpy changed(&slider, &cSlider::valueChanged);
    const QString label = slider.ValueLabel()->text();
    slider.SetValue(11);
    slider.SetValue(-1);
    // The value already stands at the top of the range, 10, so a step up must neither wrap round,
    // nor move the slider, nor emit.
    slider.Increment();
    EXPECT_EQ(slider.Value(), 10);
    EXPECT_EQ(slider.InnerSlider()->value(), 10);
    EXPECT_EQ(slider.ValueLabel()->text(), label);
    EXPECT_EQ(changed.count(), 0);
    slider.Decrement();
    EXPECT_EQ(slider.Value(), 9);
    ASSERT_EQ(changed.count(), 1); // a knob step is an operator's change
    EXPECT_EQ(changed.at(0).at(0).toInt(), 9);
    slider.SetValue(4); // a value from outside is not
    EXPECT_EQ(changed.count(), 1);
}

// The pressed signal carries the slider itself, so a receiver can tell which of several sliders
// was touched. The style stays until SetDefaultStyle is called; the slider does not drop it by
// itself here.
TEST(Slider, PressTakesTheFocusStyleAndReportsItself)
{
    cSlider slider;
    slider.resize(300, 60);
    slider.show();
    QSignalSpy pressed(&slider, &cSlider::sigSliderPressed);
    EXPECT_EQ(slider.Frame()->styleSheet(), QString::fromLatin1(cSlider::UnfocusedStyle()));
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<QWidget*>(), &slider);
    const QString focused = slider.Frame()->styleSheet();
    // Compares the end of the sheet, because a later rule of equal weight overrides an earlier
    // one: the border that counts has to be the last.
    EXPECT_TRUE(focused.endsWith(QStringLiteral("#MyFrame{ border: 1px solid yellow;}")));
    EXPECT_FALSE(focused.contains(QStringLiteral("/*")));
    slider.SetDefaultStyle();
    EXPECT_TRUE(slider.Frame()->styleSheet().endsWith(QStringLiteral("#MyFrame{ border: 0px solid black;}")));
}

// The rectangles are given by their corner points, both inclusive: x from 5 to 44 is 40 pixels
// wide, and 50 to 209 is 160.
TEST(Slider, GeometryLeavesRoomForTheRangeTexts)
{
    cSlider slider;
    slider.resize(215, 60);
    slider.SetFontSize(12);
    slider.UpdateGeometry();
    // x = 200: label 40 wide, slider 160 wide; no range texts, no band.
    EXPECT_EQ(slider.Frame()->geometry(), QRect(QPoint(0, 0), QPoint(214, 54)));
    EXPECT_EQ(slider.ValueLabel()->geometry(), QRect(QPoint(5, 5), QPoint(44, 49)));
    EXPECT_EQ(slider.InnerSlider()->geometry(), QRect(QPoint(50, 5), QPoint(209, 49)));
    // With range texts the frame starts 12 pixels lower, the same number as the font size set
    // above, and the label inside it loses the same 12 pixels: its bottom goes from 49 to 37.
    slider.SetRangeLabels(QStringLiteral("-12"), QStringLiteral("+12"));
    slider.UpdateGeometry();
    EXPECT_EQ(slider.Frame()->geometry(), QRect(QPoint(0, 12), QPoint(214, 54)));
    EXPECT_EQ(slider.ValueLabel()->geometry(), QRect(QPoint(5, 5), QPoint(44, 37)));
}

// The third constructor argument chooses the direction: 1 gives a vertical group, and 5 and other
// than 1 in the second sample does not. Indexes count from 0, so 3 is the first one outside a
// group of three.
TEST(OptionButtonGroup, ExclusiveButtonsAndIgnoredIndexes)
{
    cOptionButtonGroup group(nullptr, 3, 1);
    EXPECT_TRUE(group.IsVertical());
    EXPECT_EQ(group.Title()->text(), QStringLiteral("Default"));
    group.SetButtonText("A", 0);
    group.SetButtonText("C", 2);
    // These calls with indexes 3, 7 and 9 must be ignored without touching a neighbour or creating
    // a button.
    group.SetButtonText("none", 3);
    group.SetChecked(7);
    group.SetButtonSize(QSize(40, 20), 9);
    EXPECT_EQ(group.Button(3), nullptr);
    QSignalSpy clicked(&group, &cOptionButtonGroup::buttonClicked);
    // A selection made by code checks the button but emits nothing; the click below does emit, and
    // also unchecks button 2.
    group.SetChecked(2);
    EXPECT_TRUE(group.Button(2)->isChecked());
    EXPECT_EQ(clicked.count(), 0);
    group.show();
    QTest::mouseClick(group.Button(0), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(group.Button(2)->isChecked());
    EXPECT_FALSE(cOptionButtonGroup(nullptr, 2, 5).IsVertical());
    // An oversized count is cut to the class's limit, so a wrong number cannot fill the page with
    // buttons.
    EXPECT_EQ(cOptionButtonGroup(nullptr, 1000, 0).Count(), cOptionButtonGroup::kMaxButtons);
}

// Two numberings meet here: Button() takes an index from 0, while SetChecked and the clicked
// signal use ids from 1. Button(2) is therefore the one that reports 3.
TEST(OptionButton, TwoOrThreeOptionsWithIdsFromOne)
{
    cOptionButton option;
    option.resize(300, 40);
    option.show();
    QSignalSpy clicked(&option, &cOptionButton::buttonClicked);
    option.SetTwoOptions(QStringLiteral("Mode"), QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(option.Options(), 2);
    // The third button exists in the two-option form too and is merely hidden, so the test can ask
    // for its state before three options are set.
    EXPECT_FALSE(option.Button(2)->isVisible());
    option.SetChecked(3); // no third option yet
    EXPECT_FALSE(option.Button(2)->isChecked());
    option.SetThreeOptions(QStringLiteral("Mode"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_TRUE(option.Button(2)->isVisible());
    QTest::mouseClick(option.Button(2), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 3);
    // Traced for width 300: each button starts 72 + 4 = 76 after the one before, and the third
    // ends at 224 + 72 = 296, which leaves the gap of 4 at the right edge.
    option.UpdateLayout();
    // W = 300: gap 4, title 60 wide at 4, buttons 72 wide from 72, 148, 224.
    EXPECT_EQ(option.Title()->geometry().x(), 4);
    EXPECT_EQ(option.Title()->geometry().width(), 60);
    EXPECT_EQ(option.Button(0)->geometry().x(), 72);
    EXPECT_EQ(option.Button(1)->geometry().x(), 148);
    EXPECT_EQ(option.Button(2)->geometry().x(), 224);
    EXPECT_EQ(option.Button(2)->geometry().width(), 72);
    QSignalSpy pressed(&option, &cOptionButton::sigSliderPressed);
    // The point (1, 1) lies left of the title, which starts at x = 4, so the press reaches the
    // option widget itself and no button.
    QTest::mousePress(&option, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(SwitchButton, StylesGiveTextsAndSizes)
{
    // Styles 0, 2 and 3 bring their own size and ignore the 90 by 30 rectangle; style 1 takes the
    // rectangle as given.
    const struct {
        int style;
        const char* off;
        const char* on;
        QSize size;
    } rows[] = {{0, "No", "Yes", {60, 24}}, {2, "False", "True", {75, 24}}, {3, "", "", {45, 24}},
                {1, "Off", "On", {90, 30}}};
    for (const auto& row : rows) {
        SwitchButton button(nullptr, row.style, QRect(0, 0, 90, 30));
        EXPECT_EQ(button.size(), row.size) << row.style;
        EXPECT_EQ(button.OffLabel()->text(), QString::fromLatin1(row.off));
        EXPECT_EQ(button.OnLabel()->text(), QString::fromLatin1(row.on));
    }
    SwitchButton other(nullptr, 1, QRect(0, 0, 90, 30));
    // x: width - 34; y: 5 below the top of a 24-pixel switch, kept in the
    // middle of this 30-pixel one.
    EXPECT_EQ(other.OffLabel()->pos(), QPoint(56, 8));
    EXPECT_EQ(other.OnLabel()->pos(), QPoint(15, 8));
}

// Covers both ways to change the switch. SetValue moves knob and track at once and stays silent,
// also when the value is repeated; a press changes the value and emits at once, while the knob
// follows in an animation.
TEST(SwitchButton, SetValuePlacesWithoutSignalAPressAnimatesAndEmits)
{
    SwitchButton button(nullptr, 0, QRect());
    button.show();
    QSignalSpy changed(&button, &SwitchButton::valueChanged);
    EXPECT_EQ(button.Knob()->pos(), QPoint(2, 2));
    EXPECT_EQ(button.Track()->size(), QSize(20, 20));
    button.SetValue(true);
    EXPECT_EQ(button.Knob()->pos(), QPoint(36, 2)); // W - H = 60 - 24
    // The track grows with the switch on: from a square of 24 - 4 = 20 to the full width less the
    // same margin, 60 - 4 = 56.
    EXPECT_EQ(button.Track()->size(), QSize(56, 20));
    button.SetValue(true);
    EXPECT_EQ(changed.count(), 0);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_FALSE(button.GetValue());
    // The animation needs a running event loop, so the position is awaited with events and a limit
    // of two seconds rather than read directly.
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return button.Knob()->pos() == QPoint(2, 2); }, 2000ms));
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return button.Track()->size() == QSize(20, 20); }, 2000ms));
    // A disabled switch gets no mouse input: the count must stay at the one change seen before.
    button.SetEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(button.GetValue());
}

// A switch taller than the styles' 24 pixels (the pages' 42-pixel ones):
// track and knob take its height, on and off, and its texts keep its
// middle; on a light page, the track's green reaches its lower part and no
// dark corner stands around the knob.
TEST(SwitchButton, TrackKnobAndTextsTakeTheSwitchsHeight)
{
    for (int height : {24, 30, 42}) {
        QWidget page;
        page.setGeometry(0, 0, 320, 240);
        page.setStyleSheet(QStringLiteral("background:white"));
        // The page is the parent and deletes the switch, so the bare new needs no delete.
        auto* button = new SwitchButton(&page, 1, QRect(10, 10, 200, height));
        page.show();
        // The texts are placed for 24 pixels and move down by half of the extra height: 0, 3 and 9
        // for the three heights, which puts the text at y = 5, 8 and 14.
        const int shift = (height - 24) / 2;
        EXPECT_EQ(button->OnLabel()->pos(), QPoint(15, 5 + shift)) << height;
        EXPECT_EQ(button->OffLabel()->pos(), QPoint(200 - 34, 5 + shift)) << height;
        EXPECT_EQ(button->Knob()->height(), height - 3) << height;
        EXPECT_EQ(button->Track()->size(), QSize(height - 4, height - 4)) << height;
        button->SetValue(true);
        EXPECT_EQ(button->Track()->size(), QSize(196, height - 4)) << height;
        const QImage image = fptest::Grab(&page);
        fptest::SaveScreenshot(image, QStringLiteral("menu-switch-%1px").arg(height));
        // Low in the track, between the text and the knob; beside the
        // knob's round edge, inside its box.
        const QPoint low(10 + 100, 10 + height - 5);
        EXPECT_TRUE(fptest::IsColour(image, low.x(), low.y(), QColor(154, 190, 50), 60))
            << height << " " << fptest::Describe(image, low.x(), low.y()).toStdString();
        // Taken just inside the knob's box and mapped to page coordinates, since the image is of
        // the whole page. A dark box corner would have a grey value near 0, hence the lower limit
        // of 80.
        const QPoint corner = button->Knob()->mapTo(&page, QPoint(1, 1));
        EXPECT_GT(qGray(image.pixel(corner)), 80) << height << " " << fptest::Describe(image, corner.x(), corner.y()).toStdString();
    }
}

// A switch that a layout widens after it is built (the settings pages'
// grids): on, the knob stands at its new right end over the track; off,
// the "Off" text keeps its place from the right edge.
TEST(SwitchButton, AWidenedSwitchTakesKnobTrackAndTextToItsRightEnd)
{
    QWidget page;
    page.setGeometry(0, 0, 320, 240);
    auto* button = new SwitchButton(&page, 1, QRect(110, 140, 150, 42));
    page.show();
    // Switched on before the resize, so the knob already stands at the old right end, 150 - 42 =
    // 108, and has to be moved to 158 by the resize itself.
    button->SetValue(true);
    button->resize(200, 42);
    EXPECT_EQ(button->Knob()->pos(), QPoint(200 - 42, 2));
    EXPECT_EQ(button->Track()->size(), QSize(196, 38));
    EXPECT_EQ(button->OffLabel()->x(), 200 - 34);
    button->SetValue(false);
    // Now narrower and off: the knob and the square track must stay at the left, and just the
    // "Off" text follows the right edge.
    button->resize(180, 42);
    EXPECT_EQ(button->Knob()->pos(), QPoint(2, 2));
    EXPECT_EQ(button->Track()->size(), QSize(38, 38));
    EXPECT_EQ(button->OffLabel()->x(), 180 - 34);
}

// Checks the empty model first: without a record it has no rows but already its two columns.
TEST(SUDataModel, RowsFromThePackagesOfTheRecord)
{
    cSUDataModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    SystemUpdate_t update{};
    update.PackageCount = 2;
    std::strcpy(update.Packages[0].PackageDesc, "Main firmware");
    std::strcpy(update.Packages[0].PackageVersion, "4.2");
    // Fills the whole field, so the model has to stop at the field's 64 bytes and not search for a
    // terminator in the version text behind it.
    std::memset(update.Packages[1].PackageDesc, 'd', sizeof(update.Packages[1].PackageDesc)); // no terminator
    std::strcpy(update.Packages[1].PackageVersion, "4.3");
    EXPECT_TRUE(model.SetPackages(&update));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Main firmware"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("4.2"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QString(64, QLatin1Char('d')));
    // 132 is 128 + 4, Qt's vertical and horizontal centre flags together.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    // The two rows must differ in background; column 1 is used for the first and column 0 for the
    // second.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
              cSysColor::GetColor(QStringLiteral("DarkOliveGreen")));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              cSysColor::GetColor(QStringLiteral("GreenDark")));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // Row 2 lies just past the two packages and must give an invalid value, not data from an
    // unused entry of the record.
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    // 35 is 1 + 2 + 32: selectable, editable and enabled in Qt's item flags.
    EXPECT_EQ(static_cast<int>(model.flags(model.index(0, 0))), 35);
    // Changed without another SetPackages call, and the model sees it: it keeps a pointer to the
    // record and reads it anew, so the record has to outlive its use by the model.
    update.PackageCount = 200; // never read beyond the record's five
    EXPECT_EQ(model.rowCount(), 5);
}

// Puts the widgets on one page, for a picture to look at and two colour checks. The page owns them
// all through the parent argument.
TEST(TouchWidgets, Screenshot)
{
    QWidget page;
    page.setGeometry(0, 0, 320, 240);
    page.setStyleSheet(QStringLiteral("background:black"));
    auto* slider = new cSlider(&page);
    slider->setGeometry(5, 5, 310, 60);
    slider->SetTitle(QStringLiteral("Treble"));
    slider->SetUnit(QStringLiteral("dB"));
    slider->SetStep(2);
    slider->SetRange(-6, 6);
    slider->SetValue(2);
    slider->SetRangeLabels(QStringLiteral("-12"), QStringLiteral("+12"));
    slider->SetFontSize(12);
    slider->UpdateGeometry();
    auto* option = new cOptionButton(&page);
    option->setGeometry(5, 75, 310, 40);
    option->SetThreeOptions(QStringLiteral("Mute"), QStringLiteral("Never"), QStringLiteral("Phones"),
                            QStringLiteral("Always"));
    // An id from 1, so this selects "Phones"; the same number passed to the button group below is
    // an index from 0 and selects "Both".
    option->SetChecked(2);
    auto* group = new cOptionButtonGroup(&page, 3, 0);
    group->setGeometry(5, 120, 230, 75);
    group->SetTitle("Alarm");
    group->SetButtonText("Over", 0);
    group->SetButtonText("Under", 1);
    group->SetButtonText("Both", 2);
    group->SetChecked(2);
    // Style 0 brings its own 60 by 24 size, so the empty rectangle is enough and move() gives the
    // place.
    auto* on = new SwitchButton(&page, 0, QRect());
    on->move(245, 130);
    on->SetValue(true);
    auto* off = new SwitchButton(&page, 0, QRect());
    off->move(245, 165);
    page.show();
    fptest::SaveScreenshot(&page, QStringLiteral("menu-touch-widgets"));
    // The samples are taken at half the width, x = 245 + 30, three pixels below each switch's top.
    // On, the track is 56 wide and covers that point; off, it is 20 wide and ends well before it.
    const QImage image = fptest::Grab(&page);
    // The switched-on track is green above its text; the off switch has
    // no green there.
    EXPECT_TRUE(fptest::IsColour(image, 245 + 30, 130 + 3, QColor(154, 190, 50), 50))
        << fptest::Describe(image, 275, 133).toStdString();
    EXPECT_FALSE(fptest::IsColour(image, 245 + 30, 165 + 3, QColor(154, 190, 50), 50))
        << fptest::Describe(image, 275, 168).toStdString();
}

} // namespace
// On a page whose style sheet gives its widgets a background (as the
// settings pages' containers do), the knob's box shows no square of that
// background around the knob, on and off.
TEST(SwitchButton, APagesStyledBackgroundStandsNoSquareAroundTheKnob)
{
    QWidget page;
    page.setGeometry(0, 0, 320, 240);
    page.setStyleSheet(QStringLiteral("background:black"));
    auto* button = new SwitchButton(&page, 1, QRect(120, 45, 150, 42));
    page.show();
    for (bool on : {true, false}) {
        button->SetValue(on);
        const QImage image = fptest::Grab(&page);
        fptest::SaveScreenshot(image, QStringLiteral("menu-switch-styled-page-%1").arg(on ? "on" : "off"));
        // The box's corner towards the switch's middle (the outer one lies
        // by the switch's rounded end, where the page shows rightly).
        QWidget* knob = button->Knob();
        // On, the knob stands at the right and its inner corner is the left one, x = 1; off, it
        // stands at the left and the inner corner is at width - 2. Both lie one pixel inside the
        // box.
        const QPoint corner = knob->mapTo(&page, QPoint(on ? 1 : knob->width() - 2, 1));
        EXPECT_GT(qGray(image.pixel(corner)), 80)
            << (on ? "on " : "off ") << fptest::Describe(image, corner.x(), corner.y()).toStdString();
    }
}
