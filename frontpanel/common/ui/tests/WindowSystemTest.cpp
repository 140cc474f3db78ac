// The window-system seam: the Qt back end on a desktop-like platform, and
// the recording stand-in tests install.

#include "display/QtWindowSystem.h"
#include "display/WindowSystem.h"

#include "FakeWindowSystem.h"
#include "QtWait.h"

#include "Singleton.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace fptest;
using std::chrono::milliseconds;

namespace {

// Checks the window system reached through its singleton, first with the Qt back end and then with
// a recording fake in its place. The Qt tests show, minimise and hide real widgets and wait on the
// event loop for changes of state that the platform reports later. The fake only notes its calls
// and answers from its own records. The instance outlives a test body, so each test ends by
// resetting the singletons.
class WindowSystemTest : public ::testing::Test
{
protected:
    // Without this a fake or a changed background would carry over into the next test, which
    // expects the default back end.
    void TearDown() override { SingletonRegistry::ResetAll(); }
};

TEST_F(WindowSystemTest, TheQtBackEndIsTheDefault)
{
    // The cast gives null when the instance is of another type, so the assertion below checks
    // which back end was made.
    auto* qt = dynamic_cast<cQtWindowSystem*>(cWindowSystem::GetInstance());
    ASSERT_NE(qt, nullptr);
    EXPECT_FALSE(cQtWindowSystem::IsFramebufferPlatform()); // offscreen in tests
    EXPECT_EQ(qt->Background().color(), QColor(Qt::black));
    qt->SetBackground(QBrush(Qt::transparent));
    EXPECT_EQ(qt->Background().color(), QColor(Qt::transparent));
}

TEST_F(WindowSystemTest, QtBackEndShowsMinimisesAndTellsWhoIsInFront)
{
    cWindowSystem* ws = cWindowSystem::GetInstance();
    QWidget window;
    window.resize(320, 240);
    EXPECT_FALSE(ws->IsInFront(&window));
    ws->BringToFront(&window);
    EXPECT_TRUE(window.isVisible());
    // Activation arrives through the event loop, so being in front is waited for, while visibility
    // holds as soon as the call returns.
    EXPECT_TRUE(WaitWithEvents([&] { return ws->IsInFront(&window); }, milliseconds(2000)));
    ws->Minimise(&window);
    EXPECT_TRUE(WaitWithEvents([&] { return window.isMinimized(); }, milliseconds(2000)));
    EXPECT_FALSE(ws->IsInFront(&window));
    ws->BringToFront(&window);
    EXPECT_TRUE(WaitWithEvents([&] { return ws->IsInFront(&window); }, milliseconds(2000)));
    // A null window is a valid question, and the answer is no.
    EXPECT_FALSE(ws->IsInFront(nullptr));
}

TEST_F(WindowSystemTest, AWindowShownBesideAnotherStaysInFront)
{
    // Each display is its own window: showing the second takes the focus
    // from the first, which the operator still sees.
    cWindowSystem* ws = cWindowSystem::GetInstance();
    QWidget first;
    QWidget second;
    ws->BringToFront(&first);
    // The first window must really have been active, or its losing the focus below would prove
    // nothing.
    ASSERT_TRUE(WaitWithEvents([&] { return first.isActiveWindow(); }, milliseconds(2000)));
    ws->BringToFront(&second);
    ASSERT_TRUE(WaitWithEvents([&] { return second.isActiveWindow(); }, milliseconds(2000)));
    EXPECT_FALSE(first.isActiveWindow());
    // Being in front is thus not the same as being active: the first window has lost the focus but
    // still counts until it is hidden.
    EXPECT_TRUE(ws->IsInFront(&first));
    EXPECT_TRUE(ws->IsInFront(&second));
    first.hide();
    EXPECT_FALSE(ws->IsInFront(&first));
}

TEST_F(WindowSystemTest, AnInstalledFakeRecordsEveryCall)
{
    cFakeWindowSystem* fake = cFakeWindowSystem::Install();
    ASSERT_EQ(cWindowSystem::GetInstance(), fake);
    QWidget window;
    window.setObjectName(QStringLiteral("Codecview"));
    cWindowSystem::GetInstance()->SetBackground(QBrush(Qt::black));
    cWindowSystem::GetInstance()->BringToFront(&window);
    EXPECT_TRUE(cWindowSystem::GetInstance()->IsInFront(&window));
    // Overrides the answer that BringToFront had set, so a test can play a window being covered.
    fake->SetInFront(&window, false);
    EXPECT_FALSE(cWindowSystem::GetInstance()->IsInFront(&window));
    cWindowSystem::GetInstance()->Minimise(&window);
    // The calls are compared in order; SetInFront and the IsInFront questions leave no entry. The
    // colour is written with its alpha first, so opaque black is #ff000000.
    EXPECT_EQ(fake->Calls(), (QStringList{QStringLiteral("background #ff000000"), QStringLiteral("front Codecview"),
                                          QStringLiteral("minimise Codecview")}));
    EXPECT_FALSE(window.isVisible()); // the fake touches no window
    // After the reset the next request builds the Qt back end again, so the pointer to the fake
    // must not be used from here on.
    SingletonRegistry::ResetAll();
    EXPECT_NE(dynamic_cast<cQtWindowSystem*>(cWindowSystem::GetInstance()), nullptr);
}

} // namespace
