#pragma once
// The Dolby meter program's main window: the page stack (0 menu, 1 Audio
// Meters, 2 Dolby meters, 3 Dolby metadata, 4 Dolby grid, 5 notification),
// the subscribers of the hardware manager, the application server and the
// four peer front panels (and the Dolby zoom publisher on TCP 6002), the one
// publisher "CodecviewPub.ipc", the heartbeat and the wiring between them.
// The window starts minimised on page 2 and comes to the front when a
// "Switch" names it. GUI thread only.

#include "JsonParseWebRecall.h"

#include <QMainWindow>

#include <cstdint>

class QStackedWidget;
class Logger;
class Notification;
class cDolbyGrid;
class cFpProbe;
class cJsonParseMeterData;
class cMainMenuPage;
class cPageAudioMeters;
class cPageBase;
class cPageDolbyMetaData;
class cPageDolbyMeter;
class cZevHeartbeater;
class cZmqQtPublisher;
class cZmqSubHwStatus;
class cZmqSubPeer;
class cZmqSubRotaryEnc;
class cZmqSubWebBaseDolby;
class cZmqSubsSystemUpdate;
struct Notification_s;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Page : int {
        kPageMenu = 0,
        kPageAudioMeters = 1,
        kPageDolbyMeter = 2,
        kPageDolbyMetaData = 3,
        kPageDolbyGrid = 4,
        kPageNotification = 5,
    };
    static constexpr int kPeers = 5;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void Init();
    // The opt-in test probe (cFpProbe).
    cFpProbe* Probe() const { return mpProbe; }
    void SetPageStack();
    void AddPage(const char* title, cPageBase* page, bool addButton);
    void ConnectSignals();

    bool IsDualMode() const { return mbDualMode; }
    int CurrentPage() const;
    QStackedWidget* Pages() const { return mpStack; }
    cPageDolbyMeter* DolbyMeterPage() const { return mpDolbyMeter; }
    cPageDolbyMetaData* MetaDataPage() const { return mpMetaData; }
    cDolbyGrid* GridPage() const { return mpGrid; }
    cMainMenuPage* MenuPage() const { return mpMenu; }
    Notification* NotificationPage() const { return mpNotification; }
    bool IsCriticalNotificationShown() const { return mbCriticalNotification; }

signals:
    void sigForceCancelExit();

public slots:
    void sltSwitchPage(int page);
    void sltMainPage();
    void sltExitToPage(int page);
    void sltSetShowNotification(Notification_s* notification);
    void sltShowNotification();
    void sltMinimizeApp();
    void sltMaximizeApp();
    void sltShowMeters();
    void sltShow(bool show);
    void sltWebRecalledPreset(const PresetRecall_s* recall);
    void sltSourceSelected(const PresetRecall_s* recall);
    void slotSwUpgradeCommandStop();
    void slotSwUpgradeMsg(const char* message);

private:
    bool IsActive() const;
    void BackToMeters();

    bool mbDualMode = false;
    QStackedWidget* mpStack = nullptr;
    uint8_t muPageCounter = 0;
    int miNotificationReturnPage = 0;
    bool mbCriticalNotification = false;

    cMainMenuPage* mpMenu = nullptr;
    cPageAudioMeters* mpAudioMeters = nullptr;
    cPageDolbyMeter* mpDolbyMeter = nullptr;
    cPageDolbyMetaData* mpMetaData = nullptr;
    cDolbyGrid* mpGrid = nullptr;
    Notification* mpNotification = nullptr;

    cZmqSubRotaryEnc* mpRotaryEnc = nullptr;
    cZmqSubWebBaseDolby* mpWebBase = nullptr;
    cJsonParseMeterData* mpMeterData = nullptr;
    cZmqSubPeer* mpPeers[kPeers] = {};
    cZmqSubHwStatus* mpHwStatus = nullptr;
    cZmqSubsSystemUpdate* mpSystemUpdate = nullptr;
    cZmqQtPublisher* mpPublisher = nullptr;
    cZevHeartbeater* mpHeartbeat = nullptr;
    Logger* mpLogger = nullptr;
    cFpProbe* mpProbe = nullptr;
};
