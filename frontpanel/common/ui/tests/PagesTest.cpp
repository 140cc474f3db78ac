// The page base, the Dolby programs' main-menu page and the notification
// page: geometry, signals, font fitting, and the notification's colours per
// level by pixel probes. Every page state is also saved as a screenshot.

#include "pages/Notification.h"
#include "pages/PageBase.h"
#include "pages/PageMainMenu.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/FontFit.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include "PixelProbe.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "TextFitCheck.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace fptest;

namespace {

// Pictures from the build's own run root, so the screenshots show them.
class PagesTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture. The last argument lets it replace a
    // UNIT_ROOT that is already set in the environment.
    static void SetUpTestSuite() { ::setenv("UNIT_ROOT", FP_IMAGE_ROOT, 1); }
    // Removes the variable instead of restoring an earlier value, so tests that run later in the
    // same process find it unset.
    static void TearDownTestSuite() { ::unsetenv("UNIT_ROOT"); }
};

// Overrides the slot behind the notification button, so a click can be observed as a count without
// any notification page.
class CountingPage : public cPageBase
{
public:
    int shown = 0;
    void sltShowNotification() override { ++shown; }
};

// Geometry and hidden state are read before the page is shown, the colour and the label
// afterwards, since they need a page on screen.
TEST_F(PagesTest, PageBaseIsABlack320x240PageWithHiddenExtras)
{
    CountingPage page;
    EXPECT_EQ(page.geometry(), QRect(0, 0, 320, 240));
    EXPECT_TRUE(page.autoFillBackground());
    QPushButton* notify = page.NotificationButton();
    EXPECT_EQ(notify->geometry(), QRect(272, 190, 52, 44));
    EXPECT_EQ(notify->iconSize(), QSize(52, 44));
    // isHidden() reads the widget's own flag. isVisible() would prove nothing at this point,
    // because a child of a page not yet shown is not visible in any case.
    EXPECT_TRUE(notify->isHidden());
    QLabel* label = page.VolumeBalanceLabel();
    EXPECT_EQ(label->geometry(), QRect(148, 10, 198, 30));
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(label->styleSheet(), cButtonStyle::Get(QStringLiteral("Gray")));

    page.show();
    const QImage image = Grab(&page);
    EXPECT_TRUE(IsColour(image, 100, 100, Qt::black));

    // Volume and balance write to the same label, so the later call wins. The text can be set
    // while the label is still hidden; ShowVolBaLbl() alone makes it appear.
    page.SetVolume(42);
    EXPECT_EQ(label->text(), QStringLiteral("Volume : 42"));
    page.SetBalance(40, 60);
    EXPECT_EQ(label->text(), QStringLiteral("L : 40 / R : 60"));
    page.ShowVolBaLbl(true);
    EXPECT_TRUE(label->isVisible());
    SaveScreenshot(&page, QStringLiteral("page-base-balance"));

    // The page leaves this button hidden, so it is shown first for the click to reach it.
    notify->show();
    QTest::mouseClick(notify, Qt::LeftButton);
    EXPECT_EQ(page.shown, 1);
}

TEST_F(PagesTest, FontSizeForLabelSearchesUpAndDown)
{
    QLabel label;
    SetFontPoints(&label, 16);
    QFont font = label.font();
    const QString word = QStringLiteral("Fill");
    // Measured in a 1000 by 1000 area so that the word is not wrapped, which gives its natural
    // size at 16 points.
    const QRect exact = QFontMetrics(font).boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::TextWordWrap, word);
    // The boundary case: a label exactly as large as its text keeps the current size, neither
    // growing nor shrinking.
    label.resize(exact.size());
    EXPECT_EQ(cPageBase::GetFontSizeForLabel(word, &label), 16);

    label.resize(300, 60);
    const QString text = QStringLiteral("Loudness alarm");
    const int grown = cPageBase::GetFontSizeForLabel(text, &label);
    EXPECT_GT(grown, 16);
    // Restates the fit rule to check the result independently. The comparison is strict: in a
    // label 300 wide, whose right edge is 299, a text 300 wide gives 299 < 299 and does not fit.
    // It changes a copy of the font, so the label keeps its own.
    auto fits = [&](int points) {
        font.setPointSize(points);
        const QRect r = QFontMetrics(font).boundingRect(label.rect(), Qt::AlignLeft | Qt::TextWordWrap, text);
        return r.right() - r.left() < label.rect().right() && r.bottom() - r.top() < label.rect().bottom();
    };
    EXPECT_TRUE(fits(grown));
    // One point more must fail, which shows that the search returned the largest size that fits
    // and did not stop early.
    EXPECT_FALSE(fits(grown + 1));

    label.resize(60, 20);
    const int shrunk = cPageBase::GetFontSizeForLabel(text, &label);
    EXPECT_LT(shrunk, 16);
    EXPECT_GE(shrunk, 1);
    // One point is the floor of the search, returned even when the text does not fit at that size.
    EXPECT_TRUE(shrunk == 1 || fits(shrunk));
    EXPECT_EQ(label.font().pointSize(), 16); // unchanged
}

