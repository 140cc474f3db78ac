// The menu's page routing and passcode lock as logic: the routing matrix
// (requests x lock state -> page in front), and the rule above it that a
// gated page never comes to the front without its code accepted at its
// gate, over every entry path x page x lock state and over long random
// walks.

#include "shell/PageRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace touchdeck;

namespace {

// A lock state: the lock, which pages the menu information locked, and
// whether menu information has arrived at all.
struct LockState
{
    const char* name;
    // When false, Apply() leaves the router as Start() left it, and the lock and locked values
    // beside it have no effect.
    bool menuInfo;
    bool lock;
    std::vector<int> locked;
};

// Replays one menu information message: the lock comes with BeginMenuInfo(), the page locks follow
// between Begin and End. ClearLocks() goes before the SetLocked() calls, as after them it would
// wipe the locks just set. The call expects a router on which Start() has run.
void Apply(cPageRouter& router, const LockState& state)
{
    if (!state.menuInfo)
        return;
    router.BeginMenuInfo(state.lock);
    router.ClearLocks();
    for (int page : state.locked)
        router.SetLocked(page, true);
    router.EndMenuInfo();
}

struct MatrixRow
{
    // Becomes part of the test's name through the generator at INSTANTIATE_TEST_SUITE_P, so it
    // must be unique in the table and hold just letters, digits and underscores; a space or a dash
    // makes googletest reject it.
    const char* name;
    LockState state;
    // Results of earlier requests in a row are dropped; what the last one returns must equal
    // front, and so must Current() afterwards.
    std::function<int(cPageRouter&)> steps; // the requests; returns the last result
    int front;
    int requested; // PAGE_NONE: not checked
};

const LockState kNoInfo{"no menu information", false, true, {}};
const LockState kNetworkLocked{"lock on, Network locked", true, true, {PAGE_NETWORK}};
const LockState kUnitLocked{"lock on, Unit Settings locked", true, true, {PAGE_UNIT_SETTINGS}};
// Holds two locked pages under a lock that is off, to tell two rules apart: Network goes through
// to the front, while Passcode Settings still ends at the gate.
const LockState kLockOff{"lock off, Network locked", true, false, {PAGE_NETWORK, PAGE_PASSCODE_SETTINGS}};
const LockState kUpdateLocked{"lock on, System Update locked", true, true, {PAGE_SYSTEM_UPDATE}};
const LockState kNothingLocked{"lock on, nothing locked", true, true, {}};

// Each row starts from a fresh router with its lock state applied. The rows copy the LockState
// constants, which therefore have to be defined above the table in this file, since such objects
// are initialized from top to bottom.
const MatrixRow kMatrix[] = {
    {"LockedPageExitOpensTheGate", kNetworkLocked, [](cPageRouter& r) { return r.ExitToPage(PAGE_NETWORK); },
     PAGE_PASSCODE, PAGE_NETWORK},
    {"AcceptedCodeShowsTheRequestedPage", kNetworkLocked,
     [](cPageRouter& r) {
         // Puts the gate in front with Network as the requested page; the acceptance that follows
         // is expected to return that page, not the one the operator came from.
         r.ExitToPage(PAGE_NETWORK);
         return r.PassCodeAccepted();
     },
     PAGE_NETWORK, PAGE_NETWORK},
    {"MainMenuButtonGatesASubMenu", kUnitLocked, [](cPageRouter& r) { return r.SwitchPage(PAGE_UNIT_SETTINGS); },
     PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"SubMenuExitWithoutItsCodeGoesToTheGate", kUnitLocked,
     [](cPageRouter& r) { return r.ExitToPage(PAGE_UNIT_SETTINGS); }, PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"SubMenuExitAfterItsCodeIsNotAskedAgain", kUnitLocked,
     [](cPageRouter& r) {
         r.SwitchPage(PAGE_UNIT_SETTINGS);
         r.PassCodeAccepted();
         // Speaker Options is not locked in this state, so it opens without a gate. The step shows
         // that an accepted code outlasts a visit to another page: the exit back to Unit Settings
         // is expected to land there directly.
         r.ExitToPage(PAGE_SPEAKER_OPTIONS);
         return r.ExitToPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_UNIT_SETTINGS, PAGE_NONE},
    {"MainMenuForgetsAcceptedCodes", kUnitLocked,
     [](cPageRouter& r) {
         r.SwitchPage(PAGE_UNIT_SETTINGS);
         r.PassCodeAccepted();
         // The one difference from the row above: passing through the main menu drops the
         // acceptance, so the same exit now ends at the gate.
         r.MainPage();
         return r.ExitToPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"MainMenuButtonAsksAgainEvenAfterItsCode", kUnitLocked,
     [](cPageRouter& r) {
         r.SwitchPage(PAGE_UNIT_SETTINGS);
         r.PassCodeAccepted();
         // SwitchPage() asks again although the code for this page was just accepted, where
         // ExitToPage() in the same situation would not. The two entry points must keep this
         // difference.
         return r.SwitchPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"PasscodeSettingsAlwaysBehindTheGateLockOff", kLockOff,
     [](cPageRouter& r) { return r.ExitToPage(PAGE_PASSCODE_SETTINGS); }, PAGE_PASSCODE, PAGE_PASSCODE_SETTINGS},
    {"PasscodeSettingsBehindTheGateBeforeMenuInformation", kNoInfo,
     [](cPageRouter& r) { return r.ExitToPage(PAGE_PASSCODE_SETTINGS); }, PAGE_PASSCODE, PAGE_PASSCODE_SETTINGS},
    {"InvalidPageShowsTheMainMenu", kNetworkLocked,
     [](cPageRouter& r) {
         // Leaves the main menu first. Otherwise the expected main menu could simply be the page
         // Start() had put in front, and the row would prove nothing about page 27, which is
         // beyond the stack.
         r.ExitToPage(PAGE_SYSTEM_OPTIONS);
         return r.ExitToPage(27);
     },
     PAGE_MAIN_MENU, PAGE_NONE},
    {"NothingGatedBeforeMenuInformation", kNoInfo, [](cPageRouter& r) { return r.SwitchPage(PAGE_ALL_PRESETS); },
     PAGE_ALL_PRESETS, PAGE_NONE},
    {"SystemUpdateGatedBeforeMenuInformation", kNoInfo,
     [](cPageRouter& r) { return r.GateOrShow(PAGE_SYSTEM_UPDATE); }, PAGE_PASSCODE, PAGE_SYSTEM_UPDATE},
    {"SystemUpdateLockedGated", kUpdateLocked, [](cPageRouter& r) { return r.GateOrShow(PAGE_SYSTEM_UPDATE); },
     PAGE_PASSCODE, PAGE_SYSTEM_UPDATE},
    {"SystemUpdateUnlockedShown", kNothingLocked,
     [](cPageRouter& r) { return r.GateOrShow(PAGE_SYSTEM_UPDATE); }, PAGE_SYSTEM_UPDATE, PAGE_NONE},
    {"LockOffLetsLockedPagesThrough", kLockOff, [](cPageRouter& r) { return r.ExitToPage(PAGE_NETWORK); },
     PAGE_NETWORK, PAGE_NONE},
    {"ReturnFromNotificationShowsThePreviousPageDirectly", kNothingLocked,
     [](cPageRouter& r) {
         r.ExitToPage(PAGE_NETWORK);
         // Has to run while Network is still in front, before Show() replaces it with the
         // notification page; the way back is then expected to be Network.
         r.NotificationReturnPage();
         r.Show(PAGE_NOTIFICATION);
         return r.ExitToPreviousPage();
     },
     PAGE_NETWORK, PAGE_NONE},
    {"ReturnFromNotificationToAGatedPageNeedsItsCode", kNetworkLocked,
     [](cPageRouter& r) {
         r.Show(PAGE_NOTIFICATION);
         // Set after Show(), so the way back is Network although the operator was never there.
         // Network is locked in this state, which makes the exit end at the gate instead.
         r.SetPrevious(PAGE_NETWORK);
         return r.ExitToPreviousPage();
     },
     PAGE_PASSCODE, PAGE_NETWORK},
    {"AcceptanceWithoutTheGateInFrontIsIgnored", kNetworkLocked,
     [](cPageRouter& r) {
         r.ExitToPage(PAGE_NETWORK);
         // Leaves the gate without a code. The late acceptance must then change nothing in front,
         // yet Requested() still answers Network: leaving the gate does not erase the request.
         r.MainPage();
         return r.PassCodeAccepted();
     },
     PAGE_MAIN_MENU, PAGE_NETWORK},
    {"GateCancelReturnsToWhereTheOperatorWas", kNetworkLocked,
     [](cPageRouter& r) {
         r.ExitToPage(PAGE_SYSTEM_OPTIONS);
         r.ExitToPage(PAGE_NETWORK);
         // Cancel at the gate goes to System Options, the page in front before the gate, and the
         // refused request for Network stays readable in Requested().
         return r.ExitToPreviousPage();
     },
     PAGE_SYSTEM_OPTIONS, PAGE_NETWORK},
    {"LockFallingOnThePageInFrontSendsToItsGate", kNetworkLocked,
     [](cPageRouter& r) {
         // With the lock off, Network can come to the front without a code; that is the starting
         // point needed for the lock to fall on it two steps later.
         r.ApplyLock(false);
         r.ExitToPage(PAGE_NETWORK);
         return r.ApplyLock(true);
     },
     PAGE_PASSCODE, PAGE_NETWORK},
    {"GateCancelAfterAFallenLockLeadsToTheMainMenu", kNetworkLocked,
     [](cPageRouter& r) {
         r.ApplyLock(false);
         r.ExitToPage(PAGE_NETWORK);
         r.ApplyLock(true);
         // The page under the gate is Network itself, which now needs a code, so Cancel cannot go
         // back there and the main menu is expected instead.
         return r.ExitToPreviousPage();
     },
     PAGE_MAIN_MENU, PAGE_NETWORK},
};

class RoutingMatrix : public testing::TestWithParam<MatrixRow> {};

TEST_P(RoutingMatrix, PageInFront)
{
    // The steps run once, inside the first expectation, so the later checks read the state they
    // left. Comparing both the returned page and Current() catches a router that reports one page
    // and shows another.
    const MatrixRow& row = GetParam();
    cPageRouter router;
    router.Start();
    Apply(router, row.state);
    EXPECT_EQ(row.steps(router), row.front) << row.state.name;
    EXPECT_EQ(router.Current(), row.front);
    if (row.requested != PAGE_NONE) {
        EXPECT_EQ(router.Requested(), row.requested);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RoutingMatrix, testing::ValuesIn(kMatrix),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PageRouter, BeforeTheStackExistsThereIsNoPreviousPage)
{
    // Start() is left out on purpose: until it has run, Previous() is PAGE_NONE and a way back
    // answers the main menu. After it, the main menu is also the previous page.
    cPageRouter router;
    EXPECT_EQ(router.Previous(), PAGE_NONE);
    EXPECT_EQ(router.ExitToPreviousPage(), PAGE_MAIN_MENU); // nothing happens
    router.Start();
    EXPECT_EQ(router.Previous(), PAGE_MAIN_MENU);
}

// The rule, checked from outside: a page the router calls gated is in
// front only when the operator's code was accepted at that page's gate
// since the last visit to the main menu.
class Observer
{
public:
    // Takes its snapshot before the step, because an acceptance moves the gate away and afterwards
    // it could no longer be seen whether the gate was in front or for which page.
    void Before(const cPageRouter& r)
    {
        mGateInFront = r.Current() == PAGE_PASSCODE;
        mRequested = r.Requested();
    }
    // Credits a page when two things hold: the gate was in front before the acceptance, and the
    // page now in front is the one requested there. An acceptance that arrives elsewhere adds
    // nothing, so a gated page shown by it would fail Holds(). It ends with After(), so a caller
    // must not need a separate call.
    void AfterAccept(const cPageRouter& r)
    {
        if (mGateInFront && r.Current() == mRequested) {
            mAccepted.insert(mRequested);
        }
        After(r);
    }
    // Visiting the main menu empties the set, the same forgetting the router is expected to do.
    void After(const cPageRouter& r)
    {
        if (r.Current() == PAGE_MAIN_MENU)
            mAccepted.clear();
    }
    // Asks the router whether the page is gated, but relies on the observer's own set for the
    // accepted codes, not on IsOpened(). A router that wrongly marks a page as opened is therefore
    // still caught.
    bool Holds(const cPageRouter& r) const
    {
        return !r.IsGated(r.Current()) || mAccepted.count(r.Current()) != 0;
    }

private:
    bool mGateInFront = false;
    int mRequested = PAGE_NONE;
    std::set<int> mAccepted;
};

// Builds five states around the page under test; the case count in the test below depends on that
// number. In the third state the lock sits on another page: Network, or System Reboot when the
// page is Network itself. The page may lie outside the stack (27 or PAGE_NONE), so SetLocked() is
// given such values too.
std::vector<LockState> AllLockStates(int page)
{
    return {
        {"no menu information", false, true, {}},
        {"lock on, page locked", true, true, {page}},
        {"lock on, page not locked", true, true, {page == PAGE_NETWORK ? PAGE_SYSTEM_REBOOT : PAGE_NETWORK}},
        {"lock off, page locked", true, false, {page}},
        {"lock on, every page locked", true, true,
         {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 24, 26}},
    };
}

struct EntryPath
{
    const char* name;
    // Brings the given page to the front as one kind of request would. The rule is checked once
    // the whole path has run, so a path has to end in the state worth checking.
    std::function<void(cPageRouter&, Observer&, int)> enter;
};

// Wraps a step that is not an acceptance. Acceptances call Before() and AfterAccept() directly,
// since through here their code would not be credited and an allowed page would count as a breach.
void Do(cPageRouter& r, Observer& o, const std::function<void()>& step)
{
    o.Before(r);
    step();
    o.After(r);
}

const EntryPath kPaths[] = {
    {"main menu button", [](auto& r, auto& o, int p) { Do(r, o, [&] { r.SwitchPage(p); }); }},
    {"page exit", [](auto& r, auto& o, int p) { Do(r, o, [&] { r.ExitToPage(p); }); }},
    {"previous page from a page", [](auto& r, auto& o, int p) {
         r.SetPrevious(p);
         Do(r, o, [&] { r.ExitToPreviousPage(); });
     }},
    {"previous page from the notification page", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.Show(PAGE_NOTIFICATION); });
         // Comes after Show(), so the way back is p whatever Show() may have stored as the
         // previous page.
         r.SetPrevious(p);
         Do(r, o, [&] { r.ExitToPreviousPage(); });
     }},
    {"previous page from the video page", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.Show(PAGE_VIDEO); });
         r.SetPrevious(p);
         Do(r, o, [&] { r.ExitToPreviousPage(); });
     }},
    {"upgrade message or Dolby zoom", [](auto& r, auto& o, int p) { Do(r, o, [&] { r.GateOrShow(p); }); }},
    {"stale acceptance", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.ExitToPage(p); });
         // Moves on from p's gate before the code arrives. If a gate is still in front at that
         // point, AfterAccept() credits the page requested there; if not, the acceptance must open
         // nothing.
         Do(r, o, [&] { r.ExitToPage(PAGE_SYSTEM_OPTIONS); });
         o.Before(r);
         r.PassCodeAccepted();
         o.AfterAccept(r);
     }},
    {"lock switched on while in front", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.ApplyLock(false); });
         Do(r, o, [&] { r.ExitToPage(p); });
         Do(r, o, [&] { r.ApplyLock(true); });
     }},
    {"menu information locks the page in front", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.ApplyLock(false); });
         Do(r, o, [&] { r.ExitToPage(p); });
         Do(r, o, [&] {
             // No ClearLocks() here, unlike Apply(): the lock on p is added to those the state
             // already holds, while p is in front.
             r.BeginMenuInfo(true);
             r.SetLocked(p, true);
             r.EndMenuInfo();
         });
     }},
    {"accepted, then back to a sub-menu", [](auto& r, auto& o, int p) {
         Do(r, o, [&] { r.SwitchPage(p); });
         o.Before(r);
         r.PassCodeAccepted();
         o.AfterAccept(r);
         // Detours over two more pages and then takes the way back. Acceptance of p must not open
         // Unit Settings when that is another, locked page, but must still count when p is Unit
         // Settings.
         Do(r, o, [&] { r.ExitToPage(PAGE_SPEAKER_OPTIONS); });
         Do(r, o, [&] { r.ExitToPage(PAGE_UNIT_SETTINGS); });
         Do(r, o, [&] { r.ExitToPreviousPage(); });
     }},
};

