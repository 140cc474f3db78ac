// The System Update page: shows, refreshes, package lists and installer
// messages -> what the page shows and the exact "FpSystemUpdate" requests
// over a real socket; nothing is applied without Yes, nothing is asked once
// the upgrade has started.

#include "menupages/SystemUpdate.h"

#include "FakeWindowSystem.h"
#include "PagesTestSupport.h"
#include "Screenshot.h"
#include "menupages/PageIndex.h"
#include "widgets/ButtonMain.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// The tests feed cSystemUpdate with package lists and installer messages through its slots, click
// its widgets and compare the requests that reach the socket. Showing the page sends this request,
// so a test that shows it before an upgrade has to take the request with Next() before it looks
// for others. Tests that leave the page hidden start with no request pending. A package is applied
// in two steps, a click on a row and then an answer in the confirmation box.
const Doc kGetPackages{"FpSystemUpdate", R"({"Task":"GetPackages"})"};

// The name is put into the JSON text as it is, so it has to be free of quotes and backslashes, as
// "pkg-1.swu" is.
Doc Apply(const std::string& package)
{
    return {"FpSystemUpdate", R"({"Task":"ApplyPackage","Package":")" + package + R"("})"};
}

// The field size is deduced from the array, and at most N - 1 characters are copied. No terminator
// is written, so the field must be zeroed beforehand.
template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::memcpy(field, text, strnlen(text, N - 1));
}

// At most five entries are filled, while the count field can be set apart from them: Packages(5,
// 200) fills five and claims 200. Left at -1, claimed means that the count is the true one.
SystemUpdate_t Packages(int count, int claimed = -1)
{
    SystemUpdate_t s{};
    Put(s.Version, "3.1-4");
    for (int i = 0; i < count && i < 5; ++i) {
        Put(s.Packages[i].PackageDesc, ("Release " + std::to_string(i)).c_str());
        Put(s.Packages[i].PackageFileName, ("pkg-" + std::to_string(i) + ".swu").c_str());
        Put(s.Packages[i].PackageVersion, ("3.2-" + std::to_string(i)).c_str());
    }
    s.PackageCount = static_cast<uint8_t>(claimed < 0 ? count : claimed);
    return s;
}

// The page is built after the socket and the fake window system are in place, and DropPages() lets
// the base class have it destroyed.
class SystemUpdatePageTest : public pagestest::cPagesTest
{
public:
    void SetUp() override
    {
        cPagesTest::SetUp();
        fptest::cFakeWindowSystem::Install();
        mPage = std::make_unique<cSystemUpdate>();
    }
    void DropPages() override { mPage.reset(); }
    // The table's signal is emitted directly, so a row that does not exist can be tried too; the
    // page then gets an index for which it has no package.
    void ClickRow(int row)
    {
        QAbstractItemModel* model = mPage->Table()->model();
        emit mPage->Table()->clicked(model->index(row, 0));
    }
    void Answer(QMessageBox::StandardButton answer) { mPage->ConfirmBox()->button(answer)->click(); }
    // isVisibleTo() tells whether the widget would be visible if the page were, so it also works
    // in tests that keep the page hidden.
    bool Shown(QWidget* w) const { return w->isVisibleTo(mPage.get()); }
    std::unique_ptr<cSystemUpdate> mPage;
};

TEST_F(SystemUpdatePageTest, ShowAsksForPackagesAndAListFillsTheTable)
{
    EXPECT_FALSE(Shown(mPage->RefreshButton()));
    EXPECT_EQ(mPage->Message()->text(), QStringLiteral("Please wait..."));
    mPage->show();
    EXPECT_EQ(Next(), kGetPackages);
    EXPECT_TRUE(mPage->Message()->text().contains(QStringLiteral("Fetching Software Upgrade Packages.")));
    // Refresh stays disabled while a list is awaited and is enabled when the list arrives.
    EXPECT_FALSE(mPage->RefreshButton()->isEnabled());
    SystemUpdate_t list = Packages(2);
    mPage->slotSetSUInfo(&list);
    EXPECT_EQ(mPage->Version()->text(), QStringLiteral("3.1-4"));
    EXPECT_TRUE(Shown(mPage->Table()));
    EXPECT_FALSE(Shown(mPage->Message()));
    EXPECT_TRUE(Shown(mPage->RefreshButton()));
    EXPECT_TRUE(mPage->RefreshButton()->isEnabled());
    ASSERT_EQ(mPage->Table()->model()->rowCount(), 2);
    EXPECT_EQ(mPage->Table()->model()->index(1, 0).data().toString(), QStringLiteral("Release 1"));
    EXPECT_EQ(mPage->Table()->model()->index(1, 1).data().toString(), QStringLiteral("3.2-1"));
    fptest::SaveScreenshot(mPage.get(), "menupages_system_update_list");
    // Refresh sends the same request as showing the page does.
    mPage->RefreshButton()->click();
    EXPECT_EQ(Next(), kGetPackages);
    ExpectNothingMore();
}

// A list with no packages is an answer too: it replaces the fetching text and keeps the table out
// of sight.
TEST_F(SystemUpdatePageTest, EmptyListAfterARefreshSaysNotAvailable)
{
    mPage->show();
    EXPECT_EQ(Next(), kGetPackages);
    SystemUpdate_t none = Packages(0);
    mPage->slotSetSUInfo(&none);
    EXPECT_EQ(mPage->Message()->text(), QStringLiteral("Software Update Package \n Not Available"));
    EXPECT_TRUE(Shown(mPage->Message()));
    EXPECT_FALSE(Shown(mPage->Table()));
    EXPECT_EQ(mPage->Table()->model()->rowCount(), 0);
}