// Buttons fill the grid row by row: number i goes to row i / 2 and column i % 2, so "Exit" with i
// = 4 stands alone in row 2.
TEST_F(PagesTest, MainMenuButtonsFillTwoColumnsAndSwitchScreens)
{
    cMainMenuPage page;
    EXPECT_EQ(page.findChild<cLabelMenu*>()->text(), QStringLiteral("Dolby Menu"));
    const char* names[] = {"Dolby Meters", "Atmos Grid", "Dolby Metadata", "Video", "Exit"};
    for (int i = 0; i < 5; ++i)
        page.AddButton(names[i], uint8_t(i + 2), nullptr);
    // Each point is used as row and column, in that order, not as horizontal and vertical
    // position.
    const QPoint cells[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    QSignalSpy spy(&page, &cMainMenuPage::sigSwitchScreen);
    page.show();
    for (int i = 0; i < 5; ++i) {
        // A null item means an empty cell. That is asserted because the lines below use the item's
        // widget.
        QLayoutItem* item = page.Grid()->itemAtPosition(cells[i].x(), cells[i].y());
        ASSERT_NE(item, nullptr) << i;
        auto* button = qobject_cast<cButtonStyled*>(item->widget());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(names[i]));
        // 20 pixels, or smaller where the name is wider than its cell.
        EXPECT_LE(QFontInfo(button->font()).pixelSize(), 20);
        EXPECT_GE(QFontInfo(button->font()).pixelSize(), kReadablePixels);
        QTest::mouseClick(button, Qt::LeftButton);
        // One click must emit exactly one signal. Asserted, since the next line reads the last
        // recorded one.
        ASSERT_EQ(spy.count(), i + 1);
        // The signal carries the number given to AddButton(), here i + 2, and not the button's
        // position.
        EXPECT_EQ(spy.last().at(0).toInt(), i + 2);
    }
    // The short names keep the designed size; every name is whole.
    for (int i : {3, 4})
        EXPECT_EQ(static_cast<QPushButton*>(page.Grid()->itemAtPosition(cells[i].x(), cells[i].y())->widget())
                      ->font()
                      .pixelSize(),
                  20)
            << names[i];
    EXPECT_TRUE(MisfitTexts(&page).empty()) << Describe(QStringLiteral("Dolby Menu"), MisfitTexts(&page)).toStdString();
    SaveScreenshot(&page, QStringLiteral("page-main-menu"));
}

// The page and the icon have separate colours because they differ for a level outside the four
// known ones: the page is black and the icon's background red.
struct LevelCase
{
    int level;
    QColor page;
    QColor icon;
    bool backShown;
    const char* name;
};