TEST(PageRouter, NoGatedPageWithoutItsCodeOverEveryPathPageAndLockState)
{
    int cases = 0;
    for (const EntryPath& path : kPaths) {
        // Runs up to and including PAGE_NONE, so values beyond the stack are requested as well;
        // the two range checks at the end of the loop make sure they never end up in front.
        for (int page = 0; page <= PAGE_NONE; ++page) {
            for (const LockState& state : AllLockStates(page)) {
                // Router and observer are new for each case, so no accepted code carries over from
                // one to the next.
                cPageRouter router;
                router.Start();
                Apply(router, state);
                Observer observer;
                path.enter(router, observer, page);
                ++cases;
                EXPECT_TRUE(observer.Holds(router))
                    << path.name << ", page " << page << ", " << state.name << ": page " << router.Current()
                    << " in front";
                EXPECT_GE(router.Current(), 0);
                EXPECT_LT(router.Current(), PAGE_COUNT);
            }
        }
    }
    // Ten paths, 29 page values (0 to 28, PAGE_NONE being 28) and five lock states give 1450
    // cases. Adding a path, a page or a lock state means changing this product.
    EXPECT_EQ(cases, 10 * 29 * 5);
}

// The other half of the rule: the gate never traps the operator. From
// every state the operator and the unit's messages can bring the router
// to, the gate is left without the code (Cancel, "Cancel and Exit", the
// keypad's exit) to a page that is neither the gate nor the notification
// page and needs no code, and no way back leads a page to itself.
struct OperatorEvent
{
    const char* name;
    // Tells whether the event can occur with this page in front. It keeps the search to states an
    // operator can reach, where the random walk below calls the router in any order.
    std::function<bool(const cPageRouter&)> possible;
    std::function<void(cPageRouter&)> act;
};

