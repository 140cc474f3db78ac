#pragma once
// Which page of the menu program is in front, and the passcode lock that
// guards the settings pages. The main window asks the router where each
// page request leads and shows that page; the router keeps the page in
// front, the page to return to, the page asked for behind the passcode
// gate, and the lock.
//
// A page is gated when the lock is on and the menu information marks it
// locked; page 26 (passcode settings) is always gated, and page 14 (system
// update) is gated until the first menu information has arrived. The main
// menu, the notification page and the gate itself never are. The
// routes follow the menu's rules (main-menu buttons and page exits gate a
// gated page, sub-menus 1, 5, 6 and the return from the video and
// notification pages do not), with one rule above them all: a gated page
// comes to the front only after the passcode was accepted at its gate
// (since the operator last went back to the main menu). A route that would
// show a gated page without that leads to its gate instead; a lock that
// falls on the page in front sends the operator to its gate, with the main
// menu as the way back.
//
// The gate and the notification page are shown over the page the operator
// is on and are never a page to return to. The gate is always left without
// the code (Cancel, the keypad's exit): to the page the operator came from
// when that page shows without a code, else to the main menu. The
// notification page returns to the page it covered, which may be the gate.
//
// Logic only, no widgets; GUI thread only.

#include "menupages/PageIndex.h"

#include <map>
#include <set>

namespace touchdeck {

class cPageRouter
{
public:
    cPageRouter() = default;

    int Current() const { return miCurrent; }
    int Previous() const { return miPrevious; }
    int Requested() const { return miRequested; }
    bool IsLockOn() const { return mbLock; }
    bool MenuInfoArrived() const { return mbMenuInfoArrived; }
    bool IsGated(int page) const;
    // The passcode was accepted at the page's gate (and the operator has not
    // been back to the main menu since).
    bool IsOpened(int page) const { return mOpened.count(page) != 0; }
    bool IsLocked(int page) const;

    // Each route returns the page now in front.
    // The page stack was built: page 0 in front, page 0 to return to.
    int Start();
    int MainPage();
    // A main-menu button: remembers where it came from and what was asked
    // for; a gated page opens its gate.
    int SwitchPage(int page);
    // A page's own exit. Above 26 (or below 0): page 0, and *invalid set.
    int ExitToPage(int page, bool* invalid = nullptr);
    int ExitToPreviousPage();
    // Accepted at the gate: the page asked for. Ignored unless the gate is
    // in front.
    int PassCodeAccepted();
    // The page with its gate when it is gated (the software-upgrade
    // message, the Dolby zoom), else the page.
    int GateOrShow(int page);
    // Shows the page directly, unless it is gated and not opened (then its
    // gate). The notification page's and the video page's route.
    int Show(int page);
    // The notification page shows over the page in front: returns the page
    // it is to return to (the page in front; or, when the notification
    // page is in front already, the one it returns to). The page to return
    // to from the page under it stays as it was: a notification over the
    // gate leaves the gate's way out alone.
    int NotificationReturnPage();
    int NotificationReturn() const { return miNotificationReturn; }
    // Where the page in front returns to (the notification page: the page
    // it goes back to).
    void SetPrevious(int page);

    // The lock from the menu information or the settings page.
    int ApplyLock(bool on);
    // Menu information arrived with this lock; its page locks follow
    // (ClearLocks, SetLocked; a message without entries keeps the earlier
    // ones), then EndMenuInfo.
    void BeginMenuInfo(bool lock);
    void ClearLocks() { mLocked.clear(); }
    void SetLocked(int page, bool locked) { mLocked[page] = locked; }
    // After the menu information was applied: the page in front, gated now
    // when it was not, leads to its gate.
    int EndMenuInfo();

private:
    int GateFor(int page);
    int Enforce();
    // The page the operator is on, looked at through the pages shown over
    // it: under the notification page the page it covers, under the gate
    // the page the operator came from.
    int Origin() const;
    int LeaveGate();

    int miCurrent = 0;
    int miPrevious = PAGE_NONE;
    int miRequested = PAGE_NONE;
    int miNotificationReturn = PAGE_MAIN_MENU;
    bool mbLock = true;
    bool mbMenuInfoArrived = false;
    std::map<int, bool> mLocked;
    std::set<int> mOpened;
};

} // namespace touchdeck