// Each case uses a new page, because a critical notification would keep later ones of lower level
// from showing.
TEST_F(PagesTest, NotificationColoursFollowTheLevel)
{
    const LevelCase cases[] = {
        {20, QColor(68, 204, 255), QColor(68, 204, 255), true, "info"},
        {30, QColor(255, 128, 0), QColor(255, 128, 0), true, "warning"},
        {40, QColor(255, 128, 0), QColor(255, 128, 0), true, "error"},
        {10, QColor(0, 0, 0), QColor(255, 0, 0), true, "other"},
        {50, QColor(255, 0, 0), QColor(255, 0, 0), false, "critical"},
    };
    for (const LevelCase& c : cases) {
        Notification page;
        page.show();
        page.SetNotification(c.level, "Input lost", "SDI input 1 has lost its signal.", 3);
        const QImage image = Grab(&page);
        // The pixel is near the lower left corner of the 320 by 240 page, where the page's own
        // colour shows.
        EXPECT_TRUE(IsColour(image, 3, 230, c.page)) << c.level << " " << Describe(image, 3, 230).toStdString();
        // The icon's corner: the glyph leaves it to the icon's background.
        EXPECT_TRUE(IsColour(image, 11, 8, c.icon)) << c.level << " " << Describe(image, 11, 8).toStdString();
        EXPECT_EQ(page.BackButton()->isVisible(), c.backShown) << c.level;
        EXPECT_EQ(page.IsCritical(), c.level == 50);
        EXPECT_EQ(page.PreviousPage(), 3);
        // A level without a meaning of its own has no picture, so 10 is the one case here with an
        // empty pixmap.
        EXPECT_EQ(page.IconLabel()->pixmap(Qt::ReturnByValue).isNull(), c.level == 10) << c.level;
        SaveScreenshot(image, QStringLiteral("page-notification-") + QLatin1String(c.name));
    }
}

// While a critical notification stands, a lower level changes neither the title nor the page to
// return to: both stay as the first call set them. A second critical one replaces title and
// message.
TEST_F(PagesTest, AfterACriticalNotificationOnlyCriticalOnesReplaceIt)
{
    Notification page;
    page.show();
    page.SetNotification(50, "Fan failure", "The unit is overheating.", 1);
    page.SetNotification(20, "Preset recalled", "Preset 4", 2);
    EXPECT_EQ(page.TitleLabel()->text(), QStringLiteral("Fan failure"));
    EXPECT_EQ(page.PreviousPage(), 1);
    EXPECT_TRUE(IsColour(Grab(&page), 3, 230, QColor(255, 0, 0)));
    page.SetNotification(50, "Power failure", "Supply B lost.", 2);
    EXPECT_EQ(page.TitleLabel()->text(), QStringLiteral("Power failure"));
    EXPECT_EQ(page.MessageLabel()->text(), QStringLiteral("Supply B lost."));
    // The Back button stays away for the second critical notification too, so touching the page is
    // the way to leave it.
    EXPECT_FALSE(page.BackButton()->isVisible());
}

// A critical notification stands until the operator touches it away; the
// next notification of any level then shows, with its Back button.
TEST_F(PagesTest, ADismissedCriticalNotificationGivesWayToTheNextOne)
{
    Notification page;
    page.show();
    page.SetNotification(50, "Power supply 2 failed", "The unit runs on one supply.", 4);
    QSignalSpy exits(&page, &cPageBase::sigExitToPreviousPage);
    // Clicks the page itself, at a point near its lower right corner, as a critical notification
    // shows no Back button. With nothing kept underneath, this dismisses it and asks to leave the
    // page in one step.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(300, 220));
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(page.IsCritical());
    page.SetNotification(30, "Fan slow", "Fan 1 turns below its rated speed.", 4);
    EXPECT_EQ(page.TitleLabel()->text(), QStringLiteral("Fan slow"));
    EXPECT_EQ(page.MessageLabel()->text(), QStringLiteral("Fan 1 turns below its rated speed."));
    EXPECT_TRUE(page.BackButton()->isVisible());
    const QImage image = Grab(&page);
    EXPECT_TRUE(IsColour(image, 3, 230, QColor(255, 128, 0))) << Describe(image, 3, 230).toStdString();
    SaveScreenshot(image, QStringLiteral("page-notification-after-dismissed-critical"));
}

// What a critical notification's dismissal shows of the notifications that
// arrived while it stood: the most severe of them (of one level the latest),
// with its Back button, returning where the latest of them asked; a warning
// or error stays on the page, information is stored and the page is left.
struct KeptCase
{
    const char* name;
    std::vector<std::pair<int, const char*>> under; // level and title, in order of arrival
    // Title expected after the dismissal.
    const char* shown;
    // True when the page remains for the operator to read, which makes the exit signal wait for
    // the Back button.
    bool stays;
    QColor page;
};