// The pages opened over another one and left by the way back. In the events below they offer
// neither a page exit nor the menu button.
bool IsOverlay(int page)
{
    return page == PAGE_NOTIFICATION || page == PAGE_PASSCODE;
}

std::vector<OperatorEvent> OperatorEvents()
{
    std::vector<OperatorEvent> events;
    for (int page = PAGE_LOUDNESS_MENU; page <= PAGE_SYSTEM_OPTIONS; ++page)
        events.push_back({"main menu button", [](const cPageRouter& r) { return r.Current() == PAGE_MAIN_MENU; },
                          [page](cPageRouter& r) { r.SwitchPage(page); }});
    // Pages the menu's pages send to, one of each kind: the sub-menus, a
    // settings page, the pages the lock states below gate, the audio
    // meters (which a chosen video input leaves in front), and one beyond
    // the stack.
    for (int page : {1, 5, 6, 9, 11, 14, 22, 26, 27})
        events.push_back({"page exit",
                          [](const cPageRouter& r) { return r.Current() != PAGE_MAIN_MENU && !IsOverlay(r.Current()); },
                          [page](cPageRouter& r) { r.ExitToPage(page); }});
    const auto anywhere = [](const cPageRouter&) { return true; };
    const auto onOverlay = [](const cPageRouter& r) { return IsOverlay(r.Current()); };
    events.push_back({"menu button", [](const cPageRouter& r) { return !IsOverlay(r.Current()); },
                      [](cPageRouter& r) { r.MainPage(); }});
    events.push_back({"Back, Cancel or Cancel and Exit", onOverlay, [](cPageRouter& r) { r.ExitToPreviousPage(); }});
    events.push_back({"code accepted", [](const cPageRouter& r) { return r.Current() == PAGE_PASSCODE; },
                      [](cPageRouter& r) { r.PassCodeAccepted(); }});
    // Records the return page without showing anything, so the page in front stays; the next event
    // does both, in this order, because Show() would otherwise have replaced the page to return
    // to.
    events.push_back({"information notification", anywhere, [](cPageRouter& r) { r.NotificationReturnPage(); }});
    events.push_back({"warning, error or critical notification, or the notification button", anywhere,
                      [](cPageRouter& r) {
                          r.NotificationReturnPage();
                          r.Show(PAGE_NOTIFICATION);
                      }});
    events.push_back({"upgrade message", [](const cPageRouter& r) { return r.Current() != PAGE_SYSTEM_UPDATE; },
                      [](cPageRouter& r) { r.GateOrShow(PAGE_SYSTEM_UPDATE); }});
    events.push_back({"Dolby zoom", anywhere, [](cPageRouter& r) { r.GateOrShow(PAGE_DOLBY_PROGRAMS); }});
    events.push_back({"preset recalled", anywhere, [](cPageRouter& r) { r.SetPrevious(PAGE_MAIN_MENU); }});
    events.push_back({"video input chosen", anywhere, [](cPageRouter& r) {
                          // Choosing an input makes the main menu the way back and leads there,
                          // except from the audio meters, which stay in front.
                          r.SetPrevious(PAGE_MAIN_MENU);
                          if (r.Current() != PAGE_AUDIO_METERS)
                              r.MainPage();
                      }});
    events.push_back({"lock off", anywhere, [](cPageRouter& r) { r.ApplyLock(false); }});
    events.push_back({"lock on", anywhere, [](cPageRouter& r) { r.ApplyLock(true); }});
    events.push_back({"menu information locks the page in front", anywhere, [](cPageRouter& r) {
                          r.BeginMenuInfo(true);
                          // Locks whatever is in front, overlays and the main menu included, on
                          // top of the locks already held.
                          r.SetLocked(r.Current(), true);
                          r.EndMenuInfo();
                      }});
    return events;
}

