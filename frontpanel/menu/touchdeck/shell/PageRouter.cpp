/*
 * Each route sets the current page and returns it, and most end in Show, which sends a gated,
 * unopened page to GateFor instead. GateFor parks the wanted page in miRequested, and
 * PassCodeAccepted later picks it up there. Opened pages stay open until Show reaches the main
 * menu or Start runs. Changes to the lock state end in Enforce, which rechecks the page in front.
 */
#include "PageRouter.h"

namespace touchdeck {

namespace {

bool IsSubMenu(int page)
{
    return page == PAGE_LOUDNESS_MENU || page == PAGE_UNIT_SETTINGS || page == PAGE_SYSTEM_OPTIONS;
}

bool IsValidPage(int page)
{
    return page >= 0 && page < PAGE_COUNT;
}

// Pages shown over the page the operator is on.
bool IsOverlay(int page)
{
    return page == PAGE_NOTIFICATION || page == PAGE_PASSCODE;
}

} // namespace

bool cPageRouter::IsLocked(int page) const
{
    // A page with no entry counts as unlocked; find leaves the map unchanged, as a const method
    // must.
    const auto found = mLocked.find(page);
    return found != mLocked.end() && found->second;
}

bool cPageRouter::IsGated(int page) const
{
    // The way out of every gate is never behind one.
    if (page == PAGE_MAIN_MENU || page == PAGE_NOTIFICATION || page == PAGE_PASSCODE)
        return false;
    if (page == PAGE_PASSCODE_SETTINGS)
        return true;
    if (page == PAGE_SYSTEM_UPDATE && !mbMenuInfoArrived)
        return true;
    return mbLock && IsLocked(page);
}

int cPageRouter::Origin() const
{
    // With a notification over the gate over page X, this first yields the gate, then miPrevious,
    // which is X.
    int page = miCurrent == PAGE_NOTIFICATION ? miNotificationReturn : miCurrent;
    if (IsOverlay(page))
        page = miPrevious;
    return IsValidPage(page) && !IsOverlay(page) ? page : PAGE_MAIN_MENU;
}

int cPageRouter::GateFor(int page)
{
    // Origin reads miCurrent, so it must run before miCurrent becomes the gate.
    miPrevious = Origin();
    miRequested = page;
    miCurrent = PAGE_PASSCODE;
    return miCurrent;
}

int cPageRouter::Show(int page)
{
    if (!IsValidPage(page))
        page = PAGE_MAIN_MENU;
    if (IsGated(page) && !IsOpened(page))
        return GateFor(page);
    miCurrent = page;
    if (page == PAGE_MAIN_MENU)
        mOpened.clear();
    return miCurrent;
}

int cPageRouter::Start()
{
    miCurrent = PAGE_MAIN_MENU;
    miPrevious = PAGE_MAIN_MENU;
    mOpened.clear();
    return miCurrent;
}

int cPageRouter::MainPage()
{
    return Show(PAGE_MAIN_MENU);
}

int cPageRouter::SwitchPage(int page)
{
    if (!IsValidPage(page))
        return Show(PAGE_MAIN_MENU);
    miPrevious = Origin();
    miRequested = page;
    // Unlike Show, this ignores IsOpened, so a main-menu button asks for the passcode again even
    // for an opened page.
    if (IsGated(page)) {
        miCurrent = PAGE_PASSCODE;
        return miCurrent;
    }
    return Show(page);
}

int cPageRouter::ExitToPage(int page, bool* invalid)
{
    if (invalid != nullptr)
        *invalid = !IsValidPage(page);
    if (!IsValidPage(page))
        return Show(PAGE_MAIN_MENU);
    // Sub-menus go through Show, so one already opened comes back without a second passcode.
    if (IsSubMenu(page))
        return Show(page);
    if (page == PAGE_PASSCODE_SETTINGS || IsGated(page))
        return GateFor(page);
    return Show(page);
}

int cPageRouter::ExitToPreviousPage()
{
    if (miPrevious == PAGE_NONE)
        return miCurrent;
    if (miCurrent == PAGE_NOTIFICATION)
        return Show(miNotificationReturn == PAGE_NOTIFICATION ? PAGE_MAIN_MENU : miNotificationReturn);
    if (miCurrent == PAGE_PASSCODE)
        return LeaveGate();
    if (miCurrent == PAGE_VIDEO)
        return Show(miPrevious);
    return ExitToPage(miPrevious);
}

int cPageRouter::LeaveGate()
{
    int back = miPrevious;
    // Without this check Show would put a gated, unopened page straight back behind the gate, and
    // Cancel would never leave it.
    if (!IsValidPage(back) || IsOverlay(back) || (IsGated(back) && !IsOpened(back)))
        back = PAGE_MAIN_MENU;
    return Show(back);
}

int cPageRouter::PassCodeAccepted()
{
    if (miCurrent != PAGE_PASSCODE || !IsValidPage(miRequested))
        return miCurrent;
    // Must come before Show, which would otherwise lead back to the gate.
    mOpened.insert(miRequested);
    return Show(miRequested);
}

int cPageRouter::GateOrShow(int page)
{
    return IsGated(page) ? GateFor(page) : Show(page);
}

int cPageRouter::NotificationReturnPage()
{
    // A second notification keeps the first return page, so the notification page never returns to
    // itself here.
    if (miCurrent != PAGE_NOTIFICATION)
        miNotificationReturn = miCurrent;
    return miNotificationReturn;
}

void cPageRouter::SetPrevious(int page)
{
    if (miCurrent == PAGE_NOTIFICATION)
        miNotificationReturn = page;
    else
        miPrevious = page;
}

int cPageRouter::Enforce()
{
    if (IsGated(miCurrent) && !IsOpened(miCurrent)) {
        GateFor(miCurrent);
        // GateFor has just stored the locked page itself as the way back, so it is replaced.
        miPrevious = PAGE_MAIN_MENU;
    }
    return miCurrent;
}

int cPageRouter::ApplyLock(bool on)
{
    mbLock = on;
    return Enforce();
}

void cPageRouter::BeginMenuInfo(bool lock)
{
    // No Enforce here: the page locks are still to be updated, and EndMenuInfo judges the finished
    // set.
    mbMenuInfoArrived = true;
    mbLock = lock;
}

int cPageRouter::EndMenuInfo()
{
    return Enforce();
}

} // namespace touchdeck