// Severity picks the text and arrival picks the return page, independently. In "warning, error,
// warning" the three arrive with pages 5, 6 and 7: the error in the middle is shown, but Back
// leads to 7.
TEST_F(PagesTest, TheMostSevereNotificationUnderACriticalOneShowsOnceItIsDismissed)
{
    const QColor orange(255, 128, 0);
    const QColor blue(68, 204, 255);
    const KeptCase cases[] = {
        {"error, information", {{40, "Disk error"}, {20, "Preset recalled"}}, "Disk error", true, orange},
        {"warning, error, warning", {{30, "Fan slow"}, {40, "Disk error"}, {30, "Fan stopped"}}, "Disk error", true,
         orange},
        {"information", {{20, "Preset recalled"}}, "Preset recalled", false, blue},
        {"warning, information", {{30, "Fan slow"}, {20, "Preset recalled"}}, "Fan slow", true, orange},
        {"information, warning", {{20, "Preset recalled"}, {30, "Fan slow"}}, "Fan slow", true, orange},
        {"error, error: the latest", {{40, "Disk error"}, {40, "Clock lost"}}, "Clock lost", true, orange},
        {"warning, warning: the latest", {{30, "Fan slow"}, {30, "Fan stopped"}}, "Fan stopped", true, orange},
        {"error, another critical, information", {{40, "Disk error"}, {50, "Power supply 1 failed"}, {20, "Preset"}},
         "Disk error", true, orange},
    };
    for (const KeptCase& c : cases) {
        Notification page;
        page.show();
        page.SetNotification(50, "Power supply 2 failed", "The unit runs on one supply.", 4);
        // Raised before each call, so every arrival has its own number and the final value belongs
        // to the latest one.
        int returnPage = 4;
        for (const auto& [level, title] : c.under)
            page.SetNotification(level, title, "as it happened", ++returnPage);
        EXPECT_TRUE(page.IsCritical()) << c.name;
        // Matches the start only, because one case puts a second critical notification with
        // another supply number in place of the first.
        EXPECT_TRUE(page.TitleLabel()->text().startsWith(QStringLiteral("Power supply"))) << c.name;
        QSignalSpy exits(&page, &cPageBase::sigExitToPreviousPage);
        QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(300, 220));
        // For information alone the same touch that dismisses the critical notification also
        // leaves the page; for a warning or an error no signal may come yet.
        EXPECT_EQ(exits.count(), c.stays ? 0 : 1) << c.name;
        EXPECT_FALSE(page.IsCritical()) << c.name;
        EXPECT_EQ(page.TitleLabel()->text().toStdString(), c.shown) << c.name;
        EXPECT_EQ(page.MessageLabel()->text().toStdString(), "as it happened") << c.name;
        EXPECT_EQ(page.PreviousPage(), returnPage) << c.name;
        // Checks the button's own flag, so the result does not depend on the page being on screen.
        EXPECT_FALSE(page.BackButton()->isHidden()) << c.name;
        const QImage image = Grab(&page);
        EXPECT_TRUE(IsColour(image, 3, 230, c.page)) << c.name << " " << Describe(image, 3, 230).toStdString();
        // The loop variable refers to the array element itself, so the pointer difference is the
        // case's index, and it keeps the file names distinct.
        SaveScreenshot(image, QStringLiteral("page-notification-kept-under-critical-%1").arg(&c - cases));
        if (c.stays) {
            // Leaving the kept notification takes a second action, and that one emits the signal
            // that was held back.
            QTest::mouseClick(page.BackButton(), Qt::LeftButton);
            EXPECT_EQ(exits.count(), 1) << c.name;
        }
    }
}