// What the router holds, as far as it routes by it: one character per
// value (pages and PAGE_NONE fit in one).
std::string StateKey(const cPageRouter& r)
{
    std::string key;
    // Four page values, two flags and two characters for each page of the stack.
    key.reserve(6 + 2 * PAGE_COUNT);
    for (int value : {r.Current(), r.Previous(), r.Requested(), r.NotificationReturn()})
        key += static_cast<char>('A' + value);
    key += r.IsLockOn() ? 'L' : '-';
    key += r.MenuInfoArrived() ? 'M' : '-';
    for (int page = 0; page < PAGE_COUNT; ++page) {
        key += r.IsLocked(page) ? 'l' : '.';
        key += r.IsOpened(page) ? 'o' : '.';
    }
    return key;
}

// The ways back of the page in front, checked from a copy of the state;
// false when one fails.
bool WaysBackHold(const cPageRouter& state)
{
    const int from = state.Current();
    if (!IsOverlay(from))
        return true;
    // Works on a copy, because taking the way back changes the router and the caller still has to
    // try its events from the original state.
    cPageRouter r = state;
    const int to = r.ExitToPreviousPage();
    if (to == from)
        return false;
    return from != PAGE_PASSCODE || (to != PAGE_NOTIFICATION && (!r.IsGated(to) || r.IsOpened(to)));
}

