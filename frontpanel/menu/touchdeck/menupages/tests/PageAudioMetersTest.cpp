// The audio meters hand-over page: showing it hands the screen to the meter
// display program with one exact "Switch" document on the peers' socket,
// minimises the menu and returns it to its main page; before its publisher
// is set it sends nothing and stays.

#include "menupages/PageAudioMeters.h"

#include "PagesTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace touchdeck;
using pagestest::Doc;

class PageAudioMetersTest : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        // A page of the window's page stack, not a window of its own.
        mStack = std::make_unique<QWidget>();
        mPage = new cPageAudioMeters(mStack.get());
        mPage->hide();
        mStack->show();
    }
    void DropPages() override { mStack.reset(); }
    std::unique_ptr<QWidget> mStack;
    cPageAudioMeters* mPage = nullptr;
};

TEST_F(PageAudioMetersTest, ShowingThePageHandsTheScreenToTheMeterDisplaysOnce)
{
    mPage->InitPublisher(mPeerPub.get());
    QSignalSpy minimise(mPage, &cPageAudioMeters::sigMinimizeApp);
    QSignalSpy menu(mPage, &cPageBase::sigExitToMainMenu);
    // The main window leaves the page at once; here the menu's answer is a hide.
    QObject::connect(mPage, &cPageBase::sigExitToMainMenu, mPage, &QWidget::hide);
    mPage->show();
    EXPECT_EQ(Next(), (Doc{"Switch", R"({"AppName":"Barview","Show":true,"SourceAppName":"Touchdeck"})"}));
    ExpectNothingMore();
    EXPECT_EQ(minimise.count(), 1);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_TRUE(mPage->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(mPage->isVisible());
    // Each visit hands over again.
    mPage->show();
    EXPECT_EQ(Next(), (Doc{"Switch", R"({"AppName":"Barview","Show":true,"SourceAppName":"Touchdeck"})"}));
    EXPECT_EQ(menu.count(), 2);
}

TEST_F(PageAudioMetersTest, BeforeItsPublisherThePageSendsNothingAndStays)
{
    QSignalSpy minimise(mPage, &cPageAudioMeters::sigMinimizeApp);
    QSignalSpy menu(mPage, &cPageBase::sigExitToMainMenu);
    mPage->show();
    ExpectNothingMore();
    EXPECT_EQ(minimise.count(), 0);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_TRUE(mPage->isVisible());
    EXPECT_FALSE(mPage->windowState() & Qt::WindowMinimized);
}

} // namespace
