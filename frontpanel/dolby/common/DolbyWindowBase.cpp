/*
 * Keeps a fixed-size main window whose pages sit in one stack, and turns page signals,
 * notifications and show or hide requests into a stack index or a window-system call. The derived
 * window has to call BuildPageStack before the page slots run, because they use the stack and
 * notification pointers unchecked. AddPage wires each page back to those slots.
 */
#include "DolbyWindowBase.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "JsonParseNotifMessages.h"
#include "Logger.h"
#include "ZevHeartbeater.h"
#include "display/WindowSystem.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"

#include <QApplication>
#include <QPalette>
#include <QStackedWidget>

#include <cstring>
#include <string>

namespace {

constexpr int kLevelWarn = 30;
constexpr int kLevelError = 40;
constexpr int kLevelCritical = 50;

} // namespace

cDolbyWindowBase::cDolbyWindowBase(const char* name, DolbyWindowPages pages, bool dual, QWidget* parent)
    : QMainWindow(parent)
    , mPages(pages)
    , mbDualMode(dual)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(0, 0, 320, 240);
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    mpHeartbeat = new cZevHeartbeater(this);
}

cDolbyWindowBase::~cDolbyWindowBase()
{
    delete mpHeartbeat;
    mpHeartbeat = nullptr;
    // The logger is only detached here, not deleted.
    if (mpLogger != nullptr)
        mpLogger->DetachMq();
}

void cDolbyWindowBase::BuildPageStack(cMainMenuPage* menu, Notification* notification,
                                      std::initializer_list<PageEntry> pages)
{
    mpMenu = menu;
    mpNotification = notification;
    // The counter runs in step with the stack: the menu takes index 0, so two entries get 1 and 2
    // and the notification page 3. The notification index given to the constructor has to match
    // that last one.
    muPageCounter = 0;
    mpStack = new QStackedWidget(this);
    mpStack->setGeometry(0, 0, 320, 240);
    mpStack->addWidget(mpMenu);
    ++muPageCounter;
    for (const PageEntry& entry : pages)
        AddPage(entry.title, entry.page, entry.addButton);
    AddPage("Notification", mpNotification, false);
    mpStack->setCurrentIndex(0);
}

void cDolbyWindowBase::AddPage(const char* title, cPageBase* page, bool addButton)
{
    mpStack->addWidget(page);
    // The button gets the counter before it is incremented, which is the index of the page just
    // added.
    if (addButton)
        mpMenu->AddButton(title, muPageCounter, nullptr);
    ++muPageCounter;
    bool ok = true;
    FpConnect(ok, page, &cPageBase::sigExitToMainMenu, this, &cDolbyWindowBase::sltMainPage);
    FpConnect(ok, page, &cPageBase::sigExitToPage, this, &cDolbyWindowBase::sltExitToPage);
    FpConnect(ok, this, &cDolbyWindowBase::sigForceCancelExit, page, &cPageBase::sltForceCancelExit);
    FpConnect(ok, page, &cPageBase::sigShowNotification, this, &cDolbyWindowBase::sltShowNotification);
    if (!ok)
        FpZevError("Sig/Slot connect failure in AddPage().");
}

int cDolbyWindowBase::CurrentPage() const
{
    return mpStack->currentIndex();
}

bool cDolbyWindowBase::IsInFront() const
{
    return cWindowSystem::GetInstance()->IsInFront(this);
}

void cDolbyWindowBase::sltSwitchPage(int page)
{
    mpStack->setCurrentIndex(page);
}

void cDolbyWindowBase::sltMainPage()
{
    sltMinimizeApp();
    mpStack->setCurrentIndex(mPages.home);
}

void cDolbyWindowBase::sltExitToPage(int page)
{
    // The notification page is last, so its index is the upper bound: with it at 4, both -1 and 5
    // fall back to the menu at 0.
    if (page < 0 || page > mPages.notification) {
        FpZevError("sltExitToPage got an invalid page index: %d", page);
        page = 0;
    }
    mpStack->setCurrentIndex(page);
}

void cDolbyWindowBase::sltShowNotification()
{
    // Read before the switch, since afterwards the current page would be the notification page
    // itself.
    mpNotification->SetPreviousPage(CurrentPage());
    mpStack->setCurrentIndex(mPages.notification);
}

void cDolbyWindowBase::sltSetShowNotification(Notification_s* notification)
{
    if (notification == nullptr || !IsInFront())
        return;
    // A notification that arrives while another is shown keeps the earlier return page: coming
    // from page 2, the second still returns to 2.
    if (CurrentPage() != mPages.notification)
        miNotificationReturnPage = CurrentPage();
    // strnlen stops at the field's size, so a text that fills it without a terminator is not read
    // past its end.
    const std::string title(notification->Title, strnlen(notification->Title, sizeof notification->Title));
    const std::string message(notification->Msg, strnlen(notification->Msg, sizeof notification->Msg));
    mpNotification->SetNotification(notification->Level, title.c_str(), message.c_str(), miNotificationReturnPage);
    const int level = notification->Level;
    // Other levels, 20 for example, still fill the notification page but leave the current page
    // showing.
    if (level == kLevelWarn || level == kLevelError || level == kLevelCritical)
        mpStack->setCurrentIndex(mPages.notification);
    if (level == kLevelCritical)
        mbCriticalNotification = true;
}

void cDolbyWindowBase::sltShow(bool show)
{
    if (show)
        sltMaximizeApp();
    else
        sltMinimizeApp();
}

void cDolbyWindowBase::sltMinimizeApp()
{
    cWindowSystem::GetInstance()->Minimise(this);
    Minimised();
}

void cDolbyWindowBase::sltMaximizeApp()
{
    cWindowSystem::GetInstance()->BringToFront(this);
    Raised();
}

void cDolbyWindowBase::sltShowMeters()
{
    if (!mbDualMode)
        sltMinimizeApp();
}

void cDolbyWindowBase::slotSwUpgradeMsg(const char*)
{
    sltMinimizeApp();
}

void cDolbyWindowBase::slotSwUpgradeCommandStop()
{
    sltMinimizeApp();
    // The window is already behind and Minimised has run by the time the loop is told to end.
    QApplication::quit();
}