// The page is not shown here, so no package request is in the way and the first one to arrive must
// be the apply request for row 1.
TEST_F(SystemUpdatePageTest, ChoosingAPackageOnlyAfterYes)
{
    ClickRow(0);
    EXPECT_FALSE(mPage->ConfirmBox()->isVisible()) << "no list yet";
    SystemUpdate_t list = Packages(3);
    mPage->slotSetSUInfo(&list);
    ClickRow(2);
    ASSERT_TRUE(mPage->ConfirmBox()->isVisible());
    EXPECT_EQ(mPage->ConfirmBox()->informativeText(), QStringLiteral("Do you want to Update your System to 3.2-2 ? "));
    fptest::SaveScreenshot(mPage->ConfirmBox(), "menupages_system_update_confirm");
    // No closes the question without a request, and the list can still be used: the next click
    // asks again.
    Answer(QMessageBox::No);
    ExpectNothingMore();
    EXPECT_TRUE(Shown(mPage->RefreshButton()));
    ClickRow(1);
    Answer(QMessageBox::Yes);
    EXPECT_EQ(Next(), Apply("pkg-1.swu"));
    EXPECT_FALSE(Shown(mPage->RefreshButton()));
    EXPECT_FALSE(mPage->ConfirmBox()->isVisible());
    ExpectNothingMore();
}

TEST_F(SystemUpdatePageTest, AClaimedCountAboveFiveShowsFiveRows)
{
    SystemUpdate_t list = Packages(5, 200);
    // The last file name has no terminator. The request must hold 63 characters and nothing from
    // the bytes behind the field.
    std::memset(list.Packages[4].PackageFileName, 'p', sizeof(list.Packages[4].PackageFileName));
    mPage->slotSetSUInfo(&list);
    EXPECT_EQ(mPage->Table()->model()->rowCount(), 5);
    ClickRow(4);
    Answer(QMessageBox::Yes);
    EXPECT_EQ(Next(), Apply(std::string(63, 'p'))) << "the name ends inside its field";
    // Rows count from 0, so 5 is the first one after the five shown, whatever count was claimed.
    ClickRow(5);
    EXPECT_FALSE(mPage->ConfirmBox()->isVisible());
    mPage->slotSetSUInfo(nullptr);
    ExpectNothingMore();
}

TEST_F(SystemUpdatePageTest, UpgradeStartedCannotBeLeftAndAsksNothing)
{
    SystemUpdate_t list = Packages(1);
    mPage->slotSetSUInfo(&list);
    mPage->slotSetUpdateMessage("Checking <b>disk</b>");
    // The markup arrives escaped, so the label shows the tags as characters and does not format
    // the word.
    EXPECT_TRUE(mPage->Message()->text().endsWith(QStringLiteral("Checking &lt;b&gt;disk&lt;/b&gt;")))
        << "installer text shown as text";
    // An ordinary message leaves the page usable; the start message below is the one that switches
    // it to upgrading.
    EXPECT_TRUE(Shown(mPage->RefreshButton()));
    mPage->slotSetUpdateMessage("Starting software upgrade");
    EXPECT_TRUE(mPage->Upgrading());
    EXPECT_FALSE(Shown(mPage->BackButton()));
    EXPECT_FALSE(Shown(mPage->RefreshButton()));
    EXPECT_FALSE(Shown(mPage->Table()));
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_system_update_upgrading");
    // A further message, a new list and showing the page again are the events that could bring the
    // buttons back or send a request. Once upgrading, only the message text may change.
    mPage->slotSetUpdateMessage("Writing image 40%");
    mPage->slotSetSUInfo(&list);
    mPage->hide();
    mPage->show();
    EXPECT_FALSE(Shown(mPage->BackButton()));
    EXPECT_FALSE(Shown(mPage->RefreshButton()));
    EXPECT_TRUE(mPage->Message()->text().contains(QStringLiteral("Writing image 40%")));
    ExpectNothingMore();
}

// An installer message is fitted to the room the page has for the message
// box (what the stretches above it hold included), not to the box as a
// short text before it left it: after a short message the longest one
// takes more than the box's minimum height, and fits what it takes.
TEST_F(SystemUpdatePageTest, AMessageIsFittedToTheRoomNotToTheBoxBefore)
{
    const char* const longest = "Installing unit-release-4.2 on the main board: 87 percent done. Please do not "
                                "remove power or the cards until it has restarted.";
    mPage->show();
    EXPECT_EQ(Next(), kGetPackages);
    QLabel* message = mPage->Message();
    mPage->slotSetUpdateMessage("Done.");
    QCoreApplication::processEvents(); // the box takes the size its text asks for
    // This is the starting condition: if the short text did not leave the box at its minimum
    // height, the growth checked below would prove nothing.
    ASSERT_EQ(message->height(), message->minimumHeight());
    mPage->slotSetUpdateMessage(longest);
    QCoreApplication::processEvents();
    EXPECT_GT(message->height(), message->minimumHeight());
    // heightForWidth() gives the height the wrapped text needs at the box's present width, so the
    // comparison shows that no line is cut off.
    EXPECT_LE(message->heightForWidth(message->width()), message->height());
    ExpectNothingMore();
}

// Before an upgrade starts, Back asks for exactly one page change.
TEST_F(SystemUpdatePageTest, BackReturnsToSystemOptions)
{
    QSignalSpy exits(mPage.get(), &cPageBase::sigExitToPage);
    mPage->BackButton()->click();
    ASSERT_EQ(exits.count(), 1);
    EXPECT_EQ(exits.at(0).at(0).toInt(), PAGE_SYSTEM_OPTIONS);
}

} // namespace
