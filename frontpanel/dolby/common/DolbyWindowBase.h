#pragma once
// What the two Dolby programs' main windows share: the black frameless
// 320 x 240 window, the page stack (the main menu at 0, the program's pages
// with their menu buttons, the notification page last), the page slots, the
// notification, show and hide, and software-update slots, and the
// heartbeat and logger they release when they go. Each program's
// MainWindow derives from it, builds its objects and pages, calls
// BuildPageStack, and wires its own subscribers; Minimised/Raised tell it
// when the window went behind or came to the front. GUI thread only.

#include <QMainWindow>

#include <cstdint>
#include <initializer_list>

class QStackedWidget;
class Logger;
class Notification;
class cMainMenuPage;
class cPageBase;
class cZevHeartbeater;
struct Notification_s;

// The pages the shared slots go to.
struct DolbyWindowPages
{
    int home;          // where leaving for the main menu lands (the window goes behind)
    int notification;  // the notification page, the last of the stack
};

class cDolbyWindowBase : public QMainWindow
{
    Q_OBJECT

public:
    // One program page: its menu button title, and whether it has one.
    struct PageEntry
    {
        const char* title;
        cPageBase* page;
        bool addButton;
    };

    // `name`: the window's object name; `dual`: started with "Dual".
    cDolbyWindowBase(const char* name, DolbyWindowPages pages, bool dual, QWidget* parent);
    ~cDolbyWindowBase() override;

    int CurrentPage() const;
    QStackedWidget* Pages() const { return mpStack; }
    cMainMenuPage* MenuPage() const { return mpMenu; }
    Notification* NotificationPage() const { return mpNotification; }
    bool IsDualMode() const { return mbDualMode; }
    bool IsCriticalNotificationShown() const { return mbCriticalNotification; }

signals:
    void sigForceCancelExit();

public slots:
    void sltSwitchPage(int page);
    // The window goes behind and the home page is ready for the next time.
    void sltMainPage();
    // An index outside the stack prints a console line and shows page 0.
    void sltExitToPage(int page);
    void sltShowNotification();
    // Only while the window is in front: levels 30, 40 and 50 show the
    // notification page, 50 is remembered as critical.
    void sltSetShowNotification(Notification_s* notification);
    void sltShow(bool show);
    void sltMinimizeApp();
    void sltMaximizeApp();
    // The Audio Meters hand-over: the window goes behind unless dual.
    void sltShowMeters();
    void slotSwUpgradeMsg(const char* message);
    // The update's exit command: behind, and the event loop ends.
    void slotSwUpgradeCommandStop();

protected:
    // The main menu page (index 0), then each page in order, then the
    // notification page without a button; page 0 is shown.
    void BuildPageStack(cMainMenuPage* menu, Notification* notification, std::initializer_list<PageEntry> pages);
    bool IsInFront() const;
    virtual void Minimised() {}
    virtual void Raised() {}

    cZevHeartbeater* mpHeartbeat = nullptr; // deleted before the window's children
    Logger* mpLogger = nullptr;              // detached from the log sink when the window goes

private:
    void AddPage(const char* title, cPageBase* page, bool addButton);

    const DolbyWindowPages mPages;
    const bool mbDualMode;
    bool mbCriticalNotification = false;
    uint8_t muPageCounter = 0;
    int miNotificationReturnPage = 0;
    QStackedWidget* mpStack = nullptr;
    cMainMenuPage* mpMenu = nullptr;
    Notification* mpNotification = nullptr;
};
