// The meter pages' tap and hold: each case feeds the gesture a sequence of
// touches and names what it reports, and where. A case that waits for the
// hold runs with a short hold time and waits for it with a deadline; the
// others run with a hold time no test run reaches, so a slow machine cannot
// turn their taps into holds. (The hold time runs on the event loop, which
// runs only while a case waits for its hold.)

#include "meters/TapHoldGesture.h"

#include "QtWait.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs a table of touch sequences through the gesture and compares the strings its two callbacks
// add to a local list with the expected ones, in order. Each row gets a gesture of its own.
// Presses, moves and releases reach it as mouse events, a cancel is a direct call, and a wait for
// the hold spins the event loop until the list shows it. Once the row is played out, no hold may
// still be pending. A second test feeds an event that is no touch.
constexpr int kShortHoldMs = 5;
constexpr int kUnreachedHoldMs = 3600 * 1000;

// Press, Move and Release index kMouseType, so these three must stay first and in that table's
// order. WaitHold and Cancel have no entry there and must not be passed to Feed.
enum class Step { Press, Move, Release, WaitHold, Cancel };

struct Touch {
    Step step;
    // Read for a press, move or release only; the other steps leave it as {}, the point 0,0.
    QPoint at;
};

struct Case {
    const char* name;
    std::vector<Touch> touches;
    std::vector<std::string> reported;
};

// GoogleTest finds this through the namespace of Case and names a failing row by its text instead
// of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Where(const char* what, const QPoint& p)
{
    return std::string(what) + "@" + std::to_string(p.x()) + "," + std::to_string(p.y());
}

const QEvent::Type kMouseType[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease};

bool Feed(cTapHoldGesture& gesture, Step step, const QPoint& at)
{
    // The buttons argument is the state after the event, so a release carries no button there
    // although the left one caused it.
    QMouseEvent event(kMouseType[static_cast<int>(step)], at, Qt::LeftButton,
                      step == Step::Release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // A new mouse event starts out accepted. Unless it is ignored first, the check below would
    // pass for a gesture that never accepted it.
    event.ignore();
    const bool taken = gesture.Feed(&event);
    return taken && event.isAccepted();
}

bool WaitsForHold(const Case& c)
{
    for (const Touch& t : c.touches)
        if (t.step == Step::WaitHold)
            return true;
    return false;
}

const Case kCases[] = {
    {"a release before the hold time is a tap where it lifts",
     {{Step::Press, {10, 20}}, {Step::Release, {12, 22}}},
     {"tap@12,22"}},
    {"a press kept past the hold time is one hold, its release no tap",
     {{Step::Press, {10, 20}}, {Step::WaitHold, {}}, {Step::Release, {10, 20}}},
     {"hold@10,20"}},
    {"a finger moved away holds where it was last seen",
     {{Step::Press, {10, 20}}, {Step::Move, {200, 150}}, {Step::WaitHold, {}}, {Step::Release, {210, 160}}},
     {"hold@200,150"}},
    {"a finger moved away and lifted early taps where it lifts",
     {{Step::Press, {10, 20}}, {Step::Move, {200, 150}}, {Step::Release, {210, 160}}},
     {"tap@210,160"}},
    {"after a hold cancelled (the page hid), the next touch taps",
     {{Step::Press, {10, 20}}, {Step::WaitHold, {}}, {Step::Cancel, {}}, {Step::Press, {30, 40}},
      {Step::Release, {30, 40}}},
     {"hold@10,20", "tap@30,40"}},
    {"a press after a hold whose release never came starts afresh",
     {{Step::Press, {10, 20}}, {Step::WaitHold, {}}, {Step::Press, {30, 40}}, {Step::Release, {30, 40}}},
     {"hold@10,20", "tap@30,40"}},
    {"a cancelled press neither taps nor holds",
     {{Step::Press, {10, 20}}, {Step::Cancel, {}}},
     {}},
};

class TapHoldGestureTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TapHoldGestureTest, ReportsTheGesture)
{
    const Case& c = GetParam();
    std::vector<std::string> reported;
    // One waiting step is enough to choose the 5 ms hold; a row without one gets an hour.
    cTapHoldGesture gesture(
        WaitsForHold(c) ? kShortHoldMs : kUnreachedHoldMs,
        [&](const QPoint& p) { reported.push_back(Where("tap", p)); },
        [&](const QPoint& p) { reported.push_back(Where("hold", p)); });
    // Counts the holds due so far, so a row with a second wait would need a second hold and could
    // not pass on the first.
    size_t holds = 0;
    for (const Touch& t : c.touches) {
        switch (t.step) {
        case Step::WaitHold:
            ++holds;
            ASSERT_TRUE(fptest::WaitWithEvents(
                [&] {
                    size_t seen = 0;
                    // Searching backwards from position 0 can match only at the start, so this
                    // counts the entries that begin with "hold" and passes over taps.
                    for (const std::string& r : reported)
                        seen += r.rfind("hold", 0) == 0 ? 1 : 0;
                    return seen == holds;
                },
                10s))
                << "no hold after the hold time";
            EXPECT_FALSE(gesture.HoldPending());
            break;
        case Step::Cancel:
            gesture.Cancel();
            EXPECT_FALSE(gesture.HoldPending());
            break;
        default:
            EXPECT_TRUE(Feed(gesture, t.step, t.at)) << "the gesture takes and accepts every touch";
        }
    }
    EXPECT_FALSE(gesture.HoldPending()) << "no hold is left to come after the last touch";
    // Compares order and number too, so a tap reported on the release after a hold fails the row.
    EXPECT_EQ(reported, c.reported);
}

INSTANTIATE_TEST_SUITE_P(Touches, TapHoldGestureTest, ::testing::ValuesIn(kCases));

TEST(TapHoldGestureEvents, LeavesOtherEventsToThePage)
{
    int reports = 0;
    cTapHoldGesture gesture(kUnreachedHoldMs, [&](const QPoint&) { ++reports; }, [&](const QPoint&) { ++reports; });
    QEvent show(QEvent::Show);
    EXPECT_FALSE(gesture.Feed(&show));
    EXPECT_FALSE(gesture.HoldPending());
    EXPECT_EQ(reports, 0);
}

} // namespace