// One reached state, with the step that reached it.
struct Reached
{
    cPageRouter router;
    // An index rather than a pointer, since the list grows during the search and its elements may
    // move.
    int parent;     // index in the list of reached states; -1 for the start
    int event;      // the event from the parent
    int frontBefore; // the parent's page in front
};

// Follows the parents back to the start and puts each event in front of the text so far, so the
// message reads in the order the events happened. For the start state it is empty.
std::string HowReached(const std::vector<Reached>& reached, int index, const std::vector<OperatorEvent>& events)
{
    std::string how;
    for (int i = index; reached[i].parent >= 0; i = reached[i].parent)
        how = ", " + std::string(events[reached[i].event].name) + " (page " +
              std::to_string(reached[i].frontBefore) + " -> " + std::to_string(reached[i].router.Current()) + ")" +
              how;
    return how;
}

TEST(PageRouter, TheGateIsAlwaysLeftWithoutItsCodeAndNoWayBackLeadsToItself)
{
    const std::vector<OperatorEvent> events = OperatorEvents();
    const LockState starts[] = {
        {"no menu information", false, true, {}},
        {"lock on, Network locked", true, true, {PAGE_NETWORK}},
        {"lock on, System Options and Network locked", true, true, {PAGE_SYSTEM_OPTIONS, PAGE_NETWORK}},
        {"lock on, every page locked", true, true,
         {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 24, 26}},
        {"lock off, Network locked", true, false, {PAGE_NETWORK}},
    };
    // Breadth first, to a depth that covers a gate opened over a
    // notification over a gate.
    constexpr int kDepth = 5;
    for (const LockState& start : starts) {
        std::vector<Reached> reached;
        reached.push_back({cPageRouter(), -1, -1, PAGE_NONE});
        reached.back().router.Start();
        Apply(reached.back().router, start);
        // The start state goes in at once, so an event that leads back to it adds no second copy.
        std::set<std::string> seen{StateKey(reached.back().router)};
        size_t levelBegin = 0;
        for (int depth = 0; depth <= kDepth; ++depth) {
            // Fixed before the loop, because the loop appends the next level to the same list;
            // without it the depth would no longer count events.
            const size_t levelEnd = reached.size();
            for (size_t i = levelBegin; i < levelEnd; ++i) {
                // Stops at the first failure. As states are visited level by level, the path
                // printed has the fewest events that lead to a failing state.
                ASSERT_TRUE(WaysBackHold(reached[i].router))
                    << start.name << HowReached(reached, int(i), events) << ": the way back from page "
                    << reached[i].router.Current() << " leads to itself, to the notification page or to a page "
                    << "that needs a code";
                // States at the last depth are still checked, but not expanded.
                if (depth == kDepth)
                    continue;
                for (size_t e = 0; e < events.size(); ++e) {
                    if (!events[e].possible(reached[i].router))
                        continue;
                    // Each event acts on its own copy; the stored state must stay as it was for
                    // the remaining events and for the parent's entry in the message.
                    cPageRouter after = reached[i].router;
                    events[e].act(after);
                    if (seen.insert(StateKey(after)).second)
                        reached.push_back({after, int(i), int(e), reached[i].router.Current()});
                }
            }
            levelBegin = levelEnd;
        }
    }
}