// A dismissed critical notification is never shown again as if it stood:
// with nothing kept under it, the page says there is no notification.
TEST_F(PagesTest, ADismissedCriticalNotificationIsNotShownAgain)
{
    Notification page;
    page.show();
    page.SetNotification(50, "Power supply 2 failed", "The unit runs on one supply.", 4);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(300, 220));
    // Hiding and showing the page again stands for the operator coming back to it later, when the
    // old text must be gone.
    page.hide();
    page.show();
    EXPECT_EQ(page.TitleLabel()->text(), QString::fromLatin1(Notification::kNoneTitle));
    EXPECT_EQ(page.MessageLabel()->text(), QString());
    EXPECT_TRUE(page.IconLabel()->pixmap(Qt::ReturnByValue).isNull());
    const QImage image = Grab(&page);
    EXPECT_TRUE(IsColour(image, 3, 230, QColor(Qt::black))) << Describe(image, 3, 230).toStdString();
    SaveScreenshot(image, QStringLiteral("page-notification-after-dismissed-critical-alone"));
}

// A title is set smaller, then on two lines, and cut (ending in "...") only
// when it fits the title box at no readable size: a title that fits at
// some size shows whole, one that fits as designed keeps its 16 points, and
// the letters stay inside the box.
TEST_F(PagesTest, LongTitlesShrinkAndWrapBeforeTheyAreCut)
{
    // One page serves all rows, so each title must also start again from the designed size and not
    // from what the previous one left. Level 20 lets each call replace the one before.
    Notification page;
    page.show();
    const struct
    {
        std::string title;
        bool whole;
        bool designed;
    } rows[] = {
        {"Fan failure", true, true},
        {"Reference clock lost on SDI input 3 now", true, false}, // 39 bytes, the most a title has
        {std::string(39, 'W'), false, false},                      // fits at no readable size
    };
    for (const auto& r : rows) {
        page.SetNotification(20, r.title.c_str(), "m", 0);
        const cLabelMenu* title = page.TitleLabel();
        if (r.whole) {
            // simplified() turns the line break of a wrapped title into a single space, so a title
            // on two lines still compares equal to the original.
            EXPECT_EQ(title->text().simplified(), QString::fromStdString(r.title)) << r.title;
        } else {
            // The cut is marked with the single character U+2026, not with three full stops.
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << r.title;
        }
        if (r.designed) {
            EXPECT_EQ(title->font().pointSize(), 16) << r.title;
        }
        // Holds for the cut title as well: the text is shortened before its letters go below the
        // readable size.
        EXPECT_GE(QFontInfo(title->font()).pixelSize(), kReadablePixels) << r.title;
        EXPECT_TRUE(title->rect().contains(LabelTextRect(title))) << r.title;
    }
}

TEST_F(PagesTest, NotificationTextIsShownAsPlainText)
{
    Notification page;
    // Both strings contain markup and an entity that a label left to detect the format itself
    // could render. They have to appear character for character.
    page.SetNotification(20, "<b>Title</b>", "<img src=\"/etc/passwd\">&amp;", 0);
    EXPECT_EQ(page.MessageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.TitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.MessageLabel()->text(), QStringLiteral("<img src=\"/etc/passwd\">&amp;"));
    // Null pointers are accepted and give an empty message.
    page.SetNotification(20, nullptr, nullptr, 0);
    EXPECT_EQ(page.MessageLabel()->text(), QString());
}

// Both ways out emit the same signal. Nothing here is connected to it, so the page stays up after
// the first exit and the second can be tried on it.
TEST_F(PagesTest, NotificationIsLeftByBackOrByTouchingThePage)
{
    Notification page;
    page.show();
    QSignalSpy spy(&page, &cPageBase::sigExitToPreviousPage);
    QTest::mouseClick(page.BackButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(300, 220));
    EXPECT_EQ(spy.count(), 2);
}

// This notification was not dismissed, so showing the page again brings it back with its colour,
// in contrast to a critical one that was touched away.
TEST_F(PagesTest, NotificationKeepsItsColourWhenShownAgain)
{
    Notification page;
    page.show();
    page.SetNotification(30, "Clock", "Reference unlocked", 0);
    page.hide();
    QWidget other;
    other.show();
    page.show();
    // Events have to be processed before the page counts as shown. The wait is limited to a
    // second, and the test stops here if the page does not appear.
    ASSERT_TRUE(WaitWithEvents([&] { return page.isVisible(); }, std::chrono::milliseconds(1000)));
    EXPECT_TRUE(IsColour(Grab(&page), 3, 230, QColor(255, 128, 0)));
}

} // namespace
