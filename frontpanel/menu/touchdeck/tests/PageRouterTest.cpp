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
    bool menuInfo;
    bool lock;
    std::vector<int> locked;
};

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
    const char* name;
    LockState state;
    std::function<int(cPageRouter&)> steps; // the requests; returns the last result
    int front;
    int requested; // PAGE_NONE: not checked
};

const LockState kNoInfo{"no menu information", false, true, {}};
const LockState kNetworkLocked{"lock on, Network locked", true, true, {PAGE_NETWORK}};
const LockState kUnitLocked{"lock on, Unit Settings locked", true, true, {PAGE_UNIT_SETTINGS}};
const LockState kLockOff{"lock off, Network locked", true, false, {PAGE_NETWORK, PAGE_PASSCODE_SETTINGS}};
const LockState kUpdateLocked{"lock on, System Update locked", true, true, {PAGE_SYSTEM_UPDATE}};
const LockState kNothingLocked{"lock on, nothing locked", true, true, {}};

const MatrixRow kMatrix[] = {
    {"LockedPageExitOpensTheGate", kNetworkLocked, [](cPageRouter& r) { return r.ExitToPage(PAGE_NETWORK); },
     PAGE_PASSCODE, PAGE_NETWORK},
    {"AcceptedCodeShowsTheRequestedPage", kNetworkLocked,
     [](cPageRouter& r) {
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
         r.ExitToPage(PAGE_SPEAKER_OPTIONS);
         return r.ExitToPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_UNIT_SETTINGS, PAGE_NONE},
    {"MainMenuForgetsAcceptedCodes", kUnitLocked,
     [](cPageRouter& r) {
         r.SwitchPage(PAGE_UNIT_SETTINGS);
         r.PassCodeAccepted();
         r.MainPage();
         return r.ExitToPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"MainMenuButtonAsksAgainEvenAfterItsCode", kUnitLocked,
     [](cPageRouter& r) {
         r.SwitchPage(PAGE_UNIT_SETTINGS);
         r.PassCodeAccepted();
         return r.SwitchPage(PAGE_UNIT_SETTINGS);
     },
     PAGE_PASSCODE, PAGE_UNIT_SETTINGS},
    {"PasscodeSettingsAlwaysBehindTheGateLockOff", kLockOff,
     [](cPageRouter& r) { return r.ExitToPage(PAGE_PASSCODE_SETTINGS); }, PAGE_PASSCODE, PAGE_PASSCODE_SETTINGS},
    {"PasscodeSettingsBehindTheGateBeforeMenuInformation", kNoInfo,
     [](cPageRouter& r) { return r.ExitToPage(PAGE_PASSCODE_SETTINGS); }, PAGE_PASSCODE, PAGE_PASSCODE_SETTINGS},
    {"InvalidPageShowsTheMainMenu", kNetworkLocked,
     [](cPageRouter& r) {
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
         r.NotificationReturnPage();
         r.Show(PAGE_NOTIFICATION);
         return r.ExitToPreviousPage();
     },
     PAGE_NETWORK, PAGE_NONE},
    {"ReturnFromNotificationToAGatedPageNeedsItsCode", kNetworkLocked,
     [](cPageRouter& r) {
         r.SetPrevious(PAGE_NETWORK);
         r.Show(PAGE_NOTIFICATION);
         return r.ExitToPreviousPage();
     },
     PAGE_PASSCODE, PAGE_NETWORK},
    {"AcceptanceWithoutTheGateInFrontIsIgnored", kNetworkLocked,
     [](cPageRouter& r) {
         r.ExitToPage(PAGE_NETWORK);
         r.MainPage();
         return r.PassCodeAccepted();
     },
     PAGE_MAIN_MENU, PAGE_NETWORK},
    {"GateCancelReturnsToWhereTheOperatorWas", kNetworkLocked,
     [](cPageRouter& r) {
         r.ExitToPage(PAGE_SYSTEM_OPTIONS);
         r.ExitToPage(PAGE_NETWORK);
         return r.ExitToPreviousPage();
     },
     PAGE_SYSTEM_OPTIONS, PAGE_NETWORK},
    {"LockFallingOnThePageInFrontSendsToItsGate", kNetworkLocked,
     [](cPageRouter& r) {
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
         return r.ExitToPreviousPage();
     },
     PAGE_MAIN_MENU, PAGE_NETWORK},
};

class RoutingMatrix : public testing::TestWithParam<MatrixRow> {};

TEST_P(RoutingMatrix, PageInFront)
{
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
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageRouter, BeforeTheStackExistsThereIsNoPreviousPage)
{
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
    void Before(const cPageRouter& r)
    {
        mGateInFront = r.Current() == PAGE_PASSCODE;
        mRequested = r.Requested();
    }
    void AfterAccept(const cPageRouter& r)
    {
        if (mGateInFront && r.Current() == mRequested) {
            mAccepted.insert(mRequested);
        }
        After(r);
    }
    void After(const cPageRouter& r)
    {
        if (r.Current() == PAGE_MAIN_MENU)
            mAccepted.clear();
    }
    bool Holds(const cPageRouter& r) const
    {
        return !r.IsGated(r.Current()) || mAccepted.count(r.Current()) != 0;
    }

private:
    bool mGateInFront = false;
    int mRequested = PAGE_NONE;
    std::set<int> mAccepted;
};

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
    std::function<void(cPageRouter&, Observer&, int)> enter;
};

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
         Do(r, o, [&] { r.ExitToPage(PAGE_SPEAKER_OPTIONS); });
         Do(r, o, [&] { r.ExitToPage(PAGE_UNIT_SETTINGS); });
         Do(r, o, [&] { r.ExitToPreviousPage(); });
     }},
};

TEST(PageRouter, NoGatedPageWithoutItsCodeOverEveryPathPageAndLockState)
{
    int cases = 0;
    for (const EntryPath& path : kPaths) {
        for (int page = 0; page <= PAGE_NONE; ++page) {
            for (const LockState& state : AllLockStates(page)) {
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
    EXPECT_EQ(cases, 10 * 29 * 5);
}

TEST(PageRouter, NoGatedPageWithoutItsCodeOverRandomWalks)
{
    std::mt19937 random(20240611u);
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
            case 4: router.Show(page); break;
            case 5: router.MainPage(); break;
            case 6: router.ApplyLock(page % 2 == 0); break;
            case 7:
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
                continue;
            }
            observer.After(router);
            ASSERT_TRUE(observer.Holds(router))
                << "walk " << walk << " step " << i << ": page " << router.Current() << " in front";
        }
    }
}

} // namespace