TEST(PageRouter, NoGatedPageWithoutItsCodeOverRandomWalks)
{
    // The fixed seed makes a failing walk repeatable with the same standard library; the
    // distributions may give other numbers with another one.
    std::mt19937 random(20240611u);
    // Draws from -1 to PAGE_NONE, so both ends lie outside the stack.
    std::uniform_int_distribution<int> pageOf(-1, PAGE_NONE);
    std::uniform_int_distribution<int> stepOf(0, 10);
    for (int walk = 0; walk < 200; ++walk) {
        cPageRouter router;
        router.Start();
        Observer observer;
        for (int i = 0; i < 500; ++i) {
            const int page = pageOf(random);
            observer.Before(router);
            switch (stepOf(random)) {
            case 0: router.SwitchPage(page); break;
            case 1: router.ExitToPage(page); break;
            case 2: router.ExitToPreviousPage(); break;
            case 3: router.GateOrShow(page); break;
            // Show() gets any drawn page here, gated ones included, and is held to the same rule
            // as the requests.
            case 4: router.Show(page); break;
            case 5: router.MainPage(); break;
            case 6: router.ApplyLock(page % 2 == 0); break;
            case 7:
                // One draw decides three things. Page 12 gives lock off (12 % 3 is 0), clears the
                // locks (12 % 4 is 0) and locks page 12 (12 % 5 is 2); page 20 gives lock on,
                // clears the locks and leaves page 20 unlocked.
                router.BeginMenuInfo(page % 3 != 0);
                if (page % 4 == 0)
                    router.ClearLocks();
                router.SetLocked(page, page % 5 != 0);
                router.EndMenuInfo();
                break;
            case 8: router.NotificationReturnPage(); router.Show(PAGE_NOTIFICATION); break;
            case 9: router.SetPrevious(page); break;
            default:
                router.PassCodeAccepted();
                observer.AfterAccept(router);
                ASSERT_TRUE(observer.Holds(router)) << "walk " << walk << " step " << i;
                // Goes on with the next step of the walk, past the After() below the switch, which
                // AfterAccept() has already run.
                continue;
            }
            observer.After(router);
            ASSERT_TRUE(observer.Holds(router))
                << "walk " << walk << " step " << i << ": page " << router.Current() << " in front";
        }
    }
}

} // namespace
